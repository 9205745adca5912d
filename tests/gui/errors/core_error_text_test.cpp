// SPDX-License-Identifier: GPL-3.0-or-later
// The window's wording of the core's errors: every kind, and each way a kind is worded, in German as
// the window has always shown it, and in English from the translation file.
#include "core_error_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <set>
#include <string>
#include <vector>

#include "chain/chain_error.h"
#include "dap_error_cases.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

ErrorInfo transfer(Transfer what, std::int64_t bytes, std::int64_t got, RequestPurpose purpose) {
    ErrorInfo info;
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = what;
    info.bytes = bytes;
    info.got = got;
    setPurpose(info, purpose);
    return info;
}

RequestPurpose loading(std::string instruction, std::string chip) {
    RequestPurpose purpose(RequestStep::LoadInstruction);
    purpose.instruction = std::move(instruction);
    purpose.chip = std::move(chip);
    return purpose;
}

RequestPurpose walkingTo(std::string state) {
    RequestPurpose purpose(RequestStep::WalkToState);
    purpose.tapState = std::move(state);
    return purpose;
}

// An FTDI probe's error: tigard on bus 1, device 9, channel B.
ErrorInfo onProbe(ErrorInfo info, std::string detail = {}, RequestStep step = RequestStep::None) {
    info.probeName = "tigard";
    info.bus = 1;
    info.address = 9;
    info.channel = 'B';
    info.detail = std::move(detail);
    if (step != RequestStep::None) info.step = step;
    return info;
}

ErrorInfo ofKind(ErrorKind kind) {
    ErrorInfo info;
    info.kind = kind;
    return info;
}

ErrorInfo wrongChip(std::string probeChip, std::string rejected, RequestStep when) {
    ErrorInfo info = onProbe(ofKind(ErrorKind::ProbeWrongChip), std::move(rejected), when);
    info.layoutChip = "FT2232H";
    info.layoutFile = "tigard.probe";
    info.probeChip = std::move(probeChip);
    return info;
}

ErrorInfo searchFailed(std::string detail) {
    ErrorInfo info = ofKind(ErrorKind::ProbeSearchFailed);
    info.detail = std::move(detail);
    return info;
}

ErrorInfo netRefused(NetRefusal why, std::string otherPins = {}, bool high = false) {
    ErrorInfo info = netRefusedInfo(why, "VT40D", "PA(2)");
    info.otherPins = std::move(otherPins);
    info.high = high;
    return info;
}

const std::string causesDe =
    "Eine BSDL-Datei passt nicht zu ihrem Baustein (siehe den Abgleich unter Hersteller und Gerät), TDO hängt fest "
    "oder die Kette ist unterbrochen.";
const std::string causesEn =
    "A BSDL file does not fit its chip (see the comparison under Manufacturer and Device), TDO is stuck or the chain "
    "is broken.";
const std::string checkDe = "kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.";
const std::string checkEn = "no chip answers. Check the TDO line, the cable and the board's power supply.";
const std::string tigardDe = "Adapter antwortet nicht: FTDI-Sonde tigard (Bus 1, Gerät 9, Kanal B): ";
const std::string tigardEn = "The adapter does not answer: FTDI probe tigard (bus 1, device 9, channel B): ";

struct Case {
    ErrorInfo info;
    std::string german, english;
};

