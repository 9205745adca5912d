// SPDX-License-Identifier: GPL-3.0-or-later
#include "core_messages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <vector>

namespace vantrel {
namespace {

constexpr const char *kContext = "vantrel::CoreMessages";

// The core's messages as it words them, %1, %2, ... where it fills in a part, in that order.
constexpr const char *kMessages[] = {
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "Adapter antwortet nicht: %1"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "TAP-Zustand %1"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "%1 Bytes schieben (%2)"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "%1 Bytes lesen (%2)"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "BYPASS laden"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "BYPASS-Pfad leeren"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "Befehlspfad messen"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "Bausteine zählen"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "IDCODEs lesen"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "Befehlsregister prüfen"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "Boundary-Register messen"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "TDO bleibt auf 0 (low): kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der "
                      "Platine prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "TDO bleibt auf 1 (high): kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der "
                      "Platine prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "TDO bleibt beim Schieben auf 0 (low): kein Baustein antwortet. TDO-Leitung, Kabel und "
                      "Versorgung der Platine prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "TDO bleibt beim Schieben auf 1 (high): kein Baustein antwortet. TDO-Leitung, Kabel und "
                      "Versorgung der Platine prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "%1 kann nicht in %2 geladen werden: der Befehl hat %3 Bits, das Befehlsregister "
                      "(INSTRUCTION_LENGTH) %4 Bits. Die BSDL-Datei von %5 prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "%1 kann nicht in %2 geladen werden: die Befehle von %3 haben %4 Bits, das Befehlsregister "
                      "(INSTRUCTION_LENGTH) %5 Bits. Die BSDL-Datei von %6 prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "Die Kette ist nicht eindeutig lesbar: im BYPASS %1 Bausteine gezählt, beim Lesen der IDCODEs "
                      "%2. Verbindung, Takt und Versorgung der Platine prüfen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "%1 kann nicht in %2 geladen werden: die Länge des Befehlsregisters von %3 ist unbekannt "
                      "(BSDL-Datei fehlt, die Kette misst sie nicht eindeutig)."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "Unmögliche Daten aus der Kette: %1 muss im BYPASS 0 liefern, lieferte 1. %2"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "Unmögliche Daten aus der Kette: %1 lieferte den IDCODE %2. %3"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "Eine BSDL-Datei passt nicht zu ihrem Baustein (siehe den Abgleich unter Hersteller und "
                      "Gerät), TDO hängt fest oder die Kette ist unterbrochen."),
    // An FTDI probe's errors start with the probe; those of opening it say what to do.
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "FTDI-Sonde %1 (Bus %2, Gerät %3, Kanal %4): %5"),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "keine Zugriffsrechte auf das USB-Gerät. Die udev-Regel packaging/60-vantrel-jtag.rules nach "
                      "/etc/udev/rules.d kopieren, \"udevadm control --reload\" ausführen und die Sonde neu "
                      "einstecken."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "von einem anderen Programm belegt (Debugger, Programmiergerät, serielles Terminal). Das "
                      "Programm beenden und erneut versuchen."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages",
                      "Kanal %1 ist an den seriellen Treiber des Kernels (ftdi_sio) gebunden und lässt sich nicht "
                      "lösen. Den Treiber für diesen Kanal lösen (unbind von ftdi_sio) oder ihn mit einer udev-Regel "
                      "fernhalten."),
    QT_TRANSLATE_NOOP("vantrel::CoreMessages", "die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen."),
};

struct Pattern {
    const char *source;
    QRegularExpression match;
};

// Each message as a whole-text pattern, its parts captured.
const std::vector<Pattern> &patterns() {
    static const std::vector<Pattern> all = [] {
        std::vector<Pattern> list;
        static const QRegularExpression part(QStringLiteral("%\\d"));
        for (const char *source : kMessages) {
            const QStringList fixed = QString::fromUtf8(source).split(part);
            QStringList escaped;
            for (const QString &piece : fixed) escaped << QRegularExpression::escape(piece);
            list.push_back({source, QRegularExpression(
                                        QRegularExpression::anchoredPattern(escaped.join(QStringLiteral("(.+?)"))))});
        }
        return list;
    }();
    return all;
}

}  // namespace

QString translatedCoreMessage(const QString &message) {
    for (const Pattern &p : patterns()) {
        const QRegularExpressionMatch m = p.match.match(message);
        if (!m.hasMatch()) continue;
        // The parts go in at one pass, so that a part holding "%1" stays as it is.
        const QString text = QCoreApplication::translate(kContext, p.source);
        static const QRegularExpression part(QStringLiteral("%(\\d)"));
        QString result;
        qsizetype at = 0;
        for (const QRegularExpressionMatch &slot : part.globalMatch(text)) {
            result += text.mid(at, slot.capturedStart() - at);
            const int n = slot.captured(1).toInt();
            result += n >= 1 && n <= m.lastCapturedIndex() ? translatedCoreMessage(m.captured(n)) : slot.captured();
            at = slot.capturedEnd();
        }
        return result + text.mid(at);
    }
    // A message that ends with a library's own words in brackets (libftdi1's, in English): the
    // part before them.
    if (const qsizetype open = message.lastIndexOf(QStringLiteral(" ("));
        open > 0 && message.endsWith(QLatin1Char(')'))) {
        const QString head = message.left(open);
        if (const QString translated = translatedCoreMessage(head); translated != head)
            return translated + message.mid(open);
    }
    return message;
}

}  // namespace vantrel
