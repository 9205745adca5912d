// SPDX-License-Identifier: GPL-3.0-or-later
// Operations of the scan layer as SVF statements, with the chips' registers followed through the
// instruction loads so that each scan's MASK holds the bits a replay must read again.
#include "svf/svf_export.h"

#include <algorithm>
#include <cstdio>

#include "bsdl/bsdl_file.h"
#include "chain/tap_path.h"
#include "svf/svf_statement.h"
#include "text/errors.h"

namespace vantrel {

namespace {

bool bitOf(const std::vector<std::uint8_t> &bytes, std::int64_t k) {
    return ((bytes[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1u) != 0;
}

void setBit(std::vector<std::uint8_t> &bytes, std::int64_t k) {
    bytes[static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1u << (k % 8));
}

// `n` bits of `src` (null: zeros) appended to `dst`, which holds `at` bits.
void appendBits(std::vector<std::uint8_t> &dst, std::int64_t at, const std::uint8_t *src, std::int64_t n) {
    dst.resize(static_cast<std::size_t>((at + n + 7) / 8), 0);
    if (!src) return;
    for (std::int64_t k = 0; k < n; ++k)
        if ((src[k / 8] >> (k % 8)) & 1u) setBit(dst, at + k);
}

TTapState pauseOf(bool ir) {
    return ir ? TAP_STATE_PAUSE_IR : TAP_STATE_PAUSE_DR;
}

// A state reached through the column's Capture (Capture, Shift, Exit1, Pause, Exit2).
bool capturedIn(TTapState s, bool ir) {
    return ir ? s >= TAP_STATE_CAPTURE_IR && s <= TAP_STATE_EXIT2_IR
              : s >= TAP_STATE_CAPTURE_DR && s <= TAP_STATE_EXIT2_DR;
}

std::string joinedValues(const TJTAGDevice &device, std::string_view name) {
    std::string text;
    if (!device.FBSDLDevice) return text;
    if (const auto *parameter = device.FBSDLDevice->GetParameter(name); parameter && parameter->Values())
        for (const auto &line : *parameter->Values())
            for (const char c : line)
                if (c == '0' || c == '1' || c == 'x' || c == 'X') text += c == 'x' ? 'X' : c;
    return text;
}

// An opcode as BSDL writes it (most significant first, X for either) against the register's bits.
bool opcodeMatches(const std::string &opcode, const std::vector<bool> &bits) {
    if (opcode.size() != bits.size()) return false;
    for (std::size_t b = 0; b < bits.size(); ++b) {
        const char c = opcode[opcode.size() - 1 - b];
        if ((c == '0' && bits[b]) || (c == '1' && !bits[b])) return false;
    }
    return true;
}

// Bits [0, bits) as hexadecimal digits, the highest first.
std::string hexText(const std::vector<std::uint8_t> &bytes, std::int64_t bits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::int64_t count = (bits + 3) / 4;
    std::string text;
    text.reserve(static_cast<std::size_t>(count));
    for (std::int64_t d = count - 1; d >= 0; --d) {
        unsigned v = 0;
        for (int b = 3; b >= 0; --b) {
            const std::int64_t k = 4 * d + b;
            v = v << 1 | (k < bits && bitOf(bytes, k) ? 1u : 0u);
        }
        text += digits[v];
    }
    return text;
}

std::string frequencyText(std::uint32_t hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2E", static_cast<double>(hz));
    return text;
}

}  // namespace

SvfExport::SvfExport(std::ostream &out, std::vector<const TJTAGDevice *> chips, std::vector<std::uint32_t> idcodes,
                     const SvfExportHeader &header)
    : out_(&out) {
    *out_ << "! SVF written by " << header.tool << " on " << header.written << "\n";
    *out_ << "! Every SIR and SDR shifts the whole chain, nearest TDO first:\n";
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const TJTAGDevice &device = *chips[i];
        Chip chip;
        chip.device = &device;
        chip.irLength = device.IRLength();
        const std::uint32_t idcode = i < idcodes.size() ? idcodes[i] : 0;
        // The capture pattern's bits where the file gives them, else the standard's ...01.
        const std::string capture = joinedValues(device, "INSTRUCTION_CAPTURE");
        if (chip.irLength > 0) {
            const auto bytes = static_cast<std::size_t>((chip.irLength + 7) / 8);
            chip.irValue.assign(bytes, 0);
            chip.irCare.assign(bytes, 0);
            const bool given = static_cast<int>(capture.size()) == chip.irLength;
            for (int b = 0; b < chip.irLength; ++b) {
                const char c = given    ? capture[capture.size() - 1 - static_cast<std::size_t>(b)]
                               : b == 0 ? '1'
                               : b == 1 ? '0'
                                        : 'X';
                if (c == 'X') continue;
                setBit(chip.irCare, b);
                if (c == '1') setBit(chip.irValue, b);
            }
        }
        // The IDCODE's bits the file gives (X bits left out), else the one read.
        const std::string pattern = joinedValues(device, "IDCODE_REGISTER");
        if (pattern.size() == 32) {
            for (int b = 0; b < 32; ++b) {
                const char c = pattern[31 - static_cast<std::size_t>(b)];
                if (c == 'X') continue;
                chip.idCare |= 1u << b;
                if (c == '1') chip.idValue |= 1u << b;
            }
        } else if (idcode != 0) {
            chip.idValue = idcode;
            chip.idCare = 0xFFFFFFFFu;
        }
        // Internal cells capture what the chip's logic holds, which no file defines.
        if (device.FPins)
            for (const auto &cell : device.FPins->FBoundaryRegister)
                if (cell.CELLFUNCTION != BFINTERNAL && cell.CELLNUMBER >= 0)
                    chip.boundaryCells.push_back(cell.CELLNUMBER);
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(idcode));
        *out_ << "!   " << i << ": " << (device.FBSDLFile ? device.FName : std::string("no BSDL file")) << ", IDCODE "
              << id << ", instruction register " << chip.irLength << " bits\n";
        chooseRegister(chip, device.FInstruction);
        chips_.push_back(std::move(chip));
    }
    *out_ << "! TDO is compared under MASK where a replay on the same board reads the same bits: the\n"
             "! instruction captures, BYPASS bits, IDCODEs, the boundary cells of pins and the bits shifted\n"
             "! through behind the chain; internal cells and other registers are left out.\n"
             "TRST OFF;\nENDIR IDLE;\nENDDR IDLE;\nHIR 0;\nHDR 0;\nTIR 0;\nTDR 0;\n";
    if (header.tck) *out_ << "FREQUENCY " << frequencyText(header.tck) << " HZ;\n";
}

[[noreturn]] void SvfExport::unwritable(const std::string &what) const {
    throw EModelError("the shift sequence cannot be written as SVF: " + what);
}

void SvfExport::frequency(std::uint32_t hz) {
    if (hz) *out_ << "FREQUENCY " << frequencyText(hz) << " HZ;\n";
}

void SvfExport::take(std::span<const ScanOp> ops) {
    for (const ScanOp &op : ops) take(op);
}

void SvfExport::take(const ScanOp &op) {
    switch (op.kind) {
        case ScanOpKind::Move:
            move(op.to);
            break;
        case ScanOpKind::Shift:
            shift(op);
            break;
        case ScanOpKind::Idle:
            idle(op);
            break;
        case ScanOpKind::Tms:
            tms(op);
            break;
        case ScanOpKind::ResetLines:
            if (op.srst) unwritable("nSRST has no SVF statement");
            if (scanOpen_) closeScan(pauseOf(scan_.ir));
            resolveMove();
            *out_ << (op.trst ? "TRST ON;\n" : "TRST OFF;\n");
            if (op.trst) {
                svf_ = tool_ = TAP_STATE_RESET;
                reset();
            }
            break;
    }
}

// The file follows the probe's walk only where it changes what the registers hold: a walk into a
// shift state waits for its scan, which walks there itself.
void SvfExport::move(TTapState to) {
    if (scanOpen_) closeScan(to);
    resolveMove();
    if (to == tool_) return;
    leaveShift();
    if (isSvfStableState(to)) {
        if (to != svf_) state(to);
        tool_ = to;
        return;
    }
    if (to == TAP_STATE_SHIFT_DR || to == TAP_STATE_SHIFT_IR) {
        pendingMove_ = to;
        tool_ = to;
        return;
    }
    if (to == TAP_STATE_UPDATE_DR || to == TAP_STATE_UPDATE_IR) {
        const bool ir = to == TAP_STATE_UPDATE_IR;
        if (svf_ != pauseOf(ir)) state(pauseOf(ir));  // captured and not shifted, as the walk does
        state(TAP_STATE_IDLE);
        tool_ = to;
        return;
    }
    unwritable(std::string("a walk that ends in ") + svfStateName(to));
}

// The clock that leaves a shift state the probe only walked into shifts one bit, which the file's
// Pause state does not: harmless where Update-DR makes nothing of it (IDCODE, BYPASS), else the
// file would not do what was sent.
void SvfExport::leaveShift() const {
    if (tool_ == TAP_STATE_SHIFT_IR) unwritable("a walk out of Shift-IR without a scan");
    if (tool_ != TAP_STATE_SHIFT_DR) return;
    for (const Chip &chip : chips_)
        if (chip.reg != Register::Idcode && chip.reg != Register::Bypass)
            unwritable("a walk out of Shift-DR without a scan while a chip's register updates what it holds");
}

// A walk into a shift state without a scan after it: Pause-xR, reached through the same Capture.
void SvfExport::resolveMove() {
    if (pendingMove_ == TAP_STATE_UNKNOWN) return;
    const TTapState pause = pauseOf(pendingMove_ == TAP_STATE_SHIFT_IR);
    pendingMove_ = TAP_STATE_UNKNOWN;
    if (svf_ != pause) state(pause);
}

void SvfExport::shift(const ScanOp &op) {
    const bool ir = op.from == TAP_STATE_SHIFT_IR;
    if (!(scanOpen_ && scan_.ir == ir && tool_ == op.from)) {
        if (scanOpen_) closeScan(op.from);
        if (pendingMove_ == op.from)
            pendingMove_ = TAP_STATE_UNKNOWN;  // the scan's own walk
        else
            resolveMove();
        if (tool_ != op.from && !(svf_ == pauseOf(ir) && capturedIn(tool_, ir)))
            unwritable("a scan from a TAP state the recording does not know");
        scan_ = Scan{ir, 0, {}, {}};
        scanOpen_ = true;
    }
    appendBits(scan_.tdi, scan_.bits, op.tdi, op.bits);
    appendBits(scan_.tdo, scan_.bits, op.tdo, op.bits);
    scan_.bits += op.bits;
    tool_ = op.from;
    if (op.to != op.from) closeScan(op.to);
}

// The scan's end as SVF can write it: the walk out of Shift-xR to `to` leaves the registers as
// Pause-xR (no update), Run-Test/Idle (through Update-xR) or the other register's Pause state
// (through its Capture) does.
void SvfExport::closeScan(TTapState to) {
    const bool ir = scan_.ir;
    TTapState end;
    if (to == pauseOf(ir) || to == TAP_STATE_RESET)
        end = to;
    else if (to == TAP_STATE_IDLE || to == TAP_STATE_SELECT_DR_SCAN || to == TAP_STATE_SELECT_IR_SCAN ||
             to == (ir ? TAP_STATE_UPDATE_IR : TAP_STATE_UPDATE_DR))
        end = TAP_STATE_IDLE;
    else if (capturedIn(to, !ir))
        end = pauseOf(!ir);
    else
        unwritable(std::string("a scan that ends in ") + svfStateName(to));
    scanOpen_ = false;
    writeScan(end);
    tool_ = to;
}

// One line a statement, however long: a player names the line of a mismatch, and every player then
// names the same one.
void SvfExport::writeScan(TTapState end) {
    TTapState &held = scan_.ir ? endIr_ : endDr_;
    if (end != held) {
        *out_ << (scan_.ir ? "ENDIR " : "ENDDR ") << svfStateName(end) << ";\n";
        held = end;
    }
    *out_ << (scan_.ir ? "SIR " : "SDR ") << scan_.bits << " TDI (" << hexText(scan_.tdi, scan_.bits) << ")";
    const std::vector<std::uint8_t> mask = maskOf(scan_);
    if (std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0; })) {
        // Bits left out of the mask are written as 0, so that equal passes give equal lines.
        std::vector<std::uint8_t> tdo = scan_.tdo;
        for (std::size_t k = 0; k < tdo.size(); ++k) tdo[k] &= mask[k];
        *out_ << " TDO (" << hexText(tdo, scan_.bits) << ") MASK (" << hexText(mask, scan_.bits) << ")";
        ++compared_;
    }
    *out_ << ";\n";
    ++scans_;
    svf_ = end;
    if (scan_.ir) decodeInstructions(scan_);
    if (end == TAP_STATE_RESET) reset();
}

