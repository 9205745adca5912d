// SPDX-License-Identifier: GPL-3.0-or-later
// The core's English table of its error kinds.
#include "text/error_wording.h"

#include <cstdio>

namespace vantrel {

namespace {

constexpr const char *impossibleCauses =
    "A BSDL file does not fit its chip (compare manufacturer and device), TDO is stuck, or the chain is broken.";
constexpr const char *udevHint =
    "Copy the udev rule packaging/60-vantrel-jtag.rules to /etc/udev/rules.d, run \"udevadm control --reload\" "
    "and plug the probe in again.";
constexpr const char *mpsseChannels =
    "Only channels with an MPSSE do JTAG (FT2232H, FT4232H: A and B; FT2232D, FT232H: A); check the channel in "
    "the layout.";

std::string hexIdcode(std::uint32_t idcode) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", idcode);
    return text;
}

// "FTDI probe tigard (bus 1, device 4, channel A): ", "CMSIS-DAP probe NAME (bus 1, device 5): ",
// empty for the Vantrel adapter.
std::string probePrefix(const ErrorInfo &info) {
    if (info.probeName.empty()) return {};
    std::string text = std::string(info.probeFamily == ProbeFamily::CmsisDap ? "CMSIS-DAP" : "FTDI") + " probe " +
                       info.probeName + " (bus " + std::to_string(info.bus) + ", device " +
                       std::to_string(info.address);
    if (info.channel) text += std::string(", channel ") + info.channel;
    return text + "): ";
}

std::string detailSuffix(const ErrorInfo &info) {
    return info.detail.empty() ? std::string() : " (" + info.detail + ")";
}

std::string stuckWhenText(StuckWhen when) {
    switch (when) {
        case StuckWhen::Reading:
            return "";
        case StuckWhen::Shifting:
            return " while shifting";
        case StuckWhen::Checking:
            return " while checking the chips";
    }
    return "";
}

std::string bytesText(std::int64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// What a failed probe request was doing; a CMSIS-DAP probe's names its command.
std::string transferText(const ErrorInfo &info) {
    const std::string got = info.got >= 0 ? ", " + std::to_string(info.got) + " came" : std::string();
    const bool dap = !info.dapCommand.empty();
    switch (info.transfer) {
        case Transfer::TapState:
            return "TAP state " + info.tapState;
        case Transfer::Shift:
            return "shifting " + bytesText(info.bytes);
        case Transfer::Read:
            if (dap) return "reading the answer to " + info.dapCommand + " (" + bytesText(info.bytes) + ")" + got;
            return "reading " + bytesText(info.bytes) + got;
        case Transfer::Write:
            return "sending " + (dap ? info.dapCommand + " (" + bytesText(info.bytes) + ")" : bytesText(info.bytes)) +
                   (info.got >= 0 ? ", " + std::to_string(info.got) + " sent" : std::string());
        case Transfer::Setup:
            return "preparing the channel";
        case Transfer::Other:
            break;
    }
    return "a request";
}

std::string wrongChipText(const ErrorInfo &info) {
    if (!info.probeChip.empty())
        return "the layout " + info.layoutFile + " is for an " + info.layoutChip + ", the probe has an " +
               info.probeChip + ". Choose a layout for this chip.";
    return "the chip rejects the command " + info.detail + "; it is no " + info.layoutChip + " as the layout " +
           info.layoutFile + " says. Choose a layout for this chip.";
}

std::string netRefusedText(const ErrorInfo &info) {
    const std::string what = "the net of " + info.chip + "." + info.pin + " is not looked for: ";
    switch (info.netRefusal) {
        case NetRefusal::ChipWithoutExtest:
            return what + info.chip + " has no boundary register or no EXTEST.";
        case NetRefusal::NotDrivable:
            return what + "the pin has no output cell to drive it. Choose an output or bidirectional pin.";
        case NetRefusal::NotReleasable:
            return what +
                   "the pin has no control cell, so its driver could not be switched off again and might fight "
                   "another driver on the net.";
        case NetRefusal::SharesControl:
            return what + "its control cell also switches " + info.otherPins +
                   ", which would drive as well. Choose a pin with a control cell of its own.";
        case NetRefusal::PinHeld:
            return "the net of " + info.chip + "." + info.pin + " is held: driven " + (info.high ? "1" : "0") +
                   ", the pin read " + (info.high ? "0" : "1") +
                   " (a tie or another driver on the net). The pin was switched off at once and the check stopped.";
    }
    return {};
}

}  // namespace

std::string noAnswerText(const std::string &request) {
    return "the adapter does not answer: " + request;
}

std::string writeFailureText(WriteFailure failure, const std::string &detail) {
    switch (failure) {
        case WriteFailure::DiskFull:
            return "the disk is full";
        case WriteFailure::NoPermission:
            return "no permission to write in its folder";
        case WriteFailure::ReadOnlyFile:
            return "the file is read-only";
        case WriteFailure::ReadOnlyFileSystem:
            return "the file system is read-only";
        case WriteFailure::NotRegularFile:
            return "not a regular file (a device, a pipe or a folder is never written over)";
        case WriteFailure::FolderMissing:
            return "its folder does not exist";
        case WriteFailure::BrokenLink:
            return "a link to a file that does not exist";
        case WriteFailure::Other:
            break;
    }
    return detail.empty() ? std::string("the system refused it") : detail;
}

std::string errorText(const ErrorInfo &info) {
    const std::string probe = probePrefix(info);
    switch (info.kind) {
        case ErrorKind::None:
            return {};
        case ErrorKind::AdapterNoAnswer:
            return probe.empty() ? noAnswerText(transferText(info) + detailSuffix(info))
                                 : probe + "the probe does not answer: " + transferText(info) + detailSuffix(info);
        case ErrorKind::StuckTdo:
            return "TDO stays at " + std::string(info.high ? "1 (high)" : "0 (low)") + stuckWhenText(info.when) +
                   ": no chip answers. Check the TDO line, the cable and the board's power.";
        case ErrorKind::ChainUnreadable:
            return "the chain cannot be read unambiguously: " + std::to_string(info.bypassCount) +
                   " devices counted in BYPASS, " + std::to_string(info.idcodeCount) +
                   " found reading the IDCODEs. Check the connection, the clock and the board's power.";
        case ErrorKind::ImpossibleBypass:
            return "impossible data from the chain: " + info.chip + " must give 0 in BYPASS, it gave 1. " +
                   impossibleCauses;
        case ErrorKind::ImpossibleIdcode:
            return "impossible data from the chain: " + info.chip + " gave the IDCODE " + hexIdcode(info.idcode) +
                   ". " + impossibleCauses;
        case ErrorKind::InstructionRefused:
            return info.instruction + " cannot be loaded into " + info.chip + ": the opcodes in the BSDL file of " +
                   info.fileOf + " have " + std::to_string(info.opcodeBits) +
                   " bits, its instruction register (INSTRUCTION_LENGTH) " + std::to_string(info.registerBits) +
                   " bits. Check that file.";
        case ErrorKind::UnknownRegisterLength:
            return info.instruction + " cannot be loaded into " + info.chip + ": the instruction register length of " +
                   info.fileOf + " is unknown (no BSDL file, and the chain does not measure it unambiguously).";
        case ErrorKind::ProbeNoAccess:
            return probe + "no access rights to the USB device. " + udevHint;
        case ErrorKind::ProbeBusy:
            return probe +
                   "held by another program (debugger, programmer, serial terminal). Quit that program and try "
                   "again.";
        case ErrorKind::ProbeSerialDriver:
            return probe + "channel " + std::string(1, info.channel) +
                   " is bound to the kernel's serial driver (ftdi_sio). Unbind ftdi_sio from this channel or keep "
                   "it away with a udev rule.";
        case ErrorKind::ProbeNotMpsse:
            return probe + "this channel has no MPSSE and cannot do JTAG" + detailSuffix(info) + ". " + mpsseChannels;
        case ErrorKind::ProbeUnplugged:
            if (!info.dapCommand.empty())
                return probe + "the probe left the USB bus while " + transferText(info) +
                       ". Plug it in and scan again.";
            return probe + "the probe is no longer on the USB bus. Plug it in and scan again.";
        case ErrorKind::ProbeOpenFailed:
            return probe + "the USB device cannot be opened" + detailSuffix(info) + ".";
        case ErrorKind::ProbeWrongChip:
            return probe + wrongChipText(info);
        case ErrorKind::ProbeSearchFailed:
            return "searching for FTDI probes failed" + detailSuffix(info);
        case ErrorKind::NetCheckRefused:
            return netRefusedText(info);
        case ErrorKind::ProbeNoJtag:
            return probe + "the probe has no JTAG (it offers SWD only" +
                   (info.dapCommand.empty() ? std::string() : ", says its answer to " + info.dapCommand) +
                   "), and boundary scan needs JTAG. Use a probe with JTAG.";
        case ErrorKind::DapShortAnswer:
            return probe + "the answer to " + info.dapCommand + " is too short: " + bytesText(info.bytes) +
                   " expected, " + std::to_string(info.got) + " came. Plug the probe in again.";
        case ErrorKind::DapWrongAnswer:
            return probe + "the answer to " + info.dapCommand + " belongs to another command (" + info.detail +
                   "). Plug the probe in again; another program may be talking to it.";
        case ErrorKind::DapCommandFailed:
            return probe + "the probe reports an error (DAP_ERROR) for " + info.dapCommand + ".";
        case ErrorKind::StartupFailed:
            return "the start-up sequence failed, so the chain is not used: " + info.detail +
                   ". Correct the sequence or choose another one.";
    }
    return {};
}

}  // namespace vantrel
