// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of error a CMSIS-DAP probe raises, with the values the probe fills in, and its wording:
// the core's English (the exceptions' messages, the command-line tool) and the window's German and
// English. Each names the probe and the command it was at.
#pragma once

#include <string>
#include <vector>

#include "text/error_info.h"

namespace vantrel::test {

struct DapErrorCase {
    const char *name;
    ErrorInfo info;
    std::string core;     // errorText
    std::string german;   // coreErrorText
    std::string english;  // coreErrorText with the English translation
};

// The probe "Vantrel CMSIS-DAP" on bus 3, device 7, at `command` for `purpose`.
inline ErrorInfo dapError(ErrorKind kind, const char *command, RequestPurpose purpose = {}) {
    ErrorInfo info;
    info.kind = kind;
    info.probeFamily = ProbeFamily::CmsisDap;
    info.probeName = "Vantrel CMSIS-DAP";
    info.bus = 3;
    info.address = 7;
    info.dapCommand = command;
    setPurpose(info, purpose);
    return info;
}

inline ErrorInfo dapTransfer(ErrorKind kind, const char *command, RequestPurpose purpose, Transfer transfer,
                             std::int64_t bytes, std::int64_t got, const char *detail) {
    ErrorInfo info = dapError(kind, command, std::move(purpose));
    info.transfer = transfer;
    info.bytes = bytes;
    info.got = got;
    info.detail = detail;
    return info;
}

inline ErrorInfo withBytes(ErrorInfo info, std::int64_t bytes, std::int64_t got) {
    info.bytes = bytes;
    info.got = got;
    return info;
}

inline ErrorInfo withDetail(ErrorInfo info, const char *detail) {
    info.detail = detail;
    return info;
}

inline RequestPurpose loadingInto(const char *instruction, const char *chip) {
    RequestPurpose purpose(RequestStep::LoadInstruction);
    purpose.instruction = instruction;
    purpose.chip = chip;
    return purpose;
}

inline const std::vector<DapErrorCase> &dapErrorCases() {
    const std::string core = "CMSIS-DAP probe Vantrel CMSIS-DAP (bus 3, device 7): ";
    const std::string de = "Adapter antwortet nicht: CMSIS-DAP-Sonde Vantrel CMSIS-DAP (Bus 3, Gerät 7): ";
    const std::string en = "The adapter does not answer: CMSIS-DAP probe Vantrel CMSIS-DAP (bus 3, device 7): ";
    static const std::vector<DapErrorCase> all = {
        {"short answer",
         withBytes(dapError(ErrorKind::DapShortAnswer, "DAP_JTAG_Sequence", {RequestStep::DataPass, 2000}), 66, 65),
         core + "the answer to DAP_JTAG_Sequence is too short: 66 bytes expected, 65 came. Plug the probe in again.",
         de + "die Antwort auf DAP_JTAG_Sequence ist zu kurz: 66 Bytes erwartet, 65 erhalten. Die Sonde neu "
              "einstecken.",
         en + "the answer to DAP_JTAG_Sequence is too short: 66 bytes expected, 65 came. Plug the probe in again."},
        {"wrong command byte",
         withDetail(dapError(ErrorKind::DapWrongAnswer, "DAP_Info", RequestStep::ReadProbeInfo), "0xFF, DAP_Invalid"),
         core + "the answer to DAP_Info belongs to another command (0xFF, DAP_Invalid). Plug the probe in again; "
                "another program may be talking to it.",
         de + "die Antwort auf DAP_Info gehört zu einem anderen Befehl (0xFF, DAP_Invalid). Die Sonde neu einstecken; "
              "vielleicht spricht ein anderes Programm mit ihr.",
         en + "the answer to DAP_Info belongs to another command (0xFF, DAP_Invalid). Plug the probe in again; another "
              "program may be talking to it."},
        {"DAP_ERROR status", dapError(ErrorKind::DapCommandFailed, "DAP_SWJ_Clock", {RequestStep::SetTck, 1000000}),
         core + "the probe reports an error (DAP_ERROR) for DAP_SWJ_Clock.",
         de + "die Sonde meldet einen Fehler (DAP_ERROR) bei DAP_SWJ_Clock (TCK auf 1000000 Hz stellen).",
         en + "the probe reports an error (DAP_ERROR) for DAP_SWJ_Clock (setting TCK to 1000000 Hz)."},
        {"no JTAG in the capabilities", dapError(ErrorKind::ProbeNoJtag, "DAP_Info"),
         core + "the probe has no JTAG (it offers SWD only, says its answer to DAP_Info), and boundary scan needs "
                "JTAG. Use a probe with JTAG.",
         de + "die Sonde kann laut ihrer Antwort auf DAP_Info kein JTAG (nur SWD), der Boundary-Scan braucht JTAG. "
              "Eine Sonde mit JTAG verwenden.",
         en + "by its answer to DAP_Info the probe cannot do JTAG (SWD only), and boundary scan needs JTAG. Use a "
              "probe with JTAG."},
        {"JTAG refused on connecting", dapError(ErrorKind::ProbeNoJtag, "DAP_Connect"),
         core + "the probe has no JTAG (it offers SWD only, says its answer to DAP_Connect), and boundary scan needs "
                "JTAG. Use a probe with JTAG.",
         de + "die Sonde kann laut ihrer Antwort auf DAP_Connect kein JTAG (nur SWD), der Boundary-Scan braucht JTAG. "
              "Eine Sonde mit JTAG verwenden.",
         en + "by its answer to DAP_Connect the probe cannot do JTAG (SWD only), and boundary scan needs JTAG. Use a "
              "probe with JTAG."},
        {"transfer failure",
         dapTransfer(ErrorKind::AdapterNoAnswer, "DAP_JTAG_Sequence", loadingInto("SAMPLE", "U2"), Transfer::Write, 40,
                     0, "LIBUSB_ERROR_IO"),
         core + "the probe does not answer: sending DAP_JTAG_Sequence (40 bytes), 0 sent (LIBUSB_ERROR_IO)",
         de + "DAP_JTAG_Sequence senden: 0 von 40 Bytes gesendet, SAMPLE in U2 laden (LIBUSB_ERROR_IO)",
         en + "sending DAP_JTAG_Sequence: 0 of 40 bytes sent, loading SAMPLE into U2 (LIBUSB_ERROR_IO)"},
        {"timeout",
         dapTransfer(ErrorKind::AdapterNoAnswer, "DAP_JTAG_Sequence", {RequestStep::DataPass, 2000}, Transfer::Read,
                     512, 0, "LIBUSB_ERROR_TIMEOUT"),
         core + "the probe does not answer: reading the answer to DAP_JTAG_Sequence (512 bytes), 0 came "
                "(LIBUSB_ERROR_TIMEOUT)",
         de + "Antwort auf DAP_JTAG_Sequence lesen: 0 Bytes erhalten, Datenpfad, 2000 Bits (LIBUSB_ERROR_TIMEOUT)",
         en + "reading the answer to DAP_JTAG_Sequence: 0 bytes received, data path, 2000 bits "
              "(LIBUSB_ERROR_TIMEOUT)"},
        {"probe gone during a transfer",
         dapTransfer(ErrorKind::ProbeUnplugged, "DAP_HostStatus", RequestStep::ConnectJtag, Transfer::Read, 512, 0, ""),
         core + "the probe left the USB bus while reading the answer to DAP_HostStatus (512 bytes), 0 came. Plug it "
                "in and scan again.",
         de + "die Sonde hat den USB-Bus verlassen (Antwort auf DAP_HostStatus lesen: 0 Bytes erhalten, "
              "JTAG-Verbindung herstellen). Einstecken und neu suchen.",
         en + "the probe left the USB bus (reading the answer to DAP_HostStatus: 0 bytes received, connecting in "
              "JTAG mode). Plug it in and scan again."},
        {"probe gone before opening", dapError(ErrorKind::ProbeUnplugged, ""),
         core + "the probe is no longer on the USB bus. Plug it in and scan again.",
         de + "die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.",
         en + "the probe is no longer on the USB bus. Plug it in and scan again."},
    };
    return all;
}

}  // namespace vantrel::test