void SvfExport::idle(const ScanOp &op) {
    if (scanOpen_) closeScan(pauseOf(scan_.ir));
    resolveMove();
    if (!isSvfStableState(op.from)) unwritable(std::string("clocks in ") + svfStateName(op.from));
    leaveShift();
    *out_ << "RUNTEST " << svfStateName(op.from) << ' ' << op.clocks << " TCK ENDSTATE " << svfStateName(op.from)
          << ";\n";
    svf_ = tool_ = op.from;
}

// A TMS walk clock by clock, as an explicit STATE path between stable states.
void SvfExport::tms(const ScanOp &op) {
    if (scanOpen_) closeScan(pauseOf(scan_.ir));
    resolveMove();
    if (op.tms.count == 0) return;
    leaveShift();
    if (!isSvfStableState(op.from) || svf_ != op.from || tool_ != op.from || !isSvfStableState(op.to))
        unwritable("a TMS walk that does not run between stable states");
    *out_ << "STATE";
    TTapState at = op.from;
    bool reset = false;
    for (int clock = 0; clock < op.tms.count; ++clock) {
        at = tapNext(at, op.tms.level(clock));
        reset = reset || at == TAP_STATE_RESET;
        *out_ << ' ' << svfStateName(at);
    }
    *out_ << ";\n";
    svf_ = tool_ = op.to;
    if (reset) this->reset();
}

