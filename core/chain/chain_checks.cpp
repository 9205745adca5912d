// SPDX-License-Identifier: GPL-3.0-or-later
// Each chip compared with its BSDL file, as far as the chain itself can tell: the instruction
// register's length (from the measured instruction path) and capture pattern (...01), the boundary
// register's length (a marker shifted through under SAMPLE), the IDCODE's version.
#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "chain/scan_chain.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace {

// Each check's name as the window shows it, and its language-neutral name.
struct CheckName {
    const char *text;
    const char *id;
};
constexpr CheckName checkIRLength{"IR-Länge", checkId::irLength};
constexpr CheckName checkIRCapture{"IR-Capture", checkId::irCapture};
constexpr CheckName checkBoundary{"Boundary-Länge", checkId::boundaryLength};
constexpr CheckName checkVersion{"IDCODE-Version", checkId::idcodeVersion};

TDeviceCheck finding(const CheckName &name, bool ok, std::string expected, std::string measured, bool note = false) {
    return {name.text, ok, std::move(expected), std::move(measured), note, name.id};
}

// A 16-bit marker no captured register is likely to hold by chance behind a run of zeros.
constexpr std::array<std::uint8_t, 16> marker = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1};

std::string joinedText(const TEntityParameter &entity, std::string_view name) {
    std::string text;
    if (const auto *parameter = entity.GetParameter(name); parameter && parameter->Values())
        for (const auto &line : *parameter->Values()) text += line;
    return text;
}

std::string bitsOf(const std::string &text) {
    std::string bits;
    for (const char c : text)
        if (c == '0' || c == '1' || c == 'x' || c == 'X') bits += c == 'x' ? 'X' : c;
    return bits;
}

bool described(const TJTAGDevice &device) {
    return device.FBSDLFile && device.FBSDLDevice;
}

// A register's bits as written in BSDL: most significant (farthest from TDO) first.
std::string writtenBits(const std::vector<std::uint8_t> &bits, size_t offset, size_t length) {
    std::string text;
    for (size_t b = length; b-- > 0;) text += offset + b < bits.size() && bits[offset + b] ? '1' : '0';
    return text;
}

std::string versionBits(std::int32_t version) {
    std::string text;
    for (int b = 3; b >= 0; --b) text += (version >> b) & 1 ? '1' : '0';
    return text;
}

// TDO bits of a check at one level throughout: no chip answers any more.
void throwIfOneLevel(const std::vector<std::uint8_t> &bits, size_t count) {
    count = std::min(count, bits.size());
    if (count == 0) return;
    const auto ones =
        static_cast<size_t>(std::count(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(count), 1));
    if (ones == 0 || ones == count) throw StuckTdoError(ones != 0, StuckWhen::Checking);
}

}  // namespace

// Run at the end of reading the chain, which resets it again afterwards: SAMPLE/PRELOAD leaves the
// chips' update latches holding the marker run, which only EXTEST would drive, after a new pass.
void TScanChain::checkDevices() {
    for (auto *device : FPath) device->FChecks.clear();
    checkInstructionPath();
    for (auto *device : FPath) {
        if (!described(*device)) continue;
        if (device->FHasIDCode) {
            const std::string file = bitsOf(joinedText(*device->FBSDLDevice, "IDCODE_REGISTER")).substr(0, 4);
            const std::string chip = versionBits(device->FVersion);
            if (file.size() == 4) {
                bool same = true;
                for (size_t b = 0; b < 4; ++b) same = same && (file[b] == 'X' || file[b] == chip[b]);
                device->FChecks.push_back(finding(checkVersion, same, file, chip, !same));
            }
        }
    }
    for (auto *device : FPath)
        if (described(*device)) checkBoundaryLength(*device);
    moveTo(TAP_STATE_RESET);
    for (auto *device : FPath) device->FInstruction = device->FHasIDCode ? "IDCODE" : "BYPASS";
}