const std::vector<Case> &cases() {
    static const std::vector<Case> all = {
        // The Vantrel adapter
        {tapStateFailedInfo("Shift-IR"), "Adapter antwortet nicht: TAP-Zustand Shift-IR",
         "The adapter does not answer: TAP state Shift-IR"},
        {transfer(Transfer::Shift, 12, -1, RequestStep::ReadIdcodes),
         "Adapter antwortet nicht: 12 Bytes schieben (IDCODEs lesen)",
         "The adapter does not answer: shifting 12 bytes (reading the IDCODEs)"},
        {transfer(Transfer::Read, 4, -1, {RequestStep::DataPass, 20}),
         "Adapter antwortet nicht: 4 Bytes lesen (Datenpfad, 20 Bits)",
         "The adapter does not answer: reading 4 bytes (data path, 20 bits)"},
        {transfer(Transfer::Shift, 2, -1, loading("SAMPLE", "U2")),
         "Adapter antwortet nicht: 2 Bytes schieben (SAMPLE in U2 laden)",
         "The adapter does not answer: shifting 2 bytes (loading SAMPLE into U2)"},
        {transfer(Transfer::Read, 5, 3, RequestStep::MpsseCommands),
         "Adapter antwortet nicht: MPSSE-Antwort: 3 statt 5 Bytes",
         "The adapter does not answer: MPSSE reply: 3 instead of 5 bytes"},
        // The chain
        {stuckTdoInfo(true, StuckWhen::Reading), "TDO bleibt auf 1 (high): " + checkDe,
         "TDO stays at 1 (high): " + checkEn},
        {stuckTdoInfo(false, StuckWhen::Shifting), "TDO bleibt beim Schieben auf 0 (low): " + checkDe,
         "TDO stays at 0 (low) while shifting: " + checkEn},
        {stuckTdoInfo(true, StuckWhen::Checking), "TDO bleibt beim Prüfen der Bausteine auf 1 (high): " + checkDe,
         "TDO stays at 1 (high) while checking the chips: " + checkEn},
        {chainUnreadableInfo(3, 2),
         "Die Kette ist nicht eindeutig lesbar: im BYPASS 3 Bausteine gezählt, beim Lesen der IDCODEs 2. Verbindung, "
         "Takt und Versorgung der Platine prüfen.",
         "The chain cannot be read unambiguously: 3 chips counted in BYPASS, 2 when reading the IDCODEs. Check the "
         "connection, the clock and the board's power supply."},
        {impossibleBypassInfo("VT40D"),
         "Unmögliche Daten aus der Kette: VT40D muss im BYPASS 0 liefern, lieferte 1. " + causesDe,
         "Impossible data from the chain: VT40D must give 0 in BYPASS but gave 1. " + causesEn},
        {impossibleIdcodeInfo("VT32M", 0x1D032FFFu),
         "Unmögliche Daten aus der Kette: VT32M lieferte den IDCODE 0x1D032FFF. " + causesDe,
         "Impossible data from the chain: VT32M gave the IDCODE 0x1D032FFF. " + causesEn},
        {instructionRefusedInfo("SAMPLE", "VT32M", 5, 4, "VT32M", true),
         "SAMPLE kann nicht in VT32M geladen werden: der Befehl hat 5 Bits, das Befehlsregister (INSTRUCTION_LENGTH) 4 "
         "Bits. Die BSDL-Datei von VT32M prüfen.",
         "SAMPLE cannot be loaded into VT32M: the instruction has 5 bits, the instruction register "
         "(INSTRUCTION_LENGTH) "
         "4 bits. Check the BSDL file of VT32M."},
        {instructionRefusedInfo("SAMPLE", "VT32M", 5, 4, "VT40D"),
         "SAMPLE kann nicht in VT32M geladen werden: die Befehle von VT40D haben 5 Bits, das Befehlsregister "
         "(INSTRUCTION_LENGTH) 4 Bits. Die BSDL-Datei von VT40D prüfen.",
         "SAMPLE cannot be loaded into VT32M: the instructions of VT40D have 5 bits, the instruction register "
         "(INSTRUCTION_LENGTH) 4 bits. Check the BSDL file of VT40D."},
        {unknownRegisterLengthInfo("EXTEST", "VT32M", "U3"),
         "EXTEST kann nicht in VT32M geladen werden: die Länge des Befehlsregisters von U3 ist unbekannt (BSDL-Datei "
         "fehlt, die Kette misst sie nicht eindeutig).",
         "EXTEST cannot be loaded into VT32M: the instruction register length of U3 is unknown (its BSDL file is "
         "missing and the chain does not measure it unambiguously)."},
        // An FTDI probe opened
        {onProbe(ofKind(ErrorKind::ProbeNoAccess)),
         tigardDe + "keine Zugriffsrechte auf das USB-Gerät. Die udev-Regel packaging/60-vantrel-jtag.rules nach "
                    "/etc/udev/rules.d kopieren, \"udevadm control --reload\" ausführen und die Sonde neu einstecken.",
         tigardEn +
             "no access to the USB device. Copy the udev rule packaging/60-vantrel-jtag.rules to /etc/udev/rules.d, "
             "run \"udevadm control --reload\" and plug the probe in again."},
        {onProbe(ofKind(ErrorKind::ProbeBusy), "unable to claim usb device"),
         tigardDe +
             "von einem anderen Programm belegt (Debugger, Programmiergerät, serielles Terminal). Das Programm beenden "
             "und erneut versuchen. (unable to claim usb device)",
         tigardEn +
             "in use by another program (debugger, programmer, serial terminal). Close that program and try again. "
             "(unable to claim usb device)"},
        {onProbe(ofKind(ErrorKind::ProbeSerialDriver)),
         tigardDe +
             "Kanal B ist an den seriellen Treiber des Kernels (ftdi_sio) gebunden und lässt sich nicht lösen. Den "
             "Treiber für diesen Kanal lösen (unbind von ftdi_sio) oder ihn mit einer udev-Regel fernhalten.",
         tigardEn +
             "channel B is bound to the kernel's serial driver (ftdi_sio) and cannot be released from it. Unbind "
             "ftdi_sio from this channel or keep it away with a udev rule."},
        {onProbe(ofKind(ErrorKind::ProbeUnplugged)),
         tigardDe + "die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.",
         tigardEn + "the probe is no longer on the USB bus. Plug it in and scan again."},
        {onProbe(ofKind(ErrorKind::ProbeOpenFailed), "LIBUSB_ERROR_IO"),
         tigardDe + "USB-Gerät lässt sich nicht öffnen (LIBUSB_ERROR_IO)",
         tigardEn + "the USB device cannot be opened (LIBUSB_ERROR_IO)"},
        {onProbe(ofKind(ErrorKind::ProbeNotMpsse)),
         tigardDe + "dieser FTDI-Chip hat kein MPSSE und taugt nicht für JTAG",
         tigardEn + "this FTDI chip has no MPSSE and cannot do JTAG"},
        {onProbe(ofKind(ErrorKind::ProbeNotMpsse), {}, RequestStep::SyncOnOpen),
         tigardDe + "Kanal B antwortet nicht auf MPSSE-Befehle (beim Öffnen). Nur die Kanäle mit MPSSE taugen für JTAG "
                    "(FT2232H, FT4232H: A und B; FT2232D, FT232H: A); den Kanal im Layout prüfen.",
         tigardEn +
             "channel B does not answer MPSSE commands (on opening). Only channels with an MPSSE do JTAG (FT2232H, "
             "FT4232H: A and B; FT2232D, FT232H: A); check the channel in the layout."},
        {onProbe(ofKind(ErrorKind::ProbeNotMpsse), "0x00 0x00", RequestStep::SyncAfterError),
         tigardDe +
             "Kanal B antwortet 0x00 0x00 statt 0xFA 0xAA (nach einem Fehler): kein MPSSE-Kanal, oder ein anderes "
             "Programm spricht mit ihm.",
         tigardEn +
             "channel B answers 0x00 0x00 instead of 0xFA 0xAA (after an error): no MPSSE channel, or another program "
             "is talking to it."},
        {wrongChip("FT4232H", {}, RequestStep::None),
         tigardDe + "das Layout tigard (tigard.probe) ist für einen FT2232H, die Sonde hat einen FT4232H. Ein Layout "
                    "für diesen Chip wählen.",
         tigardEn + "the layout tigard (tigard.probe) is for an FT2232H, the probe has an FT4232H. Choose a layout for "
                    "this chip."},
        {wrongChip({}, "0x8B", RequestStep::SyncAfterSetup),
         tigardDe +
             "der Chip lehnt den Befehl 0x8B ab (nach dem Einstellen von Takt und Pins); er ist kein FT2232H wie "
             "im Layout tigard.probe. Ein Layout für diesen Chip wählen.",
         tigardEn + "the chip rejects the command 0x8B (after setting clock and pins); it is no FT2232H as the layout "
                    "tigard.probe says. Choose a layout for this chip."},
        // An FTDI probe's requests
        {onProbe(transfer(Transfer::Setup, -1, -1, {})), tigardDe + "libftdi1 lässt sich nicht einrichten",
         tigardEn + "libftdi1 cannot be set up"},
        {onProbe(transfer(Transfer::Setup, -1, -1, RequestStep::UsbReset), "usb reset failed"),
         tigardDe + "USB-Reset (usb reset failed)", tigardEn + "USB reset (usb reset failed)"},
        {onProbe(transfer(Transfer::Write, 6, -1, walkingTo("Shift-DR")), "usb bulk write failed"),
         tigardDe + "6 Bytes senden, TAP-Zustand Shift-DR (usb bulk write failed)",
         tigardEn + "sending 6 bytes, TAP state Shift-DR (usb bulk write failed)"},
        {onProbe(transfer(Transfer::Write, 1, -1, RequestStep::SyncAfterError), "usb bulk write failed"),
         tigardDe + "1 Bytes senden, Synchronisation nach einem Fehler (usb bulk write failed)",
         tigardEn + "sending 1 bytes, synchronising after an error (usb bulk write failed)"},
        {onProbe(transfer(Transfer::Write, 6, 3, RequestStep::SetUpClockAndPins), "usb bulk write failed"),
         tigardDe + "3 von 6 Bytes gesendet, Takt und Pins einstellen (usb bulk write failed)",
         tigardEn + "3 of 6 bytes sent, setting clock and pins (usb bulk write failed)"},
        {onProbe(transfer(Transfer::Write, 3, -1, {RequestStep::SetTck, 500000})),
         tigardDe + "nicht geöffnet (TCK auf 500000 Hz stellen)", tigardEn + "not open (setting TCK to 500000 Hz)"},
        {onProbe(transfer(Transfer::Read, 8, 2, {RequestStep::DataPass, 40})),
         tigardDe + "8 Bytes erwartet, 2 erhalten, Datenpfad, 40 Bits",
         tigardEn + "8 bytes expected, 2 received, data path, 40 bits"},
        {onProbe(transfer(Transfer::Read, 8, 0, loading("SAMPLE", "F1")), "usb bulk read failed"),
         tigardDe + "8 Bytes lesen, 0 erhalten, SAMPLE in F1 laden (usb bulk read failed)",
         tigardEn + "reading 8 bytes, 0 received, loading SAMPLE into F1 (usb bulk read failed)"},
        // Listing the FTDI probes
        {searchFailed("libusb_init() failed"), "Adapter antwortet nicht: FTDI-Sonden suchen: libusb_init() failed",
         "The adapter does not answer: searching for FTDI probes: libusb_init() failed"},
        {searchFailed({}), "Adapter antwortet nicht: FTDI-Sonden suchen: libftdi1 lässt sich nicht einrichten",
         "The adapter does not answer: searching for FTDI probes: libftdi1 cannot be set up"},
        // A pin's net
        {netRefused(NetRefusal::ChipWithoutExtest),
         "Das Netz von VT40D.PA(2) wird nicht gesucht: VT40D hat kein Boundary-Register oder kein EXTEST.",
         "The net of VT40D.PA(2) is not looked for: VT40D has no boundary register or no EXTEST."},
        {netRefused(NetRefusal::NotDrivable),
         "Das Netz von VT40D.PA(2) wird nicht gesucht: der Pin hat keine Ausgangszelle. Einen Ausgangs- oder "
         "bidirektionalen Pin wählen.",
         "The net of VT40D.PA(2) is not looked for: the pin has no output cell. Choose an output or bidirectional "
         "pin."},
        {netRefused(NetRefusal::NotReleasable),
         "Das Netz von VT40D.PA(2) wird nicht gesucht: der Pin hat keine Steuerzelle: sein Treiber ließe sich nicht "
         "wieder abschalten und könnte gegen einen anderen Treiber am Netz arbeiten.",
         "The net of VT40D.PA(2) is not looked for: the pin has no control cell: its driver could not be switched "
         "off again and might fight another driver on the net."},
        {netRefused(NetRefusal::SharesControl, "PB(1), PB(2)"),
         "Das Netz von VT40D.PA(2) wird nicht gesucht: seine Steuerzelle schaltet auch PB(1), PB(2), die dann "
         "ebenfalls treiben würden. Einen Pin mit eigener Steuerzelle wählen.",
         "The net of VT40D.PA(2) is not looked for: its control cell also switches PB(1), PB(2), which would drive "
         "as well. Choose a pin with a control cell of its own."},
        {netRefused(NetRefusal::PinHeld, {}, true),
         "Das Netz von VT40D.PA(2) wird festgehalten: auf 1 getrieben, las der Pin 0 (eine feste Verbindung oder "
         "ein anderer Treiber am Netz). Der Pin wurde sofort abgeschaltet, die Suche beendet.",
         "The net of VT40D.PA(2) is held: driven 1, the pin read 0 (a tie or another driver on the net). The pin "
         "was switched off at once and the check stopped."},
        // The start-up sequence: the core's words of the fault (file, line, bits) kept as they are
        {startupFailedInfo("/b/s.svf", "/b/s.svf:4: TDO mismatch in SDR (8 bits)"),
         "die Start-Sequenz schlug fehl, die Kette wird nicht benutzt: /b/s.svf:4: TDO mismatch in SDR (8 bits). "
         "Die Sequenz berichtigen oder eine andere wählen.",
         "the start-up sequence failed, so the chain is not used: /b/s.svf:4: TDO mismatch in SDR (8 bits). "
         "Correct the sequence or choose another one."},
    };
    return all;
}

