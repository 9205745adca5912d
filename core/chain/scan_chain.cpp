// Chain enumeration and reset, and the whole instruction and data paths, over an abstract JTAG interface.
#include "chain/scan_chain.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "text/errors.h"

namespace vantrel {

namespace {

constexpr const char *idcodeInstruction = "IDCODE";
constexpr const char *impossibleCauses =
    "Eine BSDL-Datei passt nicht zu ihrem Baustein (siehe den Abgleich unter Hersteller und Gerät), TDO hängt "
    "fest oder die Kette ist unterbrochen.";

// The state names of IEEE 1149.1, by TTapState ordinal.
constexpr std::array<std::string_view, 17> tapStateNames = {
    "?",        "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR",     "Shift-DR",
    "Exit1-DR", "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select-IR-Scan", "Capture-IR",
    "Shift-IR", "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR"};

// Fewest clocks of the guard: the shift's first clocks, ones and zeros in turn, which leave the chain
// after the whole data path. A TDO that works gives both levels back; one stuck at a level gives only it.
constexpr std::int64_t minGuardBits = 2;

std::string stuckTdoMessage(bool high, const char *when) {
    return std::string("TDO bleibt") + when + " auf " + (high ? "1 (high)" : "0 (low)") +
           ": kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine prüfen.";
}

std::string_view tapStateName(TTapState state) {
    return state < tapStateNames.size() ? tapStateNames[state] : tapStateNames[0];
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The adapter clocks bit k of a shift (k = 0 first) from bit k mod 8 of byte n-1-k div 8, the order
// in which it records TDO. After the shift, register bit b (b = 0 nearest TDO) of the device whose
// instruction register starts `offset` bits from TDO holds the bit clocked at padding + offset + b.
// A lone opcode comes out as groups of eight characters, zero-padded at the low end of the last
// byte, so its first character is bit 7 of byte 0.
std::vector<std::uint8_t> instructionPathBytes(const std::vector<std::string> &opcodes) {
    size_t total = 0;
    for (const auto &opcode : opcodes) total += opcode.size();
    const size_t byteCount = (total + 7) / 8, padding = byteCount * 8 - total;
    std::vector<std::uint8_t> bytes(byteCount);
    size_t offset = 0;
    for (const auto &opcode : opcodes) {
        for (size_t b = 0; b < opcode.size(); ++b) {
            if (opcode[opcode.size() - 1 - b] == '0') continue;
            const size_t k = padding + offset + b;
            bytes[byteCount - 1 - k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
        }
        offset += opcode.size();
    }
    return bytes;
}

}  // namespace

TScanChain::TScanChain(std::unique_ptr<TJTAGInterface> intf, std::filesystem::path dataDir)
    : FOwnedInterface(std::move(intf)), FJTAGInterface(FOwnedInterface.get()), FDataDir(std::move(dataDir)) {}

TScanChain::TScanChain(TJTAGInterface &intf, std::vector<TJTAGDevice *> devices)
    : FJTAGInterface(&intf), FPath(std::move(devices)) {
    for (auto *device : FPath) device->SetChainPath(this);
}

// The devices refer to the interface: they go first, then the interface closes the adapter.
TScanChain::~TScanChain() {
    detachDevices();
    FDevices.clear();
    FOwnedInterface.reset();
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
    if (!FJTAGInterface) return false;
    FJTAGInterface->Open();
    detachDevices();
    FDevices.clear();
    FIDCodes.clear();
    try {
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
    } catch (const EAdapterError &e) {
        Message = e.what();
        detachDevices();
        FDevices.clear();
        FIDCodes.clear();
        return false;
    }
    return true;
}

void TScanChain::moveTo(TTapState state) {
    if (!FJTAGInterface->SetTapState(state)) throw EAdapterError("TAP-Zustand " + std::string(tapStateName(state)));
}

void TScanChain::shiftIn(std::uint8_t *data, std::int32_t length, const std::string &what) {
    if (!FJTAGInterface->ShiftInData(data, length))
        throw EAdapterError(std::to_string(length) + " Bytes schieben (" + what + ")");
}

void TScanChain::shiftOut(std::uint8_t *data, std::int32_t length, const std::string &what) {
    if (!FJTAGInterface->ShiftOutData(data, length))
        throw EAdapterError(std::to_string(length) + " Bytes lesen (" + what + ")");
}

// 2040 one-bits put the all-ones instruction, BYPASS, into every instruction register; zeros
// then flush the one-bit bypass registers.
void TScanChain::loadBypass() {
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0xFF);
    shiftIn(FBuffer.data(), maxShiftBytes, "BYPASS laden");
    measureInstructionPath();
    moveTo(TAP_STATE_SHIFT_DR);
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0x00);
    shiftIn(FBuffer.data(), maxShiftBytes, "BYPASS-Pfad leeren");
}

// With every instruction register full of ones, one zero bit followed by ones leaves the chain after
// as many clocks as the path is long, and the registers end full of ones (BYPASS) again. The first
// clock of a shift is bit 0 of the last byte, the order in which the adapter also records TDO.
// No zero within 2040 clocks: -1.
void TScanChain::measureInstructionPath() {
    InstructionPathLength = -1;
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0xFF);
    FBuffer[maxShiftBytes - 1] = 0xFE;
    shiftIn(FBuffer.data(), maxShiftBytes, "Befehlspfad messen");
    shiftOut(FBuffer.data(), maxShiftBytes, "Befehlspfad messen");
    for (int k = 0; k < 8 * maxShiftBytes; ++k) {
        if (((FBuffer[static_cast<size_t>(maxShiftBytes - 1 - k / 8)] >> (k % 8)) & 1u) == 0) {
            InstructionPathLength = k;
            return;
        }
    }
}