// The capture of the whole instruction path (Capture-IR on the way to Shift-IR) holds each chip's
// pattern, ...01 at its end nearest TDO. When the files' lengths do not add up to the measured path,
// the one chip whose other length makes every pattern end in 01 is the one whose file is wrong; where
// several would, the one that leaves every other chip its file's whole pattern. A chip no other
// length fits is never blamed: only the chips that may be wrong get the finding.
void TScanChain::checkInstructionPath() {
    if (InstructionPathLength <= 0 || FPath.empty()) return;
    std::vector<int> lengths;
    for (auto *device : FPath) lengths.push_back(device->IRLength());
    if (std::any_of(lengths.begin(), lengths.end(), [](int l) { return l <= 0; })) return;
    moveTo(TAP_STATE_RESET);
    moveTo(TAP_STATE_SHIFT_IR);
    const std::vector<std::uint8_t> ones(static_cast<size_t>(InstructionPathLength), 1);
    const std::vector<std::uint8_t> capture = shiftSequence(ones, {RequestStep::CheckInstructionRegisters});
    // Every chip's pattern ends in 01: a capture at one level is a TDO that went stuck.
    throwIfOneLevel(capture, static_cast<size_t>(InstructionPathLength));
    std::vector<std::string> patterns;  // each file's capture pattern, as written
    for (auto *device : FPath)
        patterns.push_back(described(*device) ? bitsOf(joinedText(*device->FBSDLDevice, "INSTRUCTION_CAPTURE")) : "");
    // Every bit a file gives counts, X bits aside; a pattern of another length is the length check's
    // business, so there only the standard's ...01 is compared.
    auto captureFits = [&](size_t chip, size_t offset, int length) {
        if (offset + 1 >= capture.size() || capture[offset] != 1 || capture[offset + 1] != 0) return false;
        const std::string &file = patterns[chip];
        if (file.size() != static_cast<size_t>(length)) return true;
        const std::string read = writtenBits(capture, offset, static_cast<size_t>(length));
        for (size_t b = 0; b < file.size(); ++b)
            if (file[b] != 'X' && file[b] != read[b]) return false;
        return true;
    };
    // wholePatterns: the chips of `skip` aside, each file's whole pattern must be read where it stands.
    auto fits = [&](const std::vector<int> &lens, int skip, bool wholePatterns) {
        size_t offset = 0;
        for (size_t i = 0; i < lens.size(); ++i) {
            if (offset + 1 >= capture.size() || capture[offset] != 1 || capture[offset + 1] != 0) return false;
            if (wholePatterns && static_cast<int>(i) != skip && !captureFits(i, offset, lens[i])) return false;
            offset += static_cast<size_t>(lens[i]);
        }
        return true;
    };
    // A chip without a file took what the path left over: its length moves with any other's.
    int freeIndex = -1;
    for (size_t i = 0; i < FPath.size(); ++i)
        if (!described(*FPath[i])) freeIndex = static_cast<int>(i);
    const int sum = std::accumulate(lengths.begin(), lengths.end(), 0);
    std::vector<int> actual = lengths;
    std::vector<bool> suspect(FPath.size(), true);  // the chips that may be the wrong one
    bool located = sum == InstructionPathLength && (freeIndex < 0 || fits(lengths, -1, false));
    if (!located) {
        // The trials: one chip of another length each, the chip without a file taking the rest.
        std::vector<std::pair<size_t, std::vector<int>>> trials;
        for (size_t k = 0; k < FPath.size(); ++k) {
            if (!described(*FPath[k])) continue;
            for (int length = 2; length <= InstructionPathLength; ++length) {
                if (length == lengths[k]) continue;
                std::vector<int> trial = lengths;
                trial[k] = length;
                if (freeIndex >= 0) {
                    auto &rest = trial[static_cast<size_t>(freeIndex)];
                    rest = 0;
                    rest = InstructionPathLength - std::accumulate(trial.begin(), trial.end(), 0);
                    if (rest < 2) continue;
                } else if (std::accumulate(trial.begin(), trial.end(), 0) != InstructionPathLength) {
                    continue;
                }
                if (fits(trial, static_cast<int>(k), false)) trials.emplace_back(k, std::move(trial));
            }
        }
        std::vector<size_t> strict;
        for (size_t t = 0; t < trials.size(); ++t)
            if (fits(trials[t].second, static_cast<int>(trials[t].first), true)) strict.push_back(t);
        const size_t candidates = trials.size();
        // No other length fits either: the files' lengths stand, and a pattern is what is wrong.
        located = candidates == 1 || strict.size() == 1 || (candidates == 0 && sum == InstructionPathLength);
        if (candidates == 1 || strict.size() == 1) {
            actual = trials[candidates == 1 ? 0 : strict.front()].second;
            if (freeIndex >= 0)
                FPath[static_cast<size_t>(freeIndex)]->SetIRLength(actual[static_cast<size_t>(freeIndex)]);
        } else if (candidates > 1) {
            for (size_t i = 0; i < suspect.size(); ++i)
                suspect[i] = std::any_of(trials.begin(), trials.end(), [i](const auto &t) { return t.first == i; });
        }
    }
    size_t offset = 0;
    for (size_t i = 0; i < FPath.size(); ++i) {
        TJTAGDevice &device = *FPath[i];
        if (described(device)) {
            const std::string expected = std::to_string(lengths[i]);
            if (located) {
                device.FChecks.push_back(
                    finding(checkIRLength, actual[i] == lengths[i], expected, std::to_string(actual[i])));
                const std::string &file = patterns[i];
                const std::string read = writtenBits(capture, offset, static_cast<size_t>(actual[i]));
                device.FChecks.push_back(
                    finding(checkIRCapture, captureFits(i, offset, actual[i]), file.empty() ? "...01" : file, read));
            } else if (suspect[i]) {
                device.FChecks.push_back(finding(checkIRLength, false, expected, "?"));
            }
        }
        offset += static_cast<size_t>(actual[i]);
    }
}

