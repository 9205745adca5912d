// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated IEEE 1149.1 device: what its registers do on Capture, Shift and Update.
#include "sim_chip.h"

#include <algorithm>
#include <cctype>

namespace vantrel::sim {

namespace {

std::string upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool hasInstruction(const ChipDefinition &def, std::initializer_list<const char *> names) {
    for (const auto &instr : def.instructions)
        for (const char *n : names)
            if (upper(instr.name) == n) return true;
    return false;
}

std::string opcodeOf(std::uint64_t value, int length) {
    std::string bits(static_cast<size_t>(length), '0');
    for (int i = 0; i < length; ++i)
        if ((value >> i) & 1U) bits[static_cast<size_t>(length - 1 - i)] = '1';
    return bits;
}

InstrKind kindOf(const std::string &name, bool hasIdcode) {
    const std::string n = upper(name);
    if (n == "IDCODE") return hasIdcode ? InstrKind::Idcode : InstrKind::Bypass;
    if (n == "SAMPLE" || n == "PRELOAD" || n == "SAMPLE/PRELOAD") return InstrKind::Sample;
    if (n.starts_with("EXTEST")) return InstrKind::Extest;  // EXTEST_PULSE, EXTEST_TRAIN: the same at DC
    if (n == "INTEST") return InstrKind::Intest;
    if (n == "HIGHZ") return InstrKind::Highz;
    if (n == "CLAMP") return InstrKind::Clamp;
    return InstrKind::Bypass;
}

bool matches(const std::string &opcode, std::uint64_t value, int length) {
    if (static_cast<int>(opcode.size()) != length) return false;
    for (int j = 0; j < length; ++j) {
        const char c = opcode[static_cast<size_t>(j)];
        const bool bit = (value >> (length - 1 - j)) & 1U;
        if ((c == '0' && bit) || (c == '1' && !bit)) return false;
    }
    return true;
}

}  // namespace

void addDefaultInstructions(ChipDefinition &def) {
    const int n = def.irLength;
    const std::uint64_t ones = n >= 64 ? ~0ULL : (1ULL << n) - 1;
    auto add = [&](const char *name, std::uint64_t value) { def.instructions.push_back({name, {opcodeOf(value, n)}}); };
    if (!hasInstruction(def, {"BYPASS"})) add("BYPASS", ones);
    if (!hasInstruction(def, {"EXTEST"})) add("EXTEST", 0);
    if (!hasInstruction(def, {"SAMPLE", "PRELOAD", "SAMPLE/PRELOAD"})) add("SAMPLE", 1);
    if (def.hasIdcode && !hasInstruction(def, {"IDCODE"}) && n >= 2) add("IDCODE", 2);
    if (!hasInstruction(def, {"INTEST"}) && n >= 3) add("INTEST", 3);
}

SimChip::SimChip(ChipDefinition def) : FDef(std::move(def)) {
    const size_t cells = FDef.cells.size();
    FIr.assign(static_cast<size_t>(FDef.irLength), 0);
    FBypass.assign(1, 0);
    FIdcode.assign(32, 0);
    FBoundary.assign(cells, 0);
    FLatch.assign(cells, 0);
    FKey.assign(FDef.complianceKey.size(), 0);
    for (size_t i = 0; i < cells; ++i)
        if (FDef.cells[i].safe == 1) FLatch[i] = 1;
    // Each control cell's disable value, found once: a capture then costs one step per cell.
    FControlDisable.assign(cells, 0);
    for (const auto &cell : FDef.cells)
        if (cell.control >= 0 && static_cast<size_t>(cell.control) < cells && cell.disableValue >= 0)
            FControlDisable[static_cast<size_t>(cell.control)] = cell.disableValue;
    testLogicReset();
}

std::string complianceFault(const ChipDefinition &def) {
    const std::string &op = def.complianceOpcode, &key = def.complianceKey;
    if (op.empty() && key.empty()) return {};
    auto binary = [](const std::string &bits) { return bits.find_first_not_of("01") == std::string::npos; };
    if (op.empty() || !binary(op) || static_cast<int>(op.size()) != def.irLength)
        return "compliance opcode \"" + op + "\" is not " + std::to_string(def.irLength) +
               " bits of 0 and 1 (the instruction register's length)";
    if (key.empty() || key.size() > 64 || !binary(key))
        return "compliance key \"" + key + "\" is not 1..64 bits of 0 and 1";
    std::uint64_t value = 0;
    for (const char c : op) value = (value << 1) | (c == '1' ? 1U : 0U);
    for (const auto &instr : def.instructions)
        for (const auto &opcode : instr.opcodes)
            if (matches(opcode, value, def.irLength))
                return "compliance opcode " + op + " is " + upper(instr.name) + "'s; choose one the chip leaves free";
    return {};
}

void SimChip::testLogicReset() {
    FUnlocked = false;
    // Test-Logic-Reset selects IDCODE where the chip has one, else BYPASS.
    FActive = FDef.irLength >= 64 ? ~0ULL : (1ULL << FDef.irLength) - 1;
    if (FDef.hasIdcode) {
        for (const auto &instr : FDef.instructions)
            if (upper(instr.name) == "IDCODE" && !instr.opcodes.empty()) {
                FActive = 0;
                const std::string &op = instr.opcodes.front();
                for (char c : op) FActive = (FActive << 1) | (c == '1' ? 1U : 0U);
                break;
            }
    }
    decode();
}

void SimChip::decode() {
    FKeySelected = false;
    if (!FDef.complianceOpcode.empty() && matches(FDef.complianceOpcode, FActive, FDef.irLength)) {
        FKeySelected = true;
        FActiveName = "(compliance key)";
        FKind = InstrKind::Bypass;
        return;
    }
    for (const auto &instr : FDef.instructions)
        for (const auto &op : instr.opcodes)
            if (matches(op, FActive, FDef.irLength)) {
                FActiveName = upper(instr.name);
                FKind = kindOf(instr.name, FDef.hasIdcode);
                return;
            }
    // Opcodes the chip does not define act as BYPASS.
    FActiveName.clear();
    FKind = InstrKind::Bypass;
}

void SimChip::captureIr() {
    const int n = FDef.irLength;
    for (int i = 0; i < n; ++i) {
        char c = i == 0 ? '1' : '0';
        if (static_cast<int>(FDef.irCapture.size()) == n) c = FDef.irCapture[static_cast<size_t>(n - 1 - i)];
        FIr[static_cast<size_t>(i)] = c == '1' ? 1 : 0;
    }
}

void SimChip::updateIr() {
    FActive = 0;
    for (int i = FDef.irLength - 1; i >= 0; --i) FActive = (FActive << 1) | FIr[static_cast<size_t>(i)];
    decode();
}

bool SimChip::boundarySelected() const {
    return !FBoundary.empty() &&
           (FKind == InstrKind::Sample || FKind == InstrKind::Extest || FKind == InstrKind::Intest);
}

int SimChip::coreValue(int port) const {
    switch (FDef.core) {
        case CoreMode::High:
            return 1;
        case CoreMode::Alternate:
            return port % 2 == 0 ? 1 : 0;
        default:
            return 0;
    }
}

// The value a control cell holds: from its latch under EXTEST, else the core's enable.
int SimChip::controlValue(int controlCell, int disableValue) const {
    if (driversFromLatches()) return FLatch[static_cast<size_t>(controlCell)];
    const bool coreEnables = FDef.core != CoreMode::Off;
    return coreEnables ? (disableValue == 0 ? 1 : 0) : (disableValue < 0 ? 0 : disableValue);
}

void SimChip::captureDr(const std::vector<std::uint8_t> &levels) {
    if (FKeySelected) {
        std::fill(FKey.begin(), FKey.end(), std::uint8_t{0});
        return;
    }
    if (FKind == InstrKind::Idcode) {
        for (int i = 0; i < 32; ++i) FIdcode[static_cast<size_t>(i)] = (FDef.idcode >> i) & 1U;
        return;
    }
    if (!boundarySelected()) {
        FBypass[0] = 0;
        return;
    }
    // A locked chip's output cells capture what its own logic drives, as under SAMPLE.
    const bool extest = FKind == InstrKind::Extest && pinsFollowRegister();
    for (size_t i = 0; i < FBoundary.size(); ++i) {
        const SimCell &cell = FDef.cells[i];
        const int port = cell.port;
        std::uint8_t value = 0;
        switch (cell.function) {
            case CellFunction::Input:
            case CellFunction::Clock:
            case CellFunction::ObserveOnly:
            case CellFunction::Bidir:
                value = port >= 0 ? levels[static_cast<size_t>(FDef.ports[static_cast<size_t>(port)].boardId)] : 0;
                break;
            case CellFunction::Output2:
            case CellFunction::Output3:
                value = extest ? FLatch[i] : static_cast<std::uint8_t>(port >= 0 ? coreValue(port) : 0);
                break;
            case CellFunction::Control:
            case CellFunction::ControlR:
                value = extest ? FLatch[i]
                               : static_cast<std::uint8_t>(controlValue(static_cast<int>(i), FControlDisable[i]));
                break;
            case CellFunction::Internal:
                value = cell.safe == 1 ? 1 : 0;
                break;
        }
        FBoundary[i] = value;
    }
}

void SimChip::updateDr() {
    if (FKeySelected) {
        // The key is compared as written, its first character the bit farthest from TDO.
        const std::string &key = FDef.complianceKey;
        bool same = true;
        for (size_t i = 0; i < key.size(); ++i) same = same && FKey[key.size() - 1 - i] == (key[i] == '1' ? 1 : 0);
        if (same) FUnlocked = true;
        return;
    }
    if (boundarySelected()) FLatch = FBoundary;
}

std::vector<std::uint8_t> &SimChip::shiftRegister(bool irColumn) {
    if (irColumn) return FIr;
    if (FKeySelected) return FKey;
    if (FKind == InstrKind::Idcode) return FIdcode;
    if (boundarySelected()) return FBoundary;
    return FBypass;
}

std::size_t SimChip::selectedLength(bool irColumn) const {
    return const_cast<SimChip *>(this)->shiftRegister(irColumn).size();
}

Drive SimChip::portDrive(int port) const {
    const int d = FDef.ports[static_cast<size_t>(port)].dataCell;
    if (d < 0) return Drive::None;
    const SimCell &cell = FDef.cells[static_cast<size_t>(d)];
    bool enabled = false;
    int value = 0;
    if (FKind == InstrKind::Highz && pinsFollowRegister()) {
        enabled = false;
    } else if (driversFromLatches()) {
        value = FLatch[static_cast<size_t>(d)];
        enabled =
            cell.control < 0 || cell.disableValue < 0 || FLatch[static_cast<size_t>(cell.control)] != cell.disableValue;
    } else {
        // The core drives its outputs and listens on its bidirectional pins.
        enabled = FDef.core != CoreMode::Off && cell.function != CellFunction::Bidir;
        value = coreValue(port);
    }
    if (enabled) return value ? Drive::Strong1 : Drive::Strong0;
    switch (cell.disableResult) {
        case DisableResult::Pull1:
        case DisableResult::Weak1:
            return Drive::Weak1;
        case DisableResult::Pull0:
        case DisableResult::Weak0:
            return Drive::Weak0;
        default:
            return Drive::None;
    }
}

}  // namespace vantrel::sim
