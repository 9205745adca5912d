// SPDX-License-Identifier: GPL-3.0-or-later
// The language-neutral names of the error kinds, and the purpose of a request put into an error's values.
#include "text/error_info.h"

namespace vantrel {

void setPurpose(ErrorInfo &info, const RequestPurpose &purpose) {
    info.step = purpose.step;
    info.stepValue = purpose.value;
    if (!purpose.tapState.empty()) info.tapState = purpose.tapState;
    if (!purpose.instruction.empty()) info.instruction = purpose.instruction;
    if (!purpose.chip.empty()) info.chip = purpose.chip;
}

const char *errorKindId(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::None:
            return "";
        case ErrorKind::AdapterNoAnswer:
            return "adapter_no_answer";
        case ErrorKind::StuckTdo:
            return "stuck_tdo";
        case ErrorKind::ChainUnreadable:
            return "chain_unreadable";
        case ErrorKind::ImpossibleBypass:
            return "impossible_bypass";
        case ErrorKind::ImpossibleIdcode:
            return "impossible_idcode";
        case ErrorKind::InstructionRefused:
            return "instruction_refused";
        case ErrorKind::UnknownRegisterLength:
            return "unknown_register_length";
        case ErrorKind::ProbeNoAccess:
            return "probe_no_access";
        case ErrorKind::ProbeBusy:
            return "probe_busy";
        case ErrorKind::ProbeSerialDriver:
            return "probe_serial_driver";
        case ErrorKind::ProbeNotMpsse:
            return "probe_not_mpsse";
        case ErrorKind::ProbeUnplugged:
            return "probe_unplugged";
        case ErrorKind::ProbeOpenFailed:
            return "probe_open_failed";
        case ErrorKind::ProbeWrongChip:
            return "probe_wrong_chip";
        case ErrorKind::ProbeSearchFailed:
            return "probe_search_failed";
        case ErrorKind::NetCheckRefused:
            return "net_check_refused";
        case ErrorKind::ProbeNoJtag:
            return "probe_no_jtag";
        case ErrorKind::DapShortAnswer:
            return "dap_short_answer";
        case ErrorKind::DapWrongAnswer:
            return "dap_wrong_answer";
        case ErrorKind::DapCommandFailed:
            return "dap_command_failed";
        case ErrorKind::StartupFailed:
            return "startup_failed";
    }
    return "";
}

}  // namespace vantrel