void SvfExport::state(TTapState to) {
    *out_ << "STATE " << svfStateName(to) << ";\n";
    svf_ = to;
    if (to == TAP_STATE_RESET) reset();
}

// Test-Logic-Reset gives every chip IDCODE, or BYPASS where it has no identification register.
void SvfExport::reset() {
    for (Chip &chip : chips_) chooseRegister(chip, "IDCODE");
}

void SvfExport::chooseRegister(Chip &chip, const std::string &instruction) const {
    const TJTAGDevice &device = *chip.device;
    chip.reg = Register::Unknown;
    chip.length = -1;
    if (instruction.empty()) return;
    if (instruction == "IDCODE") {
        const bool none = !device.FHasIDCode || (device.FBSDLFile && device.OpcodeOf("IDCODE").empty());
        chip.reg = none ? Register::Bypass : Register::Idcode;
        chip.length = none ? 1 : 32;
        return;
    }
    if (!device.FPins) return;
    const TDataRegister reg = device.RegisterOf(instruction);
    if (reg.name == "BYPASS") {
        chip.reg = Register::Bypass;
        chip.length = 1;
    } else if (reg.name == "BOUNDARY") {
        chip.reg = Register::Boundary;
        chip.length = reg.length;
    } else if (reg.length >= 0) {
        chip.reg = Register::Other;
        chip.length = reg.length;
    }
}

