// SPDX-License-Identifier: GPL-3.0-or-later
// The chain's and the probes' errors as data: a kind and the values it is worded with, so that each
// front end words every kind once, in its own language.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

enum class ErrorKind : std::uint8_t {
    None,                   // no error, or one the core still words only as text
    AdapterNoAnswer,        // a probe request failed: probe*, transfer, tapState, bytes, got, step, detail
                            // (for step: stepValue, tapState, instruction, chip)
    StuckTdo,               // TDO at one level: high, when
    ChainUnreadable,        // bypass count and IDCODE walk disagree: bypassCount, idcodeCount
    ImpossibleBypass,       // a chip's BYPASS bit came back 1: chip
    ImpossibleIdcode,       // a chip's IDCODE is not the one read with the chain: chip, idcode
    InstructionRefused,     // opcode and instruction register lengths differ: instruction, chip,
                            // opcodeBits, registerBits, fileOf (the chip whose file is at fault), ownOpcode
    UnknownRegisterLength,  // a chip's instruction register length is unknown: instruction, chip, fileOf
    ProbeNoAccess,          // no access rights on the USB device: probe*, detail
    ProbeBusy,              // claimed by another program: probe*, detail
    ProbeSerialDriver,      // the channel is bound to the kernel's serial driver: probe*, detail
    ProbeNotMpsse,          // the chip or channel has no MPSSE: probe*, detail (its answer, if any), step
                            // (the synchronisation that showed it; None: libftdi1 knows the chip has none)
    ProbeUnplugged,         // the probe left the bus: probe*, detail
    ProbeOpenFailed,        // opening failed for another reason: probe*, detail (libusb's name for it)
    ProbeWrongChip,         // the layout names another chip: probe*, layoutChip, layoutFile, and
                            // probeChip (the chip found) or detail (the command it rejected) and step
    ProbeSearchFailed,      // listing the FTDI probes failed: detail
    NetCheckRefused,        // a pin's net cannot be found by driving it: netRefusal, chip, pin, and
                            // otherPins (SharesControl) or high (PinHeld: the level driven)
    ProbeNoJtag,            // a CMSIS-DAP probe without JTAG (capabilities, or DAP_Connect refused): probe*
    DapShortAnswer,         // a CMSIS-DAP answer shorter than its command needs: probe*, dapCommand, bytes, got
    DapWrongAnswer,         // a CMSIS-DAP answer to another command: probe*, dapCommand, detail (the byte that came)
    DapCommandFailed,       // a CMSIS-DAP command answered DAP_ERROR: probe*, dapCommand, step
    StartupFailed,          // the chain's start-up sequence failed, the chain is not used: layoutFile (the
                            // sequence's file), detail (why, in English, with the file's line)
};

// Which kind of probe the probe* values name.
enum class ProbeFamily : std::uint8_t { Ftdi, CmsisDap };

// Why the net of a pin is not looked for by driving it, or why the look stopped.
enum class NetRefusal : std::uint8_t {
    ChipWithoutExtest,  // the pin's chip has no boundary register or no EXTEST
    NotDrivable,        // the pin has no output cell
    NotReleasable,      // no control cell: its driver could not be switched off again
    SharesControl,      // its control cell switches other pins (otherPins) as well
    PinHeld,            // driven, the pin read the other level back: the net is held by a tie or a driver
};

// When TDO was found at one level.
enum class StuckWhen : std::uint8_t {
    Reading,   // counting the chain
    Shifting,  // a data pass
    Checking,  // comparing the chips with their files
};

// What a failed probe request was doing.
enum class Transfer : std::uint8_t {
    Other,     // only what it was for (step)
    TapState,  // walking to tapState
    Shift,     // shifting `bytes` in
    Read,      // reading `bytes` back (got: how many came)
    Write,     // sending `bytes` of commands
    Setup,     // preparing the channel (reset, buffers, latency, MPSSE mode)
};

