// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the CMSIS-DAP commands, as errors show them.
#include "probe/cmsisdap/dap_protocol.h"

#include <cstdio>

namespace vantrel::dap {

std::string commandName(std::uint8_t command) {
    switch (command) {
        case info:
            return "DAP_Info";
        case hostStatus:
            return "DAP_HostStatus";
        case connect:
            return "DAP_Connect";
        case disconnect:
            return "DAP_Disconnect";
        case swjPins:
            return "DAP_SWJ_Pins";
        case swjClock:
            return "DAP_SWJ_Clock";
        case swjSequence:
            return "DAP_SWJ_Sequence";
        case jtagSequence:
            return "DAP_JTAG_Sequence";
        case jtagConfigure:
            return "DAP_JTAG_Configure";
        default:
            break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", command);
    return text;
}

}  // namespace vantrel::dap