// After Update-IR each chip holds the instruction whose opcode its register took: the last bits
// of the scan. An opcode the file does not name selects BYPASS, as the standard wants.
void SvfExport::decodeInstructions(const Scan &scan) {
    std::int64_t path = 0;
    for (const Chip &chip : chips_) {
        if (chip.irLength <= 0) {
            for (Chip &c : chips_) chooseRegister(c, {});
            return;
        }
        path += chip.irLength;
    }
    std::int64_t offset = 0;
    for (Chip &chip : chips_) {
        const std::int64_t first = offset + scan.bits - path;  // the scan bit that ends at bit 0
        offset += chip.irLength;
        if (first < 0) {
            chooseRegister(chip, {});
            continue;
        }
        std::vector<bool> bits(static_cast<std::size_t>(chip.irLength));
        for (int b = 0; b < chip.irLength; ++b) bits[static_cast<std::size_t>(b)] = bitOf(scan.tdi, first + b);
        std::string name;
        for (const TJTAGInstruction &instruction : chip.device->FInstructions)
            for (const std::string &opcode : instruction.OPCODES)
                if (name.empty() && opcodeMatches(opcode, bits)) name = instruction.NAME;
        const bool allOnes = std::all_of(bits.begin(), bits.end(), [](bool b) { return b; });
        if (name.empty() && (allOnes || chip.device->FBSDLFile)) name = "BYPASS";
        chooseRegister(chip, name);
    }
}