// What a request was for, so that an error can say it; the values it is worded with stand beside it
// (RequestPurpose, ErrorInfo).
enum class RequestStep : std::uint8_t {
    None,                       // not named
    WalkToState,                // walking to tapState
    LoadBypass,                 // filling every instruction register with BYPASS
    ClearBypassPath,            // flushing the bypass registers with zeros
    MeasureInstructionPath,     // measuring the whole instruction path
    CountChips,                 // counting the chips in BYPASS
    ReadIdcodes,                // reading the IDCODEs after Test-Logic-Reset
    CheckInstructionRegisters,  // comparing the instruction registers' capture with the files
    MeasureBoundaryRegisters,   // measuring the boundary registers' lengths
    LoadInstruction,            // loading instruction into chip
    DataPass,                   // a pass of the data path, value bits long
    SetUpClockAndPins,          // an FTDI probe's clock divisor and pin levels
    SyncOnOpen,                 // the MPSSE's echo of a bad command, on opening
    SyncAfterSetup,             // the same after clock and pins were set
    SyncAfterError,             // the same after a failed request
    SetTck,                     // setting TCK to value Hz
    ReleaseProbe,               // letting the channel go
    MpsseCommands,              // MPSSE commands not named otherwise
    UsbReset,                   // preparing an FTDI channel: its steps in order
    FlushBuffers,
    SetLatencyTimer,
    ResetBitMode,
    EnableMpsse,
    ReadProbeInfo,  // a CMSIS-DAP probe's DAP_Info
    ConnectJtag,    // DAP_Connect in JTAG mode and the pins' first levels
    JtagSequences,  // DAP_JTAG_Sequence commands not named otherwise
};

// A request's purpose as the scan layer hands it to a probe, which names it in its errors. A step
// alone (with its number) makes one.
struct RequestPurpose {
    RequestPurpose() = default;
    RequestPurpose(RequestStep step, std::int64_t value = -1) : step(step), value(value) {}

    RequestStep step = RequestStep::None;
    std::int64_t value = -1;  // DataPass: the path's bits; SetTck: the frequency in Hz
    std::string tapState;     // WalkToState: the state's name (Shift-DR, ...)
    std::string instruction;  // LoadInstruction: the instruction and the chip it goes into
    std::string chip;
};

// The values of one error; each kind fills the ones listed with it above. probe* stands for
// probeName, bus, address and channel, filled for an FTDI probe (probeName empty for the Vantrel
// adapter).
struct ErrorInfo {
    ErrorKind kind = ErrorKind::None;
    // The probe
    std::string probeName;  // the probe layout's name; a CMSIS-DAP probe's product string
    ProbeFamily probeFamily = ProbeFamily::Ftdi;
    int bus = -1;
    int address = -1;
    char channel = 0;  // 'A', 'B', ...; 0: none
    // A failed request
    Transfer transfer = Transfer::Other;
    std::string tapState;                  // IEEE 1149.1 state name (Shift-DR, ...)
    std::int64_t bytes = -1;               // bytes sent, or expected back
    std::int64_t got = -1;                 // bytes that came back
    RequestStep step = RequestStep::None;  // what the request was for, with RequestPurpose's values:
    std::int64_t stepValue = -1;           // its number here, its state, instruction and chip below
    std::string detail;                    // a library's own words (libftdi1, libusb), in English
    // Stuck TDO
    bool high = false;
    StuckWhen when = StuckWhen::Reading;
    // Reading the chain
    int bypassCount = -1;
    int idcodeCount = -1;
    // A chip
    std::string chip;
    std::uint32_t idcode = 0;
    std::string instruction;
    int opcodeBits = -1;
    int registerBits = -1;
    std::string fileOf;      // the chip whose BSDL file is in question
    bool ownOpcode = false;  // InstructionRefused: the target's own opcode is at fault, not another chip's
    // The net of a pin
    NetRefusal netRefusal = NetRefusal::NotDrivable;
    std::string pin;
    std::string otherPins;  // comma-separated
    // Probe layouts
    std::string layoutChip;
    std::string probeChip;
    std::string layoutFile;
    // CMSIS-DAP
    std::string dapCommand;  // the command whose answer was wrong ("DAP_JTAG_Sequence")
};

// The error's values say what the request was for.
void setPurpose(ErrorInfo &info, const RequestPurpose &purpose);

// The kind's language-neutral name ("stuck_tdo", "adapter_no_answer", ...), for scripts.
const char *errorKindId(ErrorKind kind);

}  // namespace vantrel