TEST(CoreErrorText, EveryKindInGermanAsTheWindowHasAlwaysShownIt) {
    std::set<ErrorKind> kinds;
    for (const Case &c : cases()) {
        EXPECT_EQ(coreErrorText(c.info).toStdString(), c.german) << errorKindId(c.info.kind);
        kinds.insert(c.info.kind);
    }
    for (const test::DapErrorCase &c : test::dapErrorCases()) kinds.insert(c.info.kind);
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(ErrorKind::StartupFailed)) << "every kind but None";
    EXPECT_TRUE(coreErrorText(ErrorInfo{}).isEmpty());
}

// A CMSIS-DAP probe's errors name the probe and the command, in German and in English.
TEST(CoreErrorText, DapProbeErrorsNameTheProbeAndTheCommand) {
    for (const test::DapErrorCase &c : test::dapErrorCases()) {
        EXPECT_EQ(coreErrorText(c.info).toStdString(), c.german) << c.name;
    }
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(VANTREL_BIN_DIR "/languages/vantrel_en.qm")));
    QCoreApplication::installTranslator(&english);
    for (const test::DapErrorCase &c : test::dapErrorCases()) {
        EXPECT_EQ(coreErrorText(c.info).toStdString(), c.english) << c.name;
    }
    QCoreApplication::removeTranslator(&english);
}

