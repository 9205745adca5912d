// SPDX-License-Identifier: GPL-3.0-or-later
// One simulated IEEE 1149.1 device: instruction register, BYPASS, IDCODE and boundary register.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::sim {

// Cell functions in the order of the BSDL keywords (internal, input, control, ...).
enum class CellFunction { Internal, Input, Control, ControlR, Output2, Output3, Bidir, Clock, ObserveOnly };
// What a disabled output leaves on its pin.
enum class DisableResult { Z, Pull1, Pull0, Weak1, Weak0, Keeper };
// How the chip's own logic drives its outputs outside EXTEST/INTEST.
enum class CoreMode { Alternate, Low, High, Off };
// What the chip puts on a port's net.
enum class Drive { None, Weak0, Weak1, Strong0, Strong1 };
// The behaviour an instruction selects.
enum class InstrKind { Bypass, Idcode, Sample, Extest, Intest, Highz, Clamp };

struct SimCell {
    CellFunction function = CellFunction::Internal;
    int port = -1;          // index into ports, -1 for none
    int safe = -1;          // 0, 1 or -1 (X)
    int control = -1;       // controlling cell number, -1 for none
    int disableValue = -1;  // value of the control cell that disables this output
    DisableResult disableResult = DisableResult::Z;
};

struct SimPort {
    std::string name;
    int dataCell = -1;  // the output/bidir cell that drives the port, -1 for an input only
    int boardId = -1;   // the port's node on the board
};

struct SimInstruction {
    std::string name;
    std::vector<std::string> opcodes;  // bit strings, most significant first; X matches anything
};

// Everything that describes a chip before it is powered up.
struct ChipDefinition {
    std::string name;
    bool hasIdcode = false;
    std::uint32_t idcode = 0;
    int irLength = 2;
    std::string irCapture;  // empty: ...01
    std::vector<SimInstruction> instructions;
    std::vector<SimCell> cells;  // index = cell number; cell 0 is nearest TDO
    std::vector<SimPort> ports;
    CoreMode core = CoreMode::Alternate;
    // A chip whose pins follow its boundary register only once it is unlocked: this private opcode
    // loaded (irLength bits, most significant first), then this key (its length is the register's
    // that opcode selects) updated into that register. Test-Logic-Reset locks it again. Empty: none.
    std::string complianceOpcode, complianceKey;
};

// Checks a definition's compliance key against its instructions: an opcode of the wrong length, one
// that is a defined instruction's or a key that is not 1..64 bits of 0 and 1 is the reason
// returned; empty when it is sound (or there is none).
std::string complianceFault(const ChipDefinition &def);

// Gives default opcodes to the instructions a definition lacks (BYPASS all ones, EXTEST all zeros, ...).
void addDefaultInstructions(ChipDefinition &def);

class SimChip {
public:
    explicit SimChip(ChipDefinition def);

    const ChipDefinition &definition() const { return FDef; }
    const std::string &name() const { return FDef.name; }
    // Moves a port to another board node: a pin lifted from its pad becomes a net of its own.
    void setBoardId(size_t port, int boardId) { FDef.ports[port].boardId = boardId; }

    // TAP events, called by the adapter as its controller enters the state.
    void testLogicReset();
    void captureIr();
    void updateIr();
    // levels: the board's level per board id.
    void captureDr(const std::vector<std::uint8_t> &levels);
    void updateDr();

    // The register between TDI and TDO in the present column; bit 0 is nearest TDO.
    std::vector<std::uint8_t> &shiftRegister(bool irColumn);
    std::size_t selectedLength(bool irColumn) const;

    std::uint64_t activeInstruction() const { return FActive; }
    InstrKind activeKind() const { return FKind; }
    const std::string &activeName() const { return FActiveName; }
    // What the chip puts on a port (outputs under EXTEST from the update latches).
    Drive portDrive(int port) const;
    const std::vector<std::uint8_t> &updateLatches() const { return FLatch; }
    // The pins follow the boundary register (always, for a chip without a compliance key).
    bool pinsFollowRegister() const { return FDef.complianceOpcode.empty() || FUnlocked; }

private:
    void decode();
    bool boundarySelected() const;
    int coreValue(int port) const;
    int controlValue(int controlCell, int disableValue) const;
    bool driversFromLatches() const {
        return pinsFollowRegister() &&
               (FKind == InstrKind::Extest || FKind == InstrKind::Intest || FKind == InstrKind::Clamp);
    }

    ChipDefinition FDef;
    std::uint64_t FActive = 0;
    InstrKind FKind = InstrKind::Bypass;
    std::string FActiveName;
    bool FKeySelected = false;  // the compliance opcode is loaded: the key register is selected
    bool FUnlocked = false;
    std::vector<std::uint8_t> FIr, FBypass, FIdcode, FBoundary, FLatch, FKey;
    std::vector<int> FControlDisable;  // per cell: the disable value the outputs it controls name (0: none)
};

}  // namespace vantrel::sim
