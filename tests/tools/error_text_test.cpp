// SPDX-License-Identifier: GPL-3.0-or-later
// The core's English table of its errors, as the CLI and the exceptions' messages word them: every
// kind with its values.
#include "error_text.h"

#include <gtest/gtest.h>

#include "chain/chain_error.h"
#include "text/errors.h"

namespace {

using namespace vantrel;
using vantrelscan::errorText;

ErrorInfo ofKind(ErrorKind kind) {
    ErrorInfo info;
    info.kind = kind;
    return info;
}

ErrorInfo ftdiProbe(ErrorKind kind) {
    ErrorInfo info = ofKind(kind);
    info.probeName = "tigard";
    info.bus = 3;
    info.address = 7;
    info.channel = 'B';
    return info;
}

ErrorInfo withDetail(ErrorInfo info, std::string detail) {
    info.detail = std::move(detail);
    return info;
}

ErrorInfo transfer(ErrorInfo info, Transfer what, std::int64_t bytes, std::int64_t got) {
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = what;
    info.bytes = bytes;
    info.got = got;
    info.step = RequestStep::ReadIdcodes;  // what the request was for is not worded in English
    return info;
}

ErrorInfo wrongChip(std::string probeChip, std::string rejected) {
    ErrorInfo info = ftdiProbe(ErrorKind::ProbeWrongChip);
    info.layoutChip = "FT2232H";
    info.layoutFile = "tigard.probe";
    info.probeChip = std::move(probeChip);
    info.detail = std::move(rejected);
    return info;
}

constexpr const char *tigard = "FTDI probe tigard (bus 3, device 7, channel B): ";

TEST(ErrorText, EveryKindWithItsValues) {
    const struct {
        ErrorInfo info;
        std::string text;
    } cases[] = {
        {stuckTdoInfo(true, StuckWhen::Reading),
         "TDO stays at 1 (high): no chip answers. Check the TDO line, the cable and the board's power."},
        {stuckTdoInfo(false, StuckWhen::Shifting),
         "TDO stays at 0 (low) while shifting: no chip answers. Check the TDO line, the cable and the board's "
         "power."},
        {stuckTdoInfo(true, StuckWhen::Checking),
         "TDO stays at 1 (high) while checking the chips: no chip answers. Check the TDO line, the cable and the "
         "board's power."},
        {chainUnreadableInfo(3, 2),
         "the chain cannot be read unambiguously: 3 devices counted in BYPASS, 2 found reading the IDCODEs. Check "
         "the connection, the clock and the board's power."},
        {impossibleBypassInfo("VT40D"),
         "impossible data from the chain: VT40D must give 0 in BYPASS, it gave 1. A BSDL file does not fit its chip "
         "(compare manufacturer and device), TDO is stuck, or the chain is broken."},
        {impossibleIdcodeInfo("VT32M", 0x1D032FFFu),
         "impossible data from the chain: VT32M gave the IDCODE 0x1D032FFF. A BSDL file does not fit its chip "
         "(compare manufacturer and device), TDO is stuck, or the chain is broken."},
        {instructionRefusedInfo("SAMPLE", "VT32M", 5, 4, "VT40D"),
         "SAMPLE cannot be loaded into VT32M: the opcodes in the BSDL file of VT40D have 5 bits, its instruction "
         "register (INSTRUCTION_LENGTH) 4 bits. Check that file."},
        {unknownRegisterLengthInfo("EXTEST", "VT32M", "kein IDCODE (Position 2)"),
         "EXTEST cannot be loaded into VT32M: the instruction register length of kein IDCODE (Position 2) is unknown "
         "(no BSDL file, and the chain does not measure it unambiguously)."},
        {tapStateFailedInfo("Shift-DR"), "the adapter does not answer: TAP state Shift-DR"},
        {transfer({}, Transfer::Shift, 8, -1), "the adapter does not answer: shifting 8 bytes"},
        {transfer({}, Transfer::Read, 1, -1), "the adapter does not answer: reading 1 byte"},
        {withDetail(transfer(ftdiProbe(ErrorKind::None), Transfer::Read, 64, 61), "LIBUSB_ERROR_IO"),
         std::string(tigard) + "the probe does not answer: reading 64 bytes, 61 came (LIBUSB_ERROR_IO)"},
        {transfer(ftdiProbe(ErrorKind::None), Transfer::Write, 10, 7),
         std::string(tigard) + "the probe does not answer: sending 10 bytes, 7 sent"},
        {transfer(ftdiProbe(ErrorKind::None), Transfer::Setup, -1, -1),
         std::string(tigard) + "the probe does not answer: preparing the channel"},
        {ftdiProbe(ErrorKind::ProbeNoAccess),
         std::string(tigard) +
             "no access rights to the USB device. Copy the udev rule packaging/60-vantrel-jtag.rules to "
             "/etc/udev/rules.d, run \"udevadm control --reload\" and plug the probe in again."},
        {ftdiProbe(ErrorKind::ProbeBusy),
         std::string(tigard) +
             "held by another program (debugger, programmer, serial terminal). Quit that program and try again."},
        {ftdiProbe(ErrorKind::ProbeSerialDriver),
         std::string(tigard) +
             "channel B is bound to the kernel's serial driver (ftdi_sio). Unbind ftdi_sio from this channel or "
             "keep it away with a udev rule."},
        {withDetail(ftdiProbe(ErrorKind::ProbeNotMpsse), "0x00 0x00"),
         std::string(tigard) +
             "this channel has no MPSSE and cannot do JTAG (0x00 0x00). Only channels with an MPSSE do JTAG "
             "(FT2232H, FT4232H: A and B; FT2232D, FT232H: A); check the channel in the layout."},
        {ftdiProbe(ErrorKind::ProbeUnplugged),
         std::string(tigard) + "the probe is no longer on the USB bus. Plug it in and scan again."},
        {withDetail(ftdiProbe(ErrorKind::ProbeOpenFailed), "LIBUSB_ERROR_OTHER"),
         std::string(tigard) + "the USB device cannot be opened (LIBUSB_ERROR_OTHER)."},
        {wrongChip("FT4232H", ""),
         std::string(tigard) +
             "the layout tigard.probe is for an FT2232H, the probe has an FT4232H. Choose a layout for this chip."},
        {wrongChip("", "0x8B"), std::string(tigard) +
                                    "the chip rejects the command 0x8B; it is no FT2232H as the layout tigard.probe "
                                    "says. Choose a layout for this chip."},
        {withDetail(ofKind(ErrorKind::ProbeSearchFailed), "libusb_init() failed"),
         "searching for FTDI probes failed (libusb_init() failed)"},
        {netRefusedInfo(NetRefusal::NotReleasable, "VT40D", "LED"),
         "the net of VT40D.LED is not looked for: the pin has no control cell, so its driver could not be switched "
         "off again and might fight another driver on the net."},
        {[] {
             ErrorInfo info = netRefusedInfo(NetRefusal::SharesControl, "VT40D", "PB(0)");
             info.otherPins = "PB(1), PB(2)";
             return info;
         }(),
         "the net of VT40D.PB(0) is not looked for: its control cell also switches PB(1), PB(2), which would drive "
         "as well. Choose a pin with a control cell of its own."},
        {[] {
             ErrorInfo info = netRefusedInfo(NetRefusal::PinHeld, "VT40D", "PA(2)");
             info.high = true;
             return info;
         }(),
         "the net of VT40D.PA(2) is held: driven 1, the pin read 0 (a tie or another driver on the net). The pin "
         "was switched off at once and the check stopped."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorText(c.info), c.text) << errorKindId(c.info.kind);
        // The exceptions' messages are the same words.
        EXPECT_EQ(EAdapterError(c.info).what(), c.text) << errorKindId(c.info.kind);
    }
}

// An exception with a kind is worded from it; one without is shown as its message says.
TEST(ErrorText, ExceptionsByKindElseTheirMessage) {
    EXPECT_EQ(errorText(EAdapterError(tapStateFailedInfo("Update-DR"))),
              "the adapter does not answer: TAP state Update-DR");
    const ErrorInfo refused = instructionRefusedInfo("SAMPLE", "VT32M", 5, 4, "VT32M", true);
    EXPECT_EQ(errorText(EModelError(refused)).rfind("SAMPLE cannot be loaded into VT32M: ", 0), 0u);
    EXPECT_EQ(errorText(EFileOpenError("x.bsd")), "Unable to open file \"x.bsd\"");
    EXPECT_EQ(errorText(EAdapterError("a request")), "the adapter does not answer: a request");
    EXPECT_EQ(errorText(EModelError("a message of its own")), "a message of its own");
}

TEST(ErrorText, CheckNames) {
    EXPECT_EQ(vantrelscan::checkText(checkId::irLength), "IR length");
    EXPECT_EQ(vantrelscan::checkText(checkId::irCapture), "IR capture");
    EXPECT_EQ(vantrelscan::checkText(checkId::boundaryLength), "boundary register length");
    EXPECT_EQ(vantrelscan::checkText(checkId::idcodeVersion), "IDCODE version");
}

}  // namespace