// With N devices in BYPASS, flushed with zeros, ones shifted in come out after N clocks. No one
// within 2040 clocks: -1.
void TScanChain::countDevices() {
    DeviceCount = -1;
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0xFF);
    shiftIn(FBuffer.data(), maxShiftBytes, "Bausteine zählen");
    shiftOut(FBuffer.data(), maxShiftBytes, "Bausteine zählen");
    for (int k = 0; k < 8 * maxShiftBytes; ++k) {
        if (((FBuffer[static_cast<size_t>(maxShiftBytes - 1 - k / 8)] >> (k % 8)) & 1u) != 0) {
            DeviceCount = k;
            return;
        }
    }
}

// An empty chain (TDI linked to TDO) gives back both the zero of the instruction path and the ones
// of the bypass path at once; a TDO that never leaves one level gives back only one of them.
bool TScanChain::tdoAnswers() {
    if (DeviceCount < 0) {
        Message = stuckTdoMessage(false, "");
        return false;
    }
    if (InstructionPathLength < 0) {
        DeviceCount = -1;
        Message = stuckTdoMessage(true, "");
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
        shiftSequence(std::vector<std::uint8_t>(static_cast<size_t>(wanted), 1), "IDCODEs lesen");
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
    Message = "Die Kette ist nicht eindeutig lesbar: im BYPASS " + std::to_string(DeviceCount) +
              " Bausteine gezählt, beim Lesen der IDCODEs " + std::to_string(idcodes.size()) +
              ". Verbindung, Takt und Versorgung der Platine prüfen.";
    idcodes.clear();
    return false;
}

std::vector<std::uint8_t> TScanChain::shiftSequence(const std::vector<std::uint8_t> &tdi, const std::string &what) {
    std::vector<std::uint8_t> tdo;
    for (size_t start = 0; start < tdi.size();) {
        const auto bytes = static_cast<std::int32_t>(std::min<size_t>(maxShiftBytes, (tdi.size() - start + 7) / 8));
        std::fill_n(FBuffer.begin(), bytes, 0);
        for (size_t k = 0; k < static_cast<size_t>(8 * bytes) && start + k < tdi.size(); ++k)
            if (tdi[start + k])
                FBuffer[static_cast<size_t>(bytes) - 1 - k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
        shiftIn(FBuffer.data(), bytes, what);
        shiftOut(FBuffer.data(), bytes, what);
        for (size_t k = 0; k < static_cast<size_t>(8 * bytes); ++k)
            tdo.push_back((FBuffer[static_cast<size_t>(bytes) - 1 - k / 8] >> (k % 8)) & 1u);
        start += static_cast<size_t>(8 * bytes);
    }
    return tdo;
}

void TScanChain::SetLibrary(std::vector<std::filesystem::path> folders, std::filesystem::path indexFile) {
    FLibrary = std::move(folders);
    FIndex = std::make_unique<TBSDLIndex>(std::move(indexFile));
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
            device = FIndex ? std::make_unique<TJTAGDevice>(manufacturer, part, version, FDataDir,
                                                            FIndex->Candidates(manufacturer, part))
                            : std::make_unique<TJTAGDevice>(manufacturer, part, version, FDataDir);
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

// A device whose FInstruction already is IDCODE is left alone.
void TScanChain::Reset() {
    if (!FJTAGInterface) return;
    moveTo(TAP_STATE_RESET);
    moveTo(TAP_STATE_SHIFT_DR);
    // In a chain of several, Test-Logic-Reset has already given every device IDCODE; loading IDCODE
    // device by device would reload the others' old instructions on the way.
    if (FPath.size() > 1)
        for (auto *device : FPath) device->FInstruction = idcodeInstruction;
    for (auto *device : FPath) device->SetInstruction(idcodeInstruction);
}

// Opcodes of another length than the instruction register would shift every other bit of the path
// into the wrong register: such a load is refused before anything is sent.
void TScanChain::LoadInstruction(TJTAGDevice &target, const std::string &name) {
    const std::string opcode = target.OpcodeOf(name);
    auto refuse = [&](const TJTAGDevice &device, std::size_t bits) {
        const int declared = device.DeclaredIRLength();
        if (declared <= 0 || bits == static_cast<std::size_t>(declared)) return;
        // Appended piece by piece: GCC 12 wrongly warns about "literal" + std::string in release builds.
        std::string lengths(" ");
        lengths.append(std::to_string(bits)).append(" Bits, das Befehlsregister (INSTRUCTION_LENGTH) ");
        lengths.append(std::to_string(declared)).append(" Bits. Die BSDL-Datei von ").append(device.FName);
        lengths.append(" prüfen.");
        if (&device == &target)
            throw EModelError(name + " kann nicht in " + target.FName + " geladen werden: der Befehl hat" + lengths);
        throw EModelError(name + " kann nicht in " + target.FName + " geladen werden: die Befehle von " + device.FName +
                          " haben" + lengths);
    };
    refuse(target, opcode.size());
    std::vector<std::string> opcodes;
    std::vector<TJTAGDevice *> toBypass;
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
            if (length <= 0)
                throw EModelError(name + " kann nicht in " + target.FName +
                                  " geladen werden: die Länge des Befehlsregisters von " + device->FName +
                                  " ist unbekannt (BSDL-Datei fehlt, die Kette misst sie nicht eindeutig).");
            refuse(*device, static_cast<std::size_t>(length));
            if (!isDigits(held) || static_cast<int>(held.size()) != length) {
                held.assign(static_cast<size_t>(length), '1');
                toBypass.push_back(device);
            }
            opcodes.push_back(held);
        }
    }
    std::vector<std::uint8_t> bytes = instructionPathBytes(opcodes);
    const std::string what = name + " in " + target.FName + " laden";
    moveTo(TAP_STATE_SHIFT_IR);
    shiftIn(bytes.data(), static_cast<std::int32_t>(bytes.size()), what);
    moveTo(TAP_STATE_SHIFT_DR);
    target.FInstruction = name;
    for (auto *device : toBypass) device->FInstruction = "BYPASS";
}

// The adapter clocks bit k of a shift (k = 0 first) from, and records TDO bit k into, bit k mod 8 of
// byte n-1-k div 8. Cell c of a device whose register starts `offset` bits from TDO leaves the chain
// at clock offset + c, and keeps the bit clocked at padding + offset + c when the shift ends. The
// padding, at least minGuardBits clocks, is the guard: it leaves the chain behind the whole path.
void TScanChain::ShiftDataPath() {
    std::vector<Segment> segments;
    std::int64_t pathBits = 0;
    for (auto *device : FPath) {
        segments.push_back({device, pathBits, device->SelectsBoundaryRegister()});
        pathBits += device->DataRegisterLength();
    }
    const std::int64_t byteCount = pathBits == 0 ? 0 : (pathBits + minGuardBits + 7) / 8;
    const std::int64_t padding = byteCount * 8 - pathBits;
    std::vector<std::uint8_t> buffer(static_cast<size_t>(byteCount));
    auto byteOf = [&](std::int64_t k) -> std::uint8_t & { return buffer[static_cast<size_t>(byteCount - 1 - k / 8)]; };
    for (std::int64_t k = 0; k < padding; k += 2) byteOf(k) |= static_cast<std::uint8_t>(1u << (k % 8));

    for (const auto &segment : segments) {
        if (!segment.boundary) continue;
        const std::int64_t cells = segment.device->DataRegisterLength();
        for (const auto &cell : segment.device->FPins->FBoundaryRegister) {
            if (!cell.VALUE || cell.CELLNUMBER < 0 || cell.CELLNUMBER >= cells) continue;
            const std::int64_t k = padding + segment.offset + cell.CELLNUMBER;
            byteOf(k) |= static_cast<std::uint8_t>(1u << (k % 8));
        }
    }

    // A failed transfer, or bits no chip captures, leave every level unknown: no cell counts as read
    // until a pass succeeds.
    const auto length = static_cast<std::int32_t>(byteCount);
    const std::string what = "Datenpfad, " + std::to_string(pathBits) + " Bits";
    try {
        moveTo(TAP_STATE_SHIFT_DR);
        shiftIn(buffer.data(), length, what);
        shiftOut(buffer.data(), length, what);
        // With the guard's ones and zeros behind the path, one level throughout is a stuck TDO.
        if (length > 0 && (std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xFF; }) ||
                           std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0x00; })))
            throw EModelError(stuckTdoMessage(buffer.front() != 0, " beim Schieben"));
        checkCapture(segments, [&](std::int64_t k) { return (byteOf(k) >> (k % 8)) & 1u; });
        moveTo(TAP_STATE_UPDATE_DR);
    } catch (const std::exception &) {
        for (const auto &segment : segments)
            for (auto &cell : segment.device->FPins->FBoundaryRegister) cell.READ = false;
        FPassTimes.clear();
        throw;
    }

    // Every element numbered c takes captured bit c; a direct computation keeps this linear.
    for (const auto &segment : segments) {
        if (!segment.boundary) continue;
        const std::int64_t cells = segment.device->DataRegisterLength();
        for (auto &cell : segment.device->FPins->FBoundaryRegister) {
            if (cell.CELLNUMBER < 0 || cell.CELLNUMBER >= cells) continue;
            const std::int64_t k = segment.offset + cell.CELLNUMBER;
            cell.INVALUE = ((byteOf(k) >> (k % 8)) & 1u) != 0;
            cell.READ = true;
        }
    }

    notePass();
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
            throw EModelError("Unmögliche Daten aus der Kette: " + device.FName +
                              " muss im BYPASS 0 liefern, lieferte 1. " + impossibleCauses);
        }
        if (length != 32 || device.FInstruction != idcodeInstruction) continue;
        std::uint32_t captured = 0;
        for (int b = 0; b < 32; ++b) captured |= static_cast<std::uint32_t>(bitAt(segments[i].offset + b)) << b;
        const std::uint32_t known = FIDCodes.size() == FPath.size() ? FIDCodes[i] : 0;
        if (known ? captured == known : (captured & 1u) != 0) continue;
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", captured);
        throw EModelError("Unmögliche Daten aus der Kette: " + device.FName + " lieferte den IDCODE " + text + ". " +
                          impossibleCauses);
    }
}

// Passes further apart than a second belong to different runs.
void TScanChain::notePass() {
    const auto now = std::chrono::steady_clock::now();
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
