// SPDX-License-Identifier: GPL-3.0-or-later
// Chain enumeration and reset, and the whole instruction and data paths, over an abstract JTAG interface.
#include "chain/scan_chain.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <span>
#include <string_view>

#include "chain/chain_error.h"
#include "chain/interface_backend.h"
#include "model/instruction_use.h"
#include "text/error_wording.h"
#include "text/errors.h"

namespace vantrel {

namespace {

constexpr const char *idcodeInstruction = "IDCODE";
constexpr const char *extestInstruction = "EXTEST";

// Fewest clocks of the guard: the shift's first clocks, ones and zeros in turn, which leave the chain
// after the whole data path. A TDO that works gives both levels back; one stuck at a level gives only it.
constexpr std::int64_t minGuardBits = 2;

void setBit(std::vector<std::uint8_t> &bytes, std::int64_t k) {
    bytes[static_cast<size_t>(k / 8)] |= static_cast<std::uint8_t>(1u << (k % 8));
}

bool bitAt(const std::vector<std::uint8_t> &bytes, std::int64_t k) {
    return ((bytes[static_cast<size_t>(k / 8)] >> (k % 8)) & 1u) != 0;
}

RequestPurpose walkTo(TTapState state) {
    RequestPurpose purpose{RequestStep::WalkToState};
    purpose.tapState = tapStateName(state);
    return purpose;
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Register bit b (b = 0 nearest TDO) of the device whose instruction register starts `offset` bits
// from TDO holds the bit clocked at offset + b when the scan of the whole path ends: an opcode's
// last character, its least significant bit, is clocked first.
std::vector<std::uint8_t> instructionPathBits(const std::vector<std::string> &opcodes, std::int64_t &total) {
    total = 0;
    for (const auto &opcode : opcodes) total += static_cast<std::int64_t>(opcode.size());
    std::vector<std::uint8_t> bits(static_cast<size_t>((total + 7) / 8));
    size_t offset = 0;
    for (const auto &opcode : opcodes) {
        for (size_t b = 0; b < opcode.size(); ++b)
            if (opcode[opcode.size() - 1 - b] != '0') setBit(bits, static_cast<std::int64_t>(offset + b));
        offset += opcode.size();
    }
    return bits;
}

}  // namespace

StuckTdoError::StuckTdoError(bool high, StuckWhen when) : EModelError(stuckTdoInfo(high, when)), high(high) {}

TScanChain::TScanChain(std::unique_ptr<TJTAGInterface> intf, std::filesystem::path dataDir)
    : TScanChain(std::make_unique<JtagInterfaceBackend>(std::move(intf)), std::move(dataDir)) {}

TScanChain::TScanChain(std::unique_ptr<ScanBackend> probe, std::filesystem::path dataDir)
    : FOwnedProbe(std::move(probe)), FProbe(FOwnedProbe.get()), FQueue(*FProbe), FDataDir(std::move(dataDir)) {
    if (const auto *vantrel = dynamic_cast<const JtagInterfaceBackend *>(FProbe))
        FJTAGInterface = &vantrel->jtagInterface();
}

TScanChain::TScanChain(TJTAGInterface &intf, std::vector<TJTAGDevice *> devices)
    : FOwnedProbe(std::make_unique<JtagInterfaceBackend>(intf)),
      FProbe(FOwnedProbe.get()),
      FJTAGInterface(&intf),
      FQueue(*FProbe),
      FPath(std::move(devices)) {
    for (auto *device : FPath) device->SetChainPath(this);
}

TScanChain::TScanChain(ScanBackend &probe, std::vector<TJTAGDevice *> devices)
    : FProbe(&probe), FQueue(probe), FPath(std::move(devices)) {
    for (auto *device : FPath) device->SetChainPath(this);
}

// The devices refer to the probe: they go first, then the probe closes the adapter.
TScanChain::~TScanChain() {
    detachDevices();
    FDevices.clear();
    FJTAGInterface = nullptr;
    FOwnedProbe.reset();
}

void TScanChain::detachDevices() {
    for (auto *device : FPath)
        if (device->ChainPath() == this) device->SetChainPath(nullptr);
    FPath.clear();
}

TJTAGDevice *TScanChain::GetDevices(int idx) const {
    return idx >= 0 && idx < Count() ? FDevices[static_cast<size_t>(idx)].get() : nullptr;
}

std::uint32_t TScanChain::IDCode(int idx) const {
    return idx >= 0 && idx < static_cast<int>(FIDCodes.size()) ? FIDCodes[static_cast<size_t>(idx)] : 0;
}

bool TScanChain::Enumerate() {
    Message.clear();
    MessageInfo = {};
    detachDevices();
    FDevices.clear();
    FIDCodes.clear();
    try {
        FProbe->open();
        moveTo(TAP_STATE_SHIFT_IR);
        loadBypass();
        countDevices();
        if (!tdoAnswers()) return false;
        moveTo(TAP_STATE_RESET);
        moveTo(TAP_STATE_SHIFT_DR);
        std::vector<std::uint32_t> idcodes;
        if (!walkDataPath(idcodes)) return false;
        makeDevices(idcodes);
        linkChain();
        checkDevices();
        moveTo(TAP_STATE_SHIFT_DR);
        if (const ErrorInfo failure = playStartup(); failure.kind != ErrorKind::None) {
            fail(failure);
            detachDevices();
            FDevices.clear();
            FIDCodes.clear();
            return false;
        }
    } catch (const StuckTdoError &e) {
        // TDO went to one level while the chips were checked: nothing read counts.
        fail(e.info());
        DeviceCount = -1;
        detachDevices();
        FDevices.clear();
        FIDCodes.clear();
        return false;
    } catch (const EAdapterError &e) {
        Message = e.what();
        MessageInfo = e.info();
        detachDevices();
        FDevices.clear();
        FIDCodes.clear();
        return false;
    }
    return true;
}

void TScanChain::fail(const ErrorInfo &info) {
    MessageInfo = info;
    Message = errorText(info);
}

void TScanChain::moveTo(TTapState state) {
    FQueue.moveTo(state, walkTo(state));
    flush();
}

void TScanChain::flush() {
    try {
        FQueue.flush();
    } catch (...) {
        if (FProbe->capabilities().clocksBits)
            for (auto *device : FPath) device->FInstruction = device->FHasIDCode ? idcodeInstruction : "BYPASS";
        throw;
    }
}

std::vector<std::uint8_t> TScanChain::shiftPacked(const std::vector<std::uint8_t> &tdi, std::int64_t bits, bool read,
                                                  const RequestPurpose &what) {
    const ScanQueue::ReadHandle handle =
        FQueue.scan(FQueue.state() == TAP_STATE_SHIFT_IR, tdi, bits, FQueue.state(), read, what);
    flush();
    const auto tdo = FQueue.read(handle);
    return {tdo.begin(), tdo.end()};
}

// 2040 one-bits put the all-ones instruction, BYPASS, into every instruction register; zeros
// then flush the one-bit bypass registers.
void TScanChain::loadBypass() {
    const std::vector<std::uint8_t> ones(countingBits / 8, 0xFF);
    shiftPacked(ones, countingBits, false, {RequestStep::LoadBypass});
    measureInstructionPath();
    moveTo(TAP_STATE_SHIFT_DR);
    shiftPacked({}, countingBits, false, {RequestStep::ClearBypassPath});
}

// With every instruction register full of ones, one zero bit followed by ones leaves the chain after
// as many clocks as the path is long, and the registers end full of ones (BYPASS) again. The first
// No zero within 2040 clocks: -1.
void TScanChain::measureInstructionPath() {
    InstructionPathLength = -1;
    std::vector<std::uint8_t> tdi(countingBits / 8, 0xFF);
    tdi[0] = 0xFE;
    const std::vector<std::uint8_t> tdo = shiftPacked(tdi, countingBits, true, {RequestStep::MeasureInstructionPath});
    for (std::int64_t k = 0; k < countingBits; ++k) {
        if (!bitAt(tdo, k)) {
            InstructionPathLength = k;
            return;
        }
    }
}

// With N devices in BYPASS, flushed with zeros, ones shifted in come out after N clocks. No one
// within 2040 clocks: -1.
void TScanChain::countDevices() {
    DeviceCount = -1;
    const std::vector<std::uint8_t> tdo =
        shiftPacked(std::vector<std::uint8_t>(countingBits / 8, 0xFF), countingBits, true, {RequestStep::CountChips});
    for (std::int64_t k = 0; k < countingBits; ++k) {
        if (bitAt(tdo, k)) {
            DeviceCount = static_cast<std::int32_t>(k);
            return;
        }
    }
}

// An empty chain (TDI linked to TDO) gives back both the zero of the instruction path and the ones
// of the bypass path at once; a TDO that never leaves one level gives back only one of them. Ones at
// once behind an instruction path of some length are a TDO that went high after it was measured:
// every device has a bypass bit.
bool TScanChain::tdoAnswers() {
    if (DeviceCount < 0) {
        fail(stuckTdoInfo(false, StuckWhen::Reading));
        return false;
    }
    if (InstructionPathLength < 0 || (DeviceCount == 0 && InstructionPathLength > 0)) {
        DeviceCount = -1;
        fail(stuckTdoInfo(true, StuckWhen::Reading));
        return false;
    }
    return true;
}

// After Test-Logic-Reset every device presents its IDCODE (bit 0 always 1) or its one-bit BYPASS
// register (which captures 0). Ones shifted in behind the chain come out as the IDCODE 0xFFFFFFFF,
// which no chip has: the end. The walk's device count must equal the bypass count.
bool TScanChain::walkDataPath(std::vector<std::uint32_t> &idcodes) {
    const std::int64_t wanted = 32 * (std::int64_t{DeviceCount} + 1);
    const std::vector<std::uint8_t> bits =
        shiftSequence(std::vector<std::uint8_t>(static_cast<size_t>(wanted), 1), {RequestStep::ReadIdcodes});
    // Chips counted give both levels: a 1 starts an IDCODE that is never all ones, a 0 is a BYPASS
    // bit, and the ones shifted in leave behind them. One level throughout is a TDO that went stuck
    // after the count, not a chain of another length.
    if (DeviceCount > 0 &&
        std::all_of(bits.begin(), bits.end(), [&bits](std::uint8_t b) { return b == bits.front(); })) {
        DeviceCount = -1;
        fail(stuckTdoInfo(bits.front() != 0, StuckWhen::Reading));
        return false;
    }
    size_t pos = 0;
    while (static_cast<std::int32_t>(idcodes.size()) <= DeviceCount && pos < bits.size()) {
        if (bits[pos] == 0) {
            idcodes.push_back(0);
            ++pos;
            continue;
        }
        if (pos + 32 > bits.size()) break;
        std::uint32_t idcode = 0;
        for (size_t b = 0; b < 32; ++b) idcode |= static_cast<std::uint32_t>(bits[pos + b]) << b;
        if (idcode == 0xFFFFFFFFu) break;
        idcodes.push_back(idcode);
        pos += 32;
    }
    if (static_cast<std::int32_t>(idcodes.size()) == DeviceCount) return true;
    fail(chainUnreadableInfo(DeviceCount, static_cast<int>(idcodes.size())));
    idcodes.clear();
    return false;
}

std::vector<std::uint8_t> TScanChain::shiftSequence(const std::vector<std::uint8_t> &tdi, const RequestPurpose &what) {
    const auto bits = static_cast<std::int64_t>((tdi.size() + 7) / 8 * 8);
    std::vector<std::uint8_t> packed(static_cast<size_t>(bits / 8));
    for (size_t k = 0; k < tdi.size(); ++k)
        if (tdi[k]) setBit(packed, static_cast<std::int64_t>(k));
    const std::vector<std::uint8_t> tdo = shiftPacked(packed, bits, true, what);
    std::vector<std::uint8_t> out(static_cast<size_t>(bits));
    for (std::int64_t k = 0; k < bits; ++k) out[static_cast<size_t>(k)] = bitAt(tdo, k) ? 1 : 0;
    return out;
}

void TScanChain::SetLibrary(std::vector<std::filesystem::path> folders, std::filesystem::path indexFile) {
    FLibrary = std::move(folders);
    FIndex = FLibrary.empty() ? nullptr : std::make_unique<TBSDLIndex>(std::move(indexFile));
}

// In the library (its folders' maker tables, the files the index names) or, without one, in the data
// folder. The user's choice of file for the position is tried first.
std::unique_ptr<TJTAGDevice> TScanChain::identify(int position, std::int32_t manufacturer, std::int32_t part,
                                                  std::int32_t version) const {
    std::vector<std::filesystem::path> makers{FDataDir};
    if (FIndex)
        for (const auto &folder : FLibrary)
            if (!sameFilePath(folder, FDataDir)) makers.push_back(folder);
    const std::vector<std::filesystem::path> files =
        FIndex ? FIndex->Candidates(manufacturer, part) : listBSDLFiles(FDataDir);
    const auto chosen = FFileChoices.find(position);
    if (chosen == FFileChoices.end())
        return std::make_unique<TJTAGDevice>(manufacturer, part, version, makers, files, std::filesystem::path());
    try {
        return std::make_unique<TJTAGDevice>(manufacturer, part, version, makers, files, chosen->second);
    } catch (const std::exception &e) {
        auto device =
            std::make_unique<TJTAGDevice>(manufacturer, part, version, makers, files, std::filesystem::path());
        device->FNotes.push_back("chosen file not used: " + std::string(e.what()));
        return device;
    }
}

// Devices with an IDCODE are identified; one without is named by its place in the list.
void TScanChain::makeDevices(const std::vector<std::uint32_t> &idcodes) {
    if (FIndex && !idcodes.empty()) FIndex->UpdateLibrary(FLibrary);
    for (size_t i = 0; i < idcodes.size(); ++i) {
        const std::uint32_t idcode = idcodes[i];
        std::unique_ptr<TJTAGDevice> device;
        if (idcode == 0) {
            device = std::make_unique<TJTAGDevice>("kein IDCODE (Position " + std::to_string(i) + ")");
            device->FInstruction = "BYPASS";
        } else {
            const std::int32_t manufacturer = TJTAGDevice::ManufacturerOf(idcode);
            const std::int32_t part = TJTAGDevice::PartNumberOf(idcode);
            const std::int32_t version = TJTAGDevice::VersionOf(idcode);
            device = identify(static_cast<int>(i), manufacturer, part, version);
            device->FInstruction = idcodeInstruction;
        }
        device->SetJTAGInterface(FJTAGInterface);
        FDevices.push_back(std::move(device));
        FIDCodes.push_back(idcode);
    }
}

// Every device's loads and passes go through the whole chain, so that it loads its instructions
// with the others in BYPASS and finds its own cells among their bypass bits.
void TScanChain::linkChain() {
    std::vector<TJTAGDevice *> &chain = FPath;
    for (const auto &device : FDevices) chain.push_back(device.get());
    // One device without a description (its register length unknown) takes what the measured path
    // leaves over, so that instructions can still be loaded into the others.
    TJTAGDevice *unknown = nullptr;
    int known = 0, unknowns = 0;
    for (auto *device : chain) {
        const int length = device->IRLength();
        if (length < 0) {
            unknown = device;
            ++unknowns;
        } else {
            known += length;
        }
    }
    if (unknowns == 1 && InstructionPathLength > known) unknown->SetIRLength(InstructionPathLength - known);
    for (auto *device : chain) device->SetChainPath(this);
}

// The sequence is played through the chain's own queue, so the host keeps tracking the TAP state
// through it. A sequence that failed may have left a chip in EXTEST or anything else: Test-Logic-Reset
// hands every pin back to the chips' own logic. An adapter that fails propagates as in any read.
ErrorInfo TScanChain::playStartup() {
    if (!FStartup.play || FPath.empty()) {
        FStartupFailed = false;
        return {};
    }
    try {
        FStartup.play(FQueue);
    } catch (const EAdapterError &) {
        throw;
    } catch (const std::exception &e) {
        FStartupFailed = true;
        moveTo(TAP_STATE_RESET);
        for (auto *device : FPath) device->FInstruction = device->FHasIDCode ? idcodeInstruction : "BYPASS";
        return startupFailedInfo(FStartup.file.string(), e.what());
    }
    FStartupFailed = false;
    // Ones through the whole measured path need no register length; the read left the controller
    // where the sequence left it, and the queue knows where that is.
    moveTo(TAP_STATE_SHIFT_IR);
    loadBypass();
    for (auto *device : FPath) device->FInstruction = "BYPASS";
    return {};
}

// A device whose FInstruction already is IDCODE is left alone.
void TScanChain::Reset() {
    moveTo(TAP_STATE_RESET);
    const bool sequence = FStartup.play && !FPath.empty();
    if (const ErrorInfo failure = playStartup(); failure.kind != ErrorKind::None) throw EModelError(failure);
    moveTo(TAP_STATE_SHIFT_DR);
    // In a chain of several, Test-Logic-Reset has already given every device IDCODE; loading IDCODE
    // device by device would reload the others' old instructions on the way. After a start-up
    // sequence every device holds BYPASS, as it knows.
    if (FPath.size() > 1 && !sequence)
        for (auto *device : FPath) device->FInstruction = idcodeInstruction;
    for (auto *device : FPath) device->SetInstruction(idcodeInstruction);
}

// The update latches decide what an instruction that drives pins puts on them from its first moment.
// They hold whatever the last scan left (the chain check's marker run, another instruction's passes),
// so they are filled first with the cells' values (safe values, outputs released, or the levels the
// user set): by a pass under the present instruction where that already drives from the boundary
// register, else by a pass under PRELOAD (or SAMPLE), which leaves the pins to the chip. An
// instruction that drives from the latches and selects no register of them (CLAMP) keeps what it
// holds: it was preloaded on its way in.
void TScanChain::LoadInstruction(TJTAGDevice &target, const std::string &name) {
    if (FStartupFailed && instructionDrivesPins(name))
        throw EModelError(startupFailedInfo(FStartup.file.string(), "the last play of it failed (Reset)"));
    if (name != target.FInstruction && instructionNeedsPreload(name) && !target.FPins->FBoundaryRegister.empty()) {
        const std::string &held = target.FInstruction;
        if (instructionTakesLevels(held)) {
            ShiftDataPath();
        } else if (!instructionDrivesPins(held)) {
            const std::string preload = preloadInstruction(target);
            if (!preload.empty()) {
                loadInstructionPath(target, preload);
                ShiftDataPath();
                // What the chip captured then belongs to the pins before the new instruction.
                for (auto &cell : target.FPins->FBoundaryRegister) cell.READ = false;
            }
        }
    }
    loadInstructionPath(target, name);
}

std::vector<TJTAGDevice *> TScanChain::ExtestAllReleased() {
    std::vector<TJTAGDevice *> put;
    for (auto *device : FPath)
        if (!device->FPins->FBoundaryRegister.empty() && !device->OpcodeOf(extestInstruction).empty()) {
            device->FPins->releaseOutputs();
            put.push_back(device);
        }
    for (auto *device : put) LoadInstruction(*device, extestInstruction);
    // A chip that already held EXTEST takes its released outputs with this pass.
    if (!put.empty()) ShiftDataPath();
    return put;
}

// Opcodes of another length than the instruction register would shift every other bit of the path
// into the wrong register: such a load is refused before anything is sent.
void TScanChain::loadInstructionPath(TJTAGDevice &target, const std::string &name) {
    const std::string opcode = target.OpcodeOf(name);
    auto refuse = [&](const TJTAGDevice &device, std::size_t bits) {
        const int declared = device.DeclaredIRLength();
        if (declared <= 0 || bits == static_cast<std::size_t>(declared)) return;
        throw EModelError(instructionRefusedInfo(name, target.FName, static_cast<int>(bits), declared, device.FName,
                                                 &device == &target));
    };
    refuse(target, opcode.size());
    std::vector<std::string> opcodes;
    std::vector<TJTAGDevice *> toBypass;
    // Chips without a file whose lengths the chain could not tell apart stay in BYPASS, all ones at
    // any length: side by side in the chain, they take together what the measured path leaves over,
    // the first of them all of it. Apart, each one's length would place the others' bits.
    std::int64_t unknownBits = -1;
    if (FPath.size() > 1) {
        std::int64_t known = 0, unknowns = 0;
        bool onlyUndescribed = true, sideBySide = true;
        size_t last = 0;
        for (size_t i = 0; i < FPath.size(); ++i) {
            TJTAGDevice *device = FPath[i];
            const int length = device == &target ? static_cast<int>(opcode.size()) : device->IRLength();
            if (length > 0) {
                known += length;
                continue;
            }
            sideBySide = sideBySide && (unknowns == 0 || last + 1 == i);
            last = i;
            ++unknowns;
            onlyUndescribed = onlyUndescribed && !device->FBSDLFile;
        }
        if (unknowns > 0 && onlyUndescribed && sideBySide && InstructionPathLength - known >= 2 * unknowns)
            unknownBits = InstructionPathLength - known;
    }
    if (FPath.size() <= 1) {
        opcodes.push_back(opcode);
    } else {
        for (auto *device : FPath) {
            if (device == &target) {
                opcodes.push_back(opcode);
                continue;
            }
            std::string held = device->OpcodeOf(device->FInstruction);
            const int length = device->IRLength();
            if (length <= 0) {
                if (unknownBits < 0) throw EModelError(unknownRegisterLengthInfo(name, target.FName, device->FName));
                opcodes.emplace_back(static_cast<size_t>(unknownBits), '1');
                unknownBits = 0;  // the others' bits are in it
                toBypass.push_back(device);
                continue;
            }
            refuse(*device, static_cast<std::size_t>(length));
            if (!isDigits(held) || static_cast<int>(held.size()) != length) {
                held.assign(static_cast<size_t>(length), '1');
                toBypass.push_back(device);
            }
            opcodes.push_back(held);
        }
    }
    std::int64_t total = 0;
    const std::vector<std::uint8_t> bits = instructionPathBits(opcodes, total);
    RequestPurpose what{RequestStep::LoadInstruction};
    what.instruction = name;
    what.chip = target.FName;
    // The controller stops in Pause-DR, holding the capture of the new instruction's register: the
    // next pass shifts it out without capturing again, and the next load leaves it through Exit2-DR
    // and Update-DR unchanged. (Stopping in Shift-DR, the clock that leaves it would shift the
    // capture on by one bit before Update-DR puts it into the latches of a chip that drives them.)
    FQueue.moveTo(TAP_STATE_SHIFT_IR, walkTo(TAP_STATE_SHIFT_IR));
    FQueue.scan(true, bits, total, TAP_STATE_PAUSE_DR, false, what);
    flush();
    target.FInstruction = name;
    for (auto *device : toBypass) device->FInstruction = "BYPASS";
}

// Cell c of a device whose register starts `offset` bits from TDO leaves the chain at clock
// offset + c, and keeps the bit clocked at padding + offset + c when the shift ends. The padding, at
// least minGuardBits clocks, is the guard: it leaves the chain behind the whole path. A probe that
// shifts whole bytes takes a guard that fills the last byte; one that clocks bits takes the fewest.
TScanChain::PassPlan TScanChain::planPass() const {
    PassPlan plan;
    for (auto *device : FPath) {
        plan.segments.push_back({device, plan.pathBits, device->SelectsBoundaryRegister()});
        plan.pathBits += device->DataRegisterLength();
    }
    plan.wholeBytes = !FProbe->capabilities().clocksBits;
    if (plan.pathBits > 0)
        plan.total = plan.wholeBytes ? (plan.pathBits + minGuardBits + 7) / 8 * 8 : plan.pathBits + minGuardBits;
    const std::int64_t padding = plan.total - plan.pathBits;
    plan.tdi.assign(static_cast<size_t>((plan.total + 7) / 8), 0);
    for (std::int64_t k = 0; k < padding; k += 2) setBit(plan.tdi, k);
    for (const auto &segment : plan.segments) {
        if (!segment.boundary) continue;
        const std::int64_t cells = segment.device->DataRegisterLength();
        for (const auto &cell : segment.device->FPins->FBoundaryRegister)
            if (cell.VALUE && cell.CELLNUMBER >= 0 && cell.CELLNUMBER < cells)
                setBit(plan.tdi, padding + segment.offset + cell.CELLNUMBER);
    }
    plan.what = {RequestStep::DataPass, plan.pathBits};
    return plan;
}

// With the guard's ones and zeros behind the path, one level throughout is a stuck TDO.
void TScanChain::checkPass(const PassPlan &plan, std::span<const std::uint8_t> tdo) const {
    const std::vector<std::uint8_t> bits(tdo.begin(), tdo.end());
    if (plan.total > 0) {
        std::int64_t ones = 0;
        for (std::int64_t k = 0; k < plan.total; ++k) ones += bitAt(bits, k) ? 1 : 0;
        if (ones == 0 || ones == plan.total) throw StuckTdoError(ones != 0, StuckWhen::Shifting);
    }
    checkCapture(plan.segments, [&](std::int64_t k) { return bitAt(bits, k) ? 1u : 0u; });
}

// Every element numbered c takes captured bit c; a direct computation keeps this linear.
void TScanChain::takeCaptures(const PassPlan &plan, std::span<const std::uint8_t> tdo) {
    for (const auto &segment : plan.segments) {
        if (!segment.boundary) continue;
        const std::int64_t cells = segment.device->DataRegisterLength();
        for (auto &cell : segment.device->FPins->FBoundaryRegister) {
            if (cell.CELLNUMBER < 0 || cell.CELLNUMBER >= cells) continue;
            const std::int64_t k = segment.offset + cell.CELLNUMBER;
            cell.INVALUE = ((tdo[static_cast<size_t>(k / 8)] >> (k % 8)) & 1u) != 0;
            cell.READ = true;
        }
    }
}

// A failed transfer, or bits no chip captures, leave every level unknown: no cell counts as read
// until a pass succeeds.
void TScanChain::forgetReads(const PassPlan &plan) {
    for (const auto &segment : plan.segments)
        for (auto &cell : segment.device->FPins->FBoundaryRegister) cell.READ = false;
    FPassTimes.clear();
}

// A probe that walks by named states is asked for Update-DR only after the bits were checked; one
// that clocks bits does the whole pass in one batch.
void TScanChain::ShiftDataPath() {
    const PassPlan plan = planPass();
    std::vector<std::uint8_t> tdo;
    try {
        FQueue.moveTo(TAP_STATE_SHIFT_DR, walkTo(TAP_STATE_SHIFT_DR));
        const auto handle = FQueue.scan(false, plan.tdi, plan.total,
                                        plan.wholeBytes ? TAP_STATE_SHIFT_DR : TAP_STATE_UPDATE_DR, true, plan.what);
        flush();
        const auto read = FQueue.read(handle);
        tdo.assign(read.begin(), read.end());
        checkPass(plan, tdo);
        if (plan.wholeBytes) moveTo(TAP_STATE_UPDATE_DR);
    } catch (const std::exception &) {
        forgetReads(plan);
        throw;
    }
    takeCaptures(plan, tdo);
    notePass(std::chrono::steady_clock::now());
}

// The passes of a batch are spread evenly over the time it took: the probe clocks them one after
// another at its own pace.
void TScanChain::ShiftDataPathRepeated(int passes, const PassDone &onPass) {
    if (passes <= 0) return;
    PassPlan plan = planPass();
    if (plan.wholeBytes || plan.total == 0) {
        for (int pass = 0; pass < passes; ++pass) {
            ShiftDataPath();
            if (onPass) onPass(std::chrono::steady_clock::now());
        }
        return;
    }
    const int perBatch = static_cast<int>(std::clamp<std::int64_t>(batchBits / plan.total, 1, maxBatchPasses));
    std::vector<ScanQueue::ReadHandle> handles;
    for (int done = 0; done < passes;) {
        const int count = std::min(perBatch, passes - done);
        const auto start = std::chrono::steady_clock::now();
        try {
            handles.clear();
            FQueue.moveTo(TAP_STATE_SHIFT_DR, walkTo(TAP_STATE_SHIFT_DR));
            for (int pass = 0; pass < count; ++pass)
                handles.push_back(FQueue.scan(false, plan.tdi, plan.total, TAP_STATE_UPDATE_DR, true, plan.what));
            flush();
            for (const auto handle : handles) checkPass(plan, FQueue.read(handle));
        } catch (const std::exception &) {
            forgetReads(plan);
            throw;
        }
        const auto span = std::chrono::steady_clock::now() - start;
        for (int pass = 0; pass < count; ++pass) {
            takeCaptures(plan, FQueue.read(handles[static_cast<size_t>(pass)]));
            const auto at = start + span * (pass + 1) / count;
            notePass(at);
            if (onPass) onPass(at);
        }
        done += count;
    }
}

// What no chip captures: a one-bit BYPASS register captures 0, an identification register the IDCODE
// read with the chain (any with bit 0 set, when unknown). Such bits come from a TDO that is stuck or
// a chain that is broken, never from a chip.
void TScanChain::checkCapture(const std::vector<Segment> &segments,
                              const std::function<unsigned(std::int64_t)> &bitAt) const {
    for (size_t i = 0; i < segments.size(); ++i) {
        const TJTAGDevice &device = *segments[i].device;
        if (segments[i].boundary) continue;
        const std::int64_t length = device.DataRegisterLength();
        if (length == 1) {
            if (bitAt(segments[i].offset) == 0) continue;
            throw EModelError(impossibleBypassInfo(device.FName));
        }
        if (length != 32 || device.FInstruction != idcodeInstruction) continue;
        std::uint32_t captured = 0;
        for (int b = 0; b < 32; ++b) captured |= static_cast<std::uint32_t>(bitAt(segments[i].offset + b)) << b;
        const std::uint32_t known = FIDCodes.size() == FPath.size() ? FIDCodes[i] : 0;
        if (known ? captured == known : (captured & 1u) != 0) continue;
        throw EModelError(impossibleIdcodeInfo(device.FName, captured));
    }
}

// Passes further apart than a second belong to different runs.
void TScanChain::notePass(std::chrono::steady_clock::time_point now) {
    if (!FPassTimes.empty() && now - FPassTimes.back() > std::chrono::seconds(1)) FPassTimes.clear();
    FPassTimes.push_back(now);
    if (FPassTimes.size() > passWindow) FPassTimes.pop_front();
}

double TScanChain::CyclesPerSecond() const {
    if (FPassTimes.size() < 2) return 0;
    const std::chrono::duration<double> span = FPassTimes.back() - FPassTimes.front();
    return span.count() > 0 ? static_cast<double>(FPassTimes.size() - 1) / span.count() : 0;
}

}  // namespace vantrel
