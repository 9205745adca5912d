// SPDX-License-Identifier: GPL-3.0-or-later
// The chain engine's errors: their values, and the German messages the program has always shown.
#include "chain/chain_error.h"

#include <cstdio>

namespace vantrel {

namespace {

constexpr const char *impossibleCauses =
    "Eine BSDL-Datei passt nicht zu ihrem Baustein (siehe den Abgleich unter Hersteller und Gerät), TDO hängt "
    "fest oder die Kette ist unterbrochen.";

std::string stuckWhenText(StuckWhen when) {
    switch (when) {
        case StuckWhen::Reading:
            return "";
        case StuckWhen::Shifting:
            return " beim Schieben";
        case StuckWhen::Checking:
            return " beim Prüfen der Bausteine";
    }
    return "";
}

std::string hexIdcode(std::uint32_t idcode) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", idcode);
    return text;
}

std::string refusedText(const ErrorInfo &info, bool ownOpcode) {
    // Appended piece by piece: GCC 12 wrongly warns about "literal" + std::string in release builds.
    std::string lengths(" ");
    lengths.append(std::to_string(info.opcodeBits)).append(" Bits, das Befehlsregister (INSTRUCTION_LENGTH) ");
    lengths.append(std::to_string(info.registerBits)).append(" Bits. Die BSDL-Datei von ").append(info.fileOf);
    lengths.append(" prüfen.");
    std::string text = info.instruction + " kann nicht in " + info.chip + " geladen werden: ";
    if (ownOpcode) return text + "der Befehl hat" + lengths;
    return text + "die Befehle von " + info.fileOf + " haben" + lengths;
}

}  // namespace

ErrorInfo stuckTdoInfo(bool high, StuckWhen when) {
    ErrorInfo info;
    info.kind = ErrorKind::StuckTdo;
    info.high = high;
    info.when = when;
    return info;
}

ErrorInfo chainUnreadableInfo(int bypassCount, int idcodeCount) {
    ErrorInfo info;
    info.kind = ErrorKind::ChainUnreadable;
    info.bypassCount = bypassCount;
    info.idcodeCount = idcodeCount;
    return info;
}

ErrorInfo impossibleBypassInfo(const std::string &chip) {
    ErrorInfo info;
    info.kind = ErrorKind::ImpossibleBypass;
    info.chip = chip;
    return info;
}

ErrorInfo impossibleIdcodeInfo(const std::string &chip, std::uint32_t idcode) {
    ErrorInfo info;
    info.kind = ErrorKind::ImpossibleIdcode;
    info.chip = chip;
    info.idcode = idcode;
    return info;
}

ErrorInfo instructionRefusedInfo(const std::string &instruction, const std::string &chip, int opcodeBits,
                                 int registerBits, const std::string &fileOf) {
    ErrorInfo info;
    info.kind = ErrorKind::InstructionRefused;
    info.instruction = instruction;
    info.chip = chip;
    info.opcodeBits = opcodeBits;
    info.registerBits = registerBits;
    info.fileOf = fileOf;
    return info;
}

ErrorInfo unknownRegisterLengthInfo(const std::string &instruction, const std::string &chip,
                                    const std::string &fileOf) {
    ErrorInfo info;
    info.kind = ErrorKind::UnknownRegisterLength;
    info.instruction = instruction;
    info.chip = chip;
    info.fileOf = fileOf;
    return info;
}

ErrorInfo tapStateFailedInfo(const std::string &tapState) {
    ErrorInfo info;
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = Transfer::TapState;
    info.tapState = tapState;
    return info;
}

std::string chainErrorText(const ErrorInfo &info, bool ownOpcode) {
    switch (info.kind) {
        case ErrorKind::StuckTdo:
            return "TDO bleibt" + stuckWhenText(info.when) + " auf " + (info.high ? "1 (high)" : "0 (low)") +
                   ": kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.";
        case ErrorKind::ChainUnreadable:
            return "Die Kette ist nicht eindeutig lesbar: im BYPASS " + std::to_string(info.bypassCount) +
                   " Bausteine gezählt, beim Lesen der IDCODEs " + std::to_string(info.idcodeCount) +
                   ". Verbindung, Takt und Versorgung der Platine prüfen.";
        case ErrorKind::ImpossibleBypass:
            return "Unmögliche Daten aus der Kette: " + info.chip + " muss im BYPASS 0 liefern, lieferte 1. " +
                   impossibleCauses;
        case ErrorKind::ImpossibleIdcode:
            return "Unmögliche Daten aus der Kette: " + info.chip + " lieferte den IDCODE " + hexIdcode(info.idcode) +
                   ". " + impossibleCauses;
        case ErrorKind::InstructionRefused:
            return refusedText(info, ownOpcode);
        case ErrorKind::UnknownRegisterLength:
            return info.instruction + " kann nicht in " + info.chip +
                   " geladen werden: die Länge des Befehlsregisters von " + info.fileOf +
                   " ist unbekannt (BSDL-Datei fehlt, die Kette misst sie nicht eindeutig).";
        case ErrorKind::AdapterNoAnswer:
            if (info.transfer == Transfer::TapState) return "TAP-Zustand " + info.tapState;
            if (info.transfer == Transfer::Shift)
                return std::to_string(info.bytes) + " Bytes schieben (" + info.step + ")";
            if (info.transfer == Transfer::Read) return std::to_string(info.bytes) + " Bytes lesen (" + info.step + ")";
            return info.step;
        default:
            return info.step;
    }
}

}  // namespace vantrel
