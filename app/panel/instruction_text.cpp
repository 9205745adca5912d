// SPDX-License-Identifier: GPL-3.0-or-later
// What an instruction does, worded for the user.
#include "instruction_text.h"

#include <QCoreApplication>

#include "model/jtag_device.h"

namespace vantrel {
namespace {

// The texts' context in the translation files: a class of its own, so that lupdate files the
// texts under the same context the lookup asks for.
class InstructionText {
    Q_DECLARE_TR_FUNCTIONS(vantrel::InstructionText)

public:
    static QString describe(const TJTAGDevice &device, const std::string &instruction);
};

QString InstructionText::describe(const TJTAGDevice &device, const std::string &instruction) {
    if (instruction == "SAMPLE") return tr("Liest die Pins; der Baustein arbeitet normal weiter.");
    if (instruction == "PRELOAD") return tr("Lädt Werte in die Boundary-Zellen, ohne die Pins zu verändern.");
    if (instruction == "EXTEST")
        return tr("Treibt die vorgegebenen Pegel an die Pins und liest sie (Test der Platine).");
    if (instruction.starts_with("EXTEST_"))
        return tr("Wie EXTEST, für wechselstromgekoppelte Leitungen (Pulse oder Folgen).");
    if (instruction == "INTEST") return tr("Prüft die Logik im Baustein über die Boundary-Zellen.");
    if (instruction == "CLAMP")
        return tr("Hält die Pins auf den vorgeladenen Pegeln; der Baustein wird im Pfad übersprungen.");
    if (instruction == "HIGHZ") return tr("Schaltet alle Ausgänge hochohmig; der Baustein wird übersprungen.");
    if (instruction == "BYPASS") return tr("Ein-Bit-Register: der Baustein wird im Pfad übersprungen.");
    if (instruction == "RUNBIST") return tr("Startet den Selbsttest des Bausteins.");
    const TDataRegister reg = device.RegisterOf(instruction);
    if (reg.name == "BOUNDARY")
        return tr("Befehl des Herstellers; wählt das Boundary-Register (die Pins können getrieben werden).");
    return tr("Befehl des Herstellers; wählt das Register %1 (%2 Bit).")
        .arg(QString::fromStdString(reg.name))
        .arg(reg.length);
}

}  // namespace

QString instructionDescription(const TJTAGDevice &device, const std::string &instruction) {
    return InstructionText::describe(device, instruction);
}

}  // namespace vantrel
