// SPDX-License-Identifier: GPL-3.0-or-later
// The wording of every error kind of the core, in German as the sources of the translation: the
// words the program has always shown.
#include "core_error_text.h"

#include <QCoreApplication>

#include "text/errors.h"

namespace vantrel {

// The wordings' context in the translation files.
class CoreMessages {
    Q_DECLARE_TR_FUNCTIONS(vantrel::CoreMessages)

public:
    static QString text(const ErrorInfo &info);
    static QString unknown() { return tr("Unbekannter Fehler"); }

private:
    static QString number(std::int64_t n) { return QString::number(n); }
    static QString name(const std::string &text) { return QString::fromStdString(text); }
    // " (libftdi1's words)", or nothing.
    static QString detail(const ErrorInfo &info) {
        return info.detail.empty() ? QString() : QStringLiteral(" (%1)").arg(name(info.detail));
    }
    static QString syncWhen(RequestStep step);
    static QString step(const ErrorInfo &info);
    static QString adapterRequest(const ErrorInfo &info);
    static QString probeRequest(const ErrorInfo &info);
    static QString dapTransfer(const ErrorInfo &info);
    static QString probeText(const ErrorInfo &info);
    static QString stuckTdo(const ErrorInfo &info);
    static QString impossibleCauses();
    static QString refused(const ErrorInfo &info);
    static QString netRefused(const ErrorInfo &info);
};

// When a channel was found not to answer as an MPSSE does.
QString CoreMessages::syncWhen(RequestStep step) {
    switch (step) {
        case RequestStep::SyncOnOpen:
            return tr("beim Öffnen");
        case RequestStep::SyncAfterSetup:
            return tr("nach dem Einstellen von Takt und Pins");
        case RequestStep::SyncAfterError:
            return tr("nach einem Fehler");
        default:
            return {};
    }
}

// What a failed request was for.
QString CoreMessages::step(const ErrorInfo &info) {
    switch (info.step) {
        case RequestStep::None:
            return {};
        case RequestStep::WalkToState:
            return tr("TAP-Zustand %1").arg(name(info.tapState));
        case RequestStep::LoadBypass:
            return tr("BYPASS laden");
        case RequestStep::ClearBypassPath:
            return tr("BYPASS-Pfad leeren");
        case RequestStep::MeasureInstructionPath:
            return tr("Befehlspfad messen");
        case RequestStep::CountChips:
            return tr("Bausteine zählen");
        case RequestStep::ReadIdcodes:
            return tr("IDCODEs lesen");
        case RequestStep::CheckInstructionRegisters:
            return tr("Befehlsregister prüfen");
        case RequestStep::MeasureBoundaryRegisters:
            return tr("Boundary-Register messen");
        case RequestStep::LoadInstruction:
            return tr("%1 in %2 laden").arg(name(info.instruction), name(info.chip));
        case RequestStep::DataPass:
            return tr("Datenpfad, %1 Bits").arg(number(info.stepValue));
        case RequestStep::SetUpClockAndPins:
            return tr("Takt und Pins einstellen");
        case RequestStep::SyncOnOpen:
        case RequestStep::SyncAfterSetup:
        case RequestStep::SyncAfterError:
            return tr("Synchronisation %1").arg(syncWhen(info.step));
        case RequestStep::SetTck:
            return tr("TCK auf %1 Hz stellen").arg(number(info.stepValue));
        case RequestStep::ReleaseProbe:
            return tr("Sonde freigeben");
        case RequestStep::MpsseCommands:
            return tr("MPSSE-Befehle");
        case RequestStep::UsbReset:
            return tr("USB-Reset");
        case RequestStep::FlushBuffers:
            return tr("Puffer leeren");
        case RequestStep::SetLatencyTimer:
            return tr("Latenz-Timer setzen");
        case RequestStep::ResetBitMode:
            return tr("Bitmodus zurücksetzen");
        case RequestStep::EnableMpsse:
            return tr("MPSSE-Modus einschalten");
        case RequestStep::ReadProbeInfo:
            return tr("Angaben der Sonde lesen");
        case RequestStep::ConnectJtag:
            return tr("JTAG-Verbindung herstellen");
        case RequestStep::JtagSequences:
            return tr("JTAG-Sequenzen");
    }
    return {};
}

// A request the Vantrel adapter did not answer (or an MPSSE reply that came short).
QString CoreMessages::adapterRequest(const ErrorInfo &info) {
    switch (info.transfer) {
        case Transfer::TapState:
            return tr("TAP-Zustand %1").arg(name(info.tapState));
        case Transfer::Shift:
            return tr("%1 Bytes schieben (%2)").arg(number(info.bytes), step(info));
        case Transfer::Read:
            if (info.got >= 0) return tr("MPSSE-Antwort: %1 statt %2 Bytes").arg(number(info.got), number(info.bytes));
            return tr("%1 Bytes lesen (%2)").arg(number(info.bytes), step(info));
        default:
            return step(info);
    }
}

// A request an FTDI probe failed. A channel that was not open fails before libftdi1 has words for
// it; a read that came short within its time has none either.
QString CoreMessages::probeRequest(const ErrorInfo &info) {
    const QString what = step(info);
    if (!info.dapCommand.empty() && info.got >= 0) return dapTransfer(info) + detail(info);
    switch (info.transfer) {
        case Transfer::Setup:
            if (info.step == RequestStep::None) return tr("libftdi1 lässt sich nicht einrichten");
            return what + detail(info);
        case Transfer::Write:
            if (info.got >= 0)
                return tr("%1 von %2 Bytes gesendet, %3").arg(number(info.got), number(info.bytes), what) +
                       detail(info);
            if (info.detail.empty()) return tr("nicht geöffnet (%1)").arg(what);
            return tr("%1 Bytes senden, %2").arg(number(info.bytes), what) + detail(info);
        case Transfer::Read:
            if (info.got < 0) return tr("nicht geöffnet (%1)").arg(what);
            if (info.detail.empty())
                return tr("%1 Bytes erwartet, %2 erhalten, %3").arg(number(info.bytes), number(info.got), what);
            return tr("%1 Bytes lesen, %2 erhalten, %3").arg(number(info.bytes), number(info.got), what) + detail(info);
        default:
            return adapterRequest(info);
    }
}

// A CMSIS-DAP probe's transfer that failed: its command, the bytes that moved, and what it was for.
QString CoreMessages::dapTransfer(const ErrorInfo &info) {
    const QString command = name(info.dapCommand), what = step(info);
    if (info.transfer == Transfer::Write)
        return tr("%1 senden: %2 von %3 Bytes gesendet, %4").arg(command, number(info.got), number(info.bytes), what);
    return tr("Antwort auf %1 lesen: %2 Bytes erhalten, %3").arg(command, number(info.got), what);
}

// An FTDI probe's own kinds, after the probe's name.
QString CoreMessages::probeText(const ErrorInfo &info) {
    const QString channel(QChar::fromLatin1(info.channel));
    switch (info.kind) {
        case ErrorKind::ProbeNoAccess:
            return tr("keine Zugriffsrechte auf das USB-Gerät. Die udev-Regel packaging/60-vantrel-jtag.rules nach "
                      "/etc/udev/rules.d kopieren, \"udevadm control --reload\" ausführen und die Sonde neu "
                      "einstecken.") +
                   detail(info);
        case ErrorKind::ProbeBusy:
            return tr("von einem anderen Programm belegt (Debugger, Programmiergerät, serielles Terminal). Das "
                      "Programm beenden und erneut versuchen.") +
                   detail(info);
        case ErrorKind::ProbeSerialDriver:
            return tr("Kanal %1 ist an den seriellen Treiber des Kernels (ftdi_sio) gebunden und lässt sich nicht "
                      "lösen. Den Treiber für diesen Kanal lösen (unbind von ftdi_sio) oder ihn mit einer "
                      "udev-Regel fernhalten.")
                       .arg(channel) +
                   detail(info);
        case ErrorKind::ProbeUnplugged:
            if (!info.dapCommand.empty() && info.got >= 0)
                return tr("die Sonde hat den USB-Bus verlassen (%1). Einstecken und neu suchen.")
                    .arg(dapTransfer(info));
            return tr("die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.") + detail(info);
        case ErrorKind::ProbeOpenFailed:
            return tr("USB-Gerät lässt sich nicht öffnen") + detail(info);
        case ErrorKind::ProbeNotMpsse:
            if (info.step == RequestStep::None)
                return tr("dieser FTDI-Chip hat kein MPSSE und taugt nicht für JTAG") + detail(info);
            if (info.detail.empty())
                return tr("Kanal %1 antwortet nicht auf MPSSE-Befehle (%2). Nur die Kanäle mit MPSSE taugen für JTAG "
                          "(FT2232H, FT4232H: A und B; FT2232D, FT232H: A); den Kanal im Layout prüfen.")
                    .arg(channel, syncWhen(info.step));
            return tr("Kanal %1 antwortet %2 statt 0xFA 0xAA (%3): kein MPSSE-Kanal, oder ein anderes Programm "
                      "spricht mit ihm.")
                .arg(channel, name(info.detail), syncWhen(info.step));
        case ErrorKind::ProbeNoJtag:
            if (!info.dapCommand.empty())
                return tr("die Sonde kann laut ihrer Antwort auf %1 kein JTAG (nur SWD), der Boundary-Scan braucht "
                          "JTAG. Eine Sonde mit JTAG verwenden.")
                    .arg(name(info.dapCommand));
            return tr(
                "die Sonde kann kein JTAG (nur SWD), der Boundary-Scan braucht JTAG. Eine Sonde mit JTAG "
                "verwenden.");
        case ErrorKind::DapShortAnswer:
            return tr("die Antwort auf %1 ist zu kurz: %2 Bytes erwartet, %3 erhalten. Die Sonde neu einstecken.")
                .arg(name(info.dapCommand), number(info.bytes), number(info.got));
        case ErrorKind::DapWrongAnswer:
            return tr("die Antwort auf %1 gehört zu einem anderen Befehl (%2). Die Sonde neu einstecken; vielleicht "
                      "spricht ein anderes Programm mit ihr.")
                .arg(name(info.dapCommand), name(info.detail));
        case ErrorKind::DapCommandFailed:
            return tr("die Sonde meldet einen Fehler (DAP_ERROR) bei %1 (%2).").arg(name(info.dapCommand), step(info));
        case ErrorKind::ProbeWrongChip:
            if (!info.probeChip.empty())
                return tr("das Layout %1 (%2) ist für einen %3, die Sonde hat einen %4. Ein Layout für diesen Chip "
                          "wählen.")
                    .arg(name(info.probeName), name(info.layoutFile), name(info.layoutChip), name(info.probeChip));
            return tr("der Chip lehnt den Befehl %1 ab (%2); er ist kein %3 wie im Layout %4. Ein Layout für diesen "
                      "Chip wählen.")
                .arg(name(info.detail), syncWhen(info.step), name(info.layoutChip), name(info.layoutFile));
        default:
            return probeRequest(info);
    }
}

QString CoreMessages::stuckTdo(const ErrorInfo &info) {
    const QString level = info.high ? QStringLiteral("1 (high)") : QStringLiteral("0 (low)");
    switch (info.when) {
        case StuckWhen::Shifting:
            return tr("TDO bleibt beim Schieben auf %1: kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der "
                      "Platine prüfen.")
                .arg(level);
        case StuckWhen::Checking:
            return tr("TDO bleibt beim Prüfen der Bausteine auf %1: kein Baustein antwortet. TDO-Leitung, Kabel und "
                      "Versorgung der Platine prüfen.")
                .arg(level);
        case StuckWhen::Reading:
            break;
    }
    return tr("TDO bleibt auf %1: kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.")
        .arg(level);
}

QString CoreMessages::impossibleCauses() {
    return tr(
        "Eine BSDL-Datei passt nicht zu ihrem Baustein (siehe den Abgleich unter Hersteller und Gerät), TDO "
        "hängt fest oder die Kette ist unterbrochen.");
}

QString CoreMessages::refused(const ErrorInfo &info) {
    const QString instruction = name(info.instruction), chip = name(info.chip), file = name(info.fileOf);
    if (info.ownOpcode)
        return tr("%1 kann nicht in %2 geladen werden: der Befehl hat %3 Bits, das Befehlsregister "
                  "(INSTRUCTION_LENGTH) %4 Bits. Die BSDL-Datei von %5 prüfen.")
            .arg(instruction, chip, number(info.opcodeBits), number(info.registerBits), file);
    return tr("%1 kann nicht in %2 geladen werden: die Befehle von %3 haben %4 Bits, das Befehlsregister "
              "(INSTRUCTION_LENGTH) %5 Bits. Die BSDL-Datei von %6 prüfen.")
        .arg(instruction, chip, file, number(info.opcodeBits), number(info.registerBits), file);
}

QString CoreMessages::netRefused(const ErrorInfo &info) {
    const QString pin = name(info.chip) + QLatin1Char('.') + name(info.pin);
    const QString what = tr("Das Netz von %1 wird nicht gesucht: %2").arg(pin);
    switch (info.netRefusal) {
        case NetRefusal::ChipWithoutExtest:
            return what.arg(tr("%1 hat kein Boundary-Register oder kein EXTEST.").arg(name(info.chip)));
        case NetRefusal::NotDrivable:
            return what.arg(tr("der Pin hat keine Ausgangszelle. Einen Ausgangs- oder bidirektionalen Pin wählen."));
        case NetRefusal::NotReleasable:
            return what.arg(
                tr("der Pin hat keine Steuerzelle: sein Treiber ließe sich nicht wieder abschalten und "
                   "könnte gegen einen anderen Treiber am Netz arbeiten."));
        case NetRefusal::SharesControl:
            return what.arg(tr("seine Steuerzelle schaltet auch %1, die dann ebenfalls treiben würden. Einen Pin "
                               "mit eigener Steuerzelle wählen.")
                                .arg(name(info.otherPins)));
        case NetRefusal::PinHeld:
            return tr("Das Netz von %1 wird festgehalten: auf %2 getrieben, las der Pin %3 (eine feste Verbindung "
                      "oder ein anderer Treiber am Netz). Der Pin wurde sofort abgeschaltet, die Suche beendet.")
                .arg(pin, info.high ? QStringLiteral("1") : QStringLiteral("0"),
                     info.high ? QStringLiteral("0") : QStringLiteral("1"));
    }
    return what.arg(QString());
}

// A probe's failures, and the adapter's, say first that it does not answer, then which probe it is.
QString CoreMessages::text(const ErrorInfo &info) {
    switch (info.kind) {
        case ErrorKind::None:
            return {};
        case ErrorKind::StuckTdo:
            return stuckTdo(info);
        case ErrorKind::ChainUnreadable:
            return tr("Die Kette ist nicht eindeutig lesbar: im BYPASS %1 Bausteine gezählt, beim Lesen der IDCODEs "
                      "%2. Verbindung, Takt und Versorgung der Platine prüfen.")
                .arg(number(info.bypassCount), number(info.idcodeCount));
        case ErrorKind::ImpossibleBypass:
            return tr("Unmögliche Daten aus der Kette: %1 muss im BYPASS 0 liefern, lieferte 1. %2")
                .arg(name(info.chip), impossibleCauses());
        case ErrorKind::ImpossibleIdcode:
            return tr("Unmögliche Daten aus der Kette: %1 lieferte den IDCODE %2. %3")
                .arg(name(info.chip),
                     QStringLiteral("0x") + QStringLiteral("%1").arg(info.idcode, 8, 16, QLatin1Char('0')).toUpper(),
                     impossibleCauses());
        case ErrorKind::InstructionRefused:
            return refused(info);
        case ErrorKind::UnknownRegisterLength:
            return tr("%1 kann nicht in %2 geladen werden: die Länge des Befehlsregisters von %3 ist unbekannt "
                      "(BSDL-Datei fehlt, die Kette misst sie nicht eindeutig).")
                .arg(name(info.instruction), name(info.chip), name(info.fileOf));
        case ErrorKind::NetCheckRefused:
            return netRefused(info);
        case ErrorKind::StartupFailed:
            return tr("die Start-Sequenz schlug fehl, die Kette wird nicht benutzt: %1. Die Sequenz berichtigen "
                      "oder eine andere wählen.")
                .arg(name(info.detail));
        case ErrorKind::ProbeSearchFailed:
            return tr("Adapter antwortet nicht: %1")
                .arg(tr("FTDI-Sonden suchen: %1")
                         .arg(info.detail.empty() ? tr("libftdi1 lässt sich nicht einrichten") : name(info.detail)));
        default:
            break;
    }
    if (info.probeName.empty()) return tr("Adapter antwortet nicht: %1").arg(adapterRequest(info));
    if (info.probeFamily == ProbeFamily::CmsisDap)
        return tr("Adapter antwortet nicht: %1")
            .arg(tr("CMSIS-DAP-Sonde %1 (Bus %2, Gerät %3): %4")
                     .arg(name(info.probeName), number(info.bus), number(info.address), probeText(info)));
    const QString probe = tr("FTDI-Sonde %1 (Bus %2, Gerät %3, Kanal %4): %5")
                              .arg(name(info.probeName), number(info.bus), number(info.address),
                                   QString(QChar::fromLatin1(info.channel)), probeText(info));
    return tr("Adapter antwortet nicht: %1").arg(probe);
}

CoreError coreErrorOf(const std::exception &e) {
    CoreError error;
    if (const ErrorInfo *info = errorInfoOf(e)) error.info = *info;
    if (error.info.kind == ErrorKind::None) error.message = QString::fromUtf8(e.what());
    return error;
}

QString coreErrorText(const ErrorInfo &info) {
    return CoreMessages::text(info);
}

QString coreErrorText(const CoreError &error) {
    QString text = error.info.kind != ErrorKind::None ? coreErrorText(error.info)
                   : error.message.isEmpty()          ? CoreMessages::unknown()
                                                      : error.message;
    return error.subject.isEmpty() ? text : error.subject + QStringLiteral(": ") + text;
}

QString coreErrorText(const std::exception &e) {
    return coreErrorText(coreErrorOf(e));
}

}  // namespace vantrel