// The bits a replay on the same board must read again, by each chip's register; from the first
// chip whose register is unknown on, nothing (its length is unknown too). Behind the whole path
// the scan reads back what it shifted in.
std::vector<std::uint8_t> SvfExport::maskOf(const Scan &scan) const {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>((scan.bits + 7) / 8), 0);
    if (scan.tdo.empty()) return mask;
    auto set = [&](std::int64_t k) {
        if (k < scan.bits) setBit(mask, k);
    };
    std::int64_t offset = 0;
    for (const Chip &chip : chips_) {
        if (scan.ir) {
            if (chip.irLength <= 0) return mask;
            for (int b = 0; b < chip.irLength; ++b)
                if (bitOf(chip.irCare, b)) set(offset + b);
            offset += chip.irLength;
            continue;
        }
        switch (chip.reg) {
            case Register::Unknown:
                return mask;
            case Register::Bypass:
                set(offset);
                break;
            case Register::Idcode:
                for (int b = 0; b < 32; ++b)
                    if ((chip.idCare >> b) & 1u) set(offset + b);
                break;
            case Register::Boundary:
                for (const std::int64_t cell : chip.boundaryCells)
                    if (cell < chip.length) set(offset + cell);
                break;
            case Register::Other:
                break;
        }
        offset += chip.length;
    }
    for (std::int64_t k = offset; k < scan.bits; ++k) setBit(mask, k);
    return mask;
}

void SvfExport::finish() {
    if (scanOpen_) closeScan(pauseOf(scan_.ir));
    resolveMove();
    out_->flush();
}

void SvfRecordingProbe::execute(std::span<const ScanOp> ops) {
    ops_.assign(ops.begin(), ops.end());
    // Every scan's TDO is read: into the caller's buffer where it gave one, else into ours.
    std::size_t bytes = 0;
    for (const ScanOp &op : ops_)
        if (op.kind == ScanOpKind::Shift && !op.tdo) bytes += static_cast<std::size_t>((op.bits + 7) / 8);
    tdo_.assign(bytes, 0);
    std::size_t at = 0;
    for (ScanOp &op : ops_) {
        if (op.kind != ScanOpKind::Shift || op.tdo) continue;
        op.tdo = tdo_.data() + at;
        at += static_cast<std::size_t>((op.bits + 7) / 8);
    }
    probe_->execute(ops_);
    out_->take(ops_);
}

std::uint32_t SvfRecordingProbe::setTckFrequency(std::uint32_t hz) {
    const std::uint32_t set = probe_->setTckFrequency(hz);
    out_->frequency(set);
    return set;
}

}  // namespace vantrel