// SAMPLE (or PRELOAD) into the chip, the others keeping IDCODE or BYPASS; the data path's length
// less the others' registers is the chip's boundary register.
void TScanChain::checkBoundaryLength(TJTAGDevice &device) {
    std::string instruction = "SAMPLE";
    if (device.OpcodeOf(instruction).empty()) instruction = "PRELOAD";
    const std::string opcode = device.OpcodeOf(instruction);
    if (opcode.empty() || !std::all_of(opcode.begin(), opcode.end(), [](char c) { return c == '0' || c == '1'; }) ||
        static_cast<int>(opcode.size()) != device.IRLength())
        return;
    // With any chip's instruction register other than its file says, no load can be trusted.
    for (auto *chip : FPath)
        for (const auto &check : chip->FChecks)
            if (check.id == checkIRLength.id && !check.ok) return;
    std::int64_t expected = 0;
    const std::string given = trimmedCopy(joinedText(*device.FBSDLDevice, "BOUNDARY_LENGTH"));
    if (!given.empty() && given.size() < 10 && IsNumeric(given)) expected = StrToInt(given);
    // Every other chip in BYPASS by the all-ones opcode the standard gives it, whatever its file says:
    // a file with a wrong opcode then fails only its own chip's check, never the others'.
    moveTo(TAP_STATE_RESET);
    for (auto *other : FPath) other->FInstruction.clear();
    try {
        LoadInstruction(device, instruction);
    } catch (const StuckTdoError &) {
        throw;
    } catch (const EModelError &) {
        return;  // another chip's register length is unknown: the path cannot be built
    }
    if (expected <= 0) expected = device.DataRegisterLength();
    std::int64_t others = 0;
    for (auto *other : FPath)
        if (other != &device) others += other->DataRegisterLength();
    const std::int64_t path = measureDataPath(others + expected);
    const std::int64_t measured = path - others;
    device.FChecks.push_back(finding(checkBoundary, measured == expected, std::to_string(expected),
                                     measured < 1 ? std::string("?") : std::to_string(measured)));
}

// Zeros through the whole data path, then the marker: it leaves the chain as many clocks after it
// went in as the path is long. -1 when it does not come out within twice the expected length.
std::int64_t TScanChain::measureDataPath(std::int64_t expected) {
    moveTo(TAP_STATE_SHIFT_DR);
    const auto flush = static_cast<size_t>(expected + 64);
    const size_t window = flush + marker.size() + static_cast<size_t>(2 * expected + 64);
    std::vector<std::uint8_t> tdi(flush + window, 0);
    std::copy(marker.begin(), marker.end(), tdi.begin() + static_cast<std::ptrdiff_t>(flush));
    const std::vector<std::uint8_t> tdo = shiftSequence(tdi, {RequestStep::MeasureBoundaryRegisters});
    for (size_t t = flush; t + marker.size() <= tdo.size(); ++t)
        if (std::equal(marker.begin(), marker.end(), tdo.begin() + static_cast<std::ptrdiff_t>(t)))
            return static_cast<std::int64_t>(t - flush);
    // No marker, and one level throughout: TDO went stuck rather than the register being long.
    throwIfOneLevel(tdo, tdo.size());
    return -1;
}

}  // namespace vantrel
