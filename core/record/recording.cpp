// SPDX-License-Identifier: GPL-3.0-or-later
// The capture ring: packing the captured levels, side records for released and unknown pins, and the
// range queries the waveform draws with.
#include "record/recording.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "model/jtag_device.h"
#include "model/jtag_pins.h"

namespace vantrel {

namespace {

constexpr std::size_t roundUp(std::size_t n, std::size_t step) {
    return (n + step - 1) / step * step;
}

}  // namespace

std::string_view levelText(TLevel level) {
    switch (level) {
        case TLevel::Low:
            return "0";
        case TLevel::High:
            return "1";
        case TLevel::Z:
            return "z";
        default:
            return "x";
    }
}

TRecording::TRecording(std::size_t capacity) : FCapacity(roundUp(std::max<std::size_t>(capacity, 1), kBlockCaptures)) {}

TRecording::~TRecording() = default;

void TRecording::Start(std::vector<const TJTAGDevice *> devices, std::vector<std::string> chipNames) {
    FDevices = std::move(devices);
    FSignals.clear();
    FProbes.clear();
    FFirstSignal.clear();
    for (std::size_t d = 0; d < FDevices.size(); ++d) {
        FFirstSignal.push_back(static_cast<int>(FSignals.size()));
        const TJTAGDevice *device = FDevices[d];
        const std::string chip = d < chipNames.size() ? chipNames[d] : std::to_string(d).insert(0, 1, 'U');
        if (!device || !device->FPins) continue;
        const TJTAGPins &pins = *device->FPins;
        // Register position of the first element carrying each cell number.
        std::unordered_map<std::int32_t, std::int64_t> positions;
        const auto &reg = pins.FBoundaryRegister;
        for (std::size_t i = reg.size(); i-- > 0;) positions[reg[i].CELLNUMBER] = static_cast<std::int64_t>(i);
        for (int p = 0; p < pins.Count(); ++p) {
            const TJTAGPin &pin = *pins.Get(p);
            FSignals.push_back({static_cast<int>(d), p, chip, pin.FName});
            Probe probe;
            // The level is read where the pin reads back; only an output without an input path
            // reads nothing of its pad once released.
            if (pin.CellCount() > 0) {
                probe.data = positions.at(pin.readBackCell().CELLNUMBER);
                if (pin.readsNothingWhenReleased()) {
                    probe.control = positions.at(pin.controlCellNumber());
                    probe.disableValue = pin.disabledControlValue();
                }
            }
            FProbes.push_back(probe);
        }
    }
    FFirstSignal.push_back(static_cast<int>(FSignals.size()));
    FRowBits = FSignals.size();
    FRowWords = (FRowBits + 63) / 64;
    Clear();
}

void TRecording::Clear() {
    FBlocks.clear();
    FTimes.clear();
    FRow.assign(FRowWords, 0);
    ++FGeneration;
    FSideNow.assign(FSignals.size(), TLevel::Low);
    FSideRecords.assign(FSignals.size(), {});
    FBegin = FEnd = 0;
}

int TRecording::SignalOf(const TJTAGDevice *device, int pin) const {
    for (std::size_t d = 0; d < FDevices.size(); ++d) {
        if (FDevices[d] != device) continue;
        const int s = FFirstSignal[d] + pin;
        return pin >= 0 && s < FFirstSignal[d + 1] ? s : -1;
    }
    return -1;
}

// Packs the row into the block: its bits follow the previous capture's without padding.
void TRecording::writeRow(std::size_t slot) {
    std::uint64_t *block = FBlocks[slot / kBlockCaptures].get();
    const std::size_t base = (slot % kBlockCaptures) * FRowBits;
    for (std::size_t w = 0; w < FRowWords; ++w) {
        const std::size_t bits = std::min<std::size_t>(64, FRowBits - 64 * w);
        const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        const std::uint64_t value = FRow[w] & mask;
        const std::size_t at = base + 64 * w, word = at / 64, shift = at % 64;
        block[word] = (block[word] & ~(mask << shift)) | (value << shift);
        if (shift && shift + bits > 64)
            block[word + 1] = (block[word + 1] & ~(mask >> (64 - shift))) | (value >> (64 - shift));
    }
}

bool TRecording::LevelBit(int signal, std::uint64_t seq) const {
    const std::size_t slot = slotOf(seq);
    const std::size_t at = (slot % kBlockCaptures) * FRowBits + static_cast<std::size_t>(signal);
    return (FBlocks[slot / kBlockCaptures][at / 64] >> (at % 64)) & 1u;
}

void TRecording::Capture() {
    CaptureAt(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
}

void TRecording::CaptureAt(std::int64_t nanoseconds) {
    const std::uint64_t seq = FEnd;
    const std::size_t slot = slotOf(seq);
    if (slot / kBlockCaptures >= FBlocks.size())
        FBlocks.push_back(std::make_unique<std::uint64_t[]>(std::max<std::size_t>(kBlockCaptures * FRowBits / 64, 1)));
    std::uint64_t *out = FRow.data();
    std::fill(FRow.begin(), FRow.end(), 0);

    for (std::size_t d = 0; d < FDevices.size(); ++d) {
        const TJTAGDevice *device = FDevices[d];
        const int first = FFirstSignal[d], last = FFirstSignal[d + 1];
        if (first == last) continue;
        const bool selected = device->SelectsBoundaryRegister();
        const TJTAGBoundaryRegister &reg = device->FPins->FBoundaryRegister;
        for (int s = first; s < last; ++s) {
            const Probe &probe = FProbes[static_cast<std::size_t>(s)];
            TLevel state = TLevel::Low;
            if (!selected || probe.data < 0 || !reg[static_cast<std::size_t>(probe.data)].READ) {
                state = TLevel::Unknown;
            } else {
                if (reg[static_cast<std::size_t>(probe.data)].INVALUE)
                    out[static_cast<std::size_t>(s) / 64] |= std::uint64_t{1} << (s % 64);
                if (probe.control >= 0 && reg[static_cast<std::size_t>(probe.control)].INVALUE == probe.disableValue)
                    state = TLevel::Z;
            }
            TLevel &now = FSideNow[static_cast<std::size_t>(s)];
            if (state == now) continue;
            now = state;
            auto &records = FSideRecords[static_cast<std::size_t>(s)];
            // Records before the oldest capture matter only through the last of them.
            while (records.size() > 1 && records[1].seq <= FBegin) records.pop_front();
            records.push_back({seq, state});
        }
    }

    if (FRowBits) writeRow(slot);

    if (FTimes.size() < FCapacity) {
        // Grow in steps that never pass the capacity, so a full ring holds no spare room.
        if (FTimes.size() == FTimes.capacity())
            FTimes.reserve(std::min(FCapacity, std::max<std::size_t>(2 * FTimes.capacity(), kBlockCaptures)));
        FTimes.push_back(0);
    }
    if (seq > FBegin) nanoseconds = std::max(nanoseconds, FTimes[slotOf(seq - 1)]);
    FTimes[slot] = nanoseconds;
    ++FEnd;
    if (FEnd - FBegin > FCapacity) ++FBegin;
}

TLevel TRecording::side(int signal, std::uint64_t seq) const {
    const auto &records = FSideRecords[static_cast<std::size_t>(signal)];
    if (records.empty()) return TLevel::Low;
    auto it = std::upper_bound(records.begin(), records.end(), seq,
                               [](std::uint64_t value, const SideRecord &r) { return value < r.seq; });
    return it == records.begin() ? TLevel::Low : std::prev(it)->state;
}

TLevel TRecording::Level(int signal, std::uint64_t seq) const {
    const TLevel state = side(signal, seq);
    if (state != TLevel::Low) return state;
    return LevelBit(signal, seq) ? TLevel::High : TLevel::Low;
}

std::uint64_t TRecording::CaptureAtOrBefore(std::int64_t nanoseconds) const {
    std::uint64_t lo = FBegin, hi = FEnd;  // the answer is the last seq in [lo, hi) with time <= ns
    if (lo == hi || Time(lo) > nanoseconds) return FBegin;
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (Time(mid) <= nanoseconds)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

std::uint64_t TRecording::NextBitChange(int signal, std::uint64_t after, std::uint64_t limit,
                                        const TChangeIndex *index) const {
    const auto s = static_cast<std::size_t>(signal);
    for (std::uint64_t c = after + 1; c <= limit;) {
        const std::uint64_t group = c / 64;
        if (index && c % 4096 == 0 && c + 4095 <= limit && index->QuietWord(group)) {
            c += 4096;
            continue;
        }
        const std::uint64_t groupLast = std::min(limit, group * 64 + 63);
        if (!index || index->GroupChanges(group)) {
            // Captures in turn, the slot stepped along instead of divided out for each.
            std::size_t slot = slotOf(c - 1);
            bool previous = LevelBit(signal, c - 1);
            for (std::uint64_t x = c; x <= groupLast; ++x) {
                if (++slot == FCapacity) slot = 0;
                const std::size_t at = (slot % kBlockCaptures) * FRowBits + s;
                const bool now = (FBlocks[slot / kBlockCaptures][at / 64] >> (at % 64)) & 1u;
                if (now != previous) return x;
                previous = now;
            }
        }
        c = groupLast + 1;
    }
    return limit + 1;
}

bool TRecording::SideChanges(int signal, std::uint64_t from, std::uint64_t to) const {
    const auto &records = FSideRecords[static_cast<std::size_t>(signal)];
    if (records.empty()) return false;
    auto it = std::upper_bound(records.begin(), records.end(), from,
                               [](std::uint64_t value, const SideRecord &r) { return value < r.seq; });
    return it != records.end() && it->seq <= to;
}

TLevelSpan TRecording::Span(int signal, std::uint64_t from, std::uint64_t to, const TChangeIndex *index) const {
    TLevelSpan span{Level(signal, from), Level(signal, to), false};
    if (to <= from) return span;
    // Entering or leaving Z or unknown is a change; within a steady Z or unknown the bits do not count.
    if (SideChanges(signal, from, to))
        span.changes = true;
    else if (span.first == TLevel::Low || span.first == TLevel::High)
        span.changes = NextBitChange(signal, from, to, index) <= to;
    return span;
}

void TRecording::ForEachChange(const std::vector<int> &signals,
                               const std::function<void(std::uint64_t, std::size_t, TLevel)> &visit) const {
    if (Empty()) return;
    struct Cursor {
        std::size_t bit;
        const std::deque<SideRecord> *records;
        std::size_t next;  // the first record after the capture last looked at
        TLevel side;
        TLevel last;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(signals.size());
    for (const int signal : signals) {
        const auto s = static_cast<std::size_t>(signal);
        const auto &records = FSideRecords[s];
        const auto after = std::upper_bound(records.begin(), records.end(), FBegin,
                                            [](std::uint64_t value, const SideRecord &r) { return value < r.seq; });
        const TLevel side = after == records.begin() ? TLevel::Low : std::prev(after)->state;
        cursors.push_back(
            {s, &records, static_cast<std::size_t>(after - records.begin()), side, Level(signal, FBegin)});
    }
    for (std::uint64_t seq = FBegin + 1; seq < FEnd; ++seq) {
        const std::size_t slot = slotOf(seq);
        const std::uint64_t *bits = FBlocks[slot / kBlockCaptures].get();
        const std::size_t base = (slot % kBlockCaptures) * FRowBits;
        for (std::size_t i = 0; i < cursors.size(); ++i) {
            Cursor &c = cursors[i];
            while (c.next < c.records->size() && (*c.records)[c.next].seq <= seq) c.side = (*c.records)[c.next++].state;
            const std::size_t at = base + c.bit;
            const TLevel level =
                c.side != TLevel::Low ? c.side : (((bits[at / 64] >> (at % 64)) & 1u) ? TLevel::High : TLevel::Low);
            if (level == c.last) continue;
            c.last = level;
            visit(seq, i, level);
        }
    }
}

std::size_t TRecording::MemoryBytes() const {
    std::size_t bytes =
        FBlocks.size() * std::max<std::size_t>(kBlockCaptures * FRowBits / 64, 1) * sizeof(std::uint64_t);
    bytes += FTimes.capacity() * sizeof(std::int64_t);
    for (const auto &records : FSideRecords) bytes += records.size() * sizeof(SideRecord);
    return bytes;
}

TChangeIndex::TChangeIndex(const TRecording &recording, int signal)
    : FRecording(&recording), FSignal(signal), FGroups(recording.Capacity() / 64 + 1), FBits((FGroups + 63) / 64) {
    Update();
}

void TChangeIndex::Update() {
    const TRecording &rec = *FRecording;
    if (FGeneration != rec.Generation() || FDone < rec.Begin() + 1) {
        // Another recording, or captures dropped before this index saw them: start over.
        std::fill(FBits.begin(), FBits.end(), 0);
        FGeneration = rec.Generation();
        FDone = rec.Begin() + 1;
    }
    if (rec.Empty()) return;
    bool previous = rec.LevelBit(FSignal, FDone - 1);
    for (std::uint64_t seq = FDone; seq < rec.End(); ++seq) {
        const auto g = static_cast<std::size_t>((seq / 64) % FGroups);
        const std::uint64_t one = std::uint64_t{1} << (g % 64);
        if (seq % 64 == 0) FBits[g / 64] &= ~one;  // the group's place in the ring is used again
        const bool now = rec.LevelBit(FSignal, seq);
        if (now != previous) FBits[g / 64] |= one;
        previous = now;
    }
    FDone = std::max(FDone, rec.End());
}

}  // namespace vantrel