TEST(CoreErrorText, EveryKindInEnglishFromTheTranslation) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(VANTREL_BIN_DIR "/languages/vantrel_en.qm")));
    QCoreApplication::installTranslator(&english);
    for (const Case &c : cases()) EXPECT_EQ(coreErrorText(c.info).toStdString(), c.english) << errorKindId(c.info.kind);
    QCoreApplication::removeTranslator(&english);
}

// An error without a kind keeps its message; what it concerns goes first; one that is not even an
// exception of the C++ library is an unknown error.
TEST(CoreErrorText, ErrorsWithoutAKindKeepTheirMessage) {
    const CoreError fromFile = coreErrorOf(EFileOpenError("x.bsd"));
    EXPECT_EQ(fromFile.info.kind, ErrorKind::None);
    EXPECT_EQ(coreErrorText(fromFile), QStringLiteral("Unable to open file \"x.bsd\""));
    CoreError aboutChip = fromFile;
    aboutChip.subject = QStringLiteral("U1");
    EXPECT_EQ(coreErrorText(aboutChip), QStringLiteral("U1: Unable to open file \"x.bsd\""));
    EXPECT_EQ(coreErrorText(CoreError{}), QStringLiteral("Unbekannter Fehler"));
    // A kind is worded from its values, never from the core's English message.
    const CoreError stuck = coreErrorOf(EModelError(stuckTdoInfo(false, StuckWhen::Reading)));
    EXPECT_TRUE(stuck.message.isEmpty());
    EXPECT_EQ(coreErrorText(stuck).toStdString(), "TDO bleibt auf 0 (low): " + checkDe);
}

}  // namespace

// The start-up sequence's failure keeps the core's words of the fault (file, line, bits) as they are.
TEST(CoreErrorText, FailedStartupSequenceHasItsOwnId) {
    EXPECT_EQ(std::string(errorKindId(startupFailedInfo("s.svf", "s.svf:4: x").kind)), "startup_failed");
}
