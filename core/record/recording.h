// SPDX-License-Identifier: GPL-3.0-or-later
// The recording of a continuous shift: every capture of every pin of the recorded devices, with the
// host's monotonic time of the capture, in a bounded ring.
//
// Memory: one bit per pin and capture (the captured level), the captures' bits packed one after the
// other without padding, plus an 8-byte time per capture. A pin that is released (Z) or unknown costs
// nothing per capture: such states are kept as rare side records, one each time a pin enters or leaves
// them. 1,000,000 captures of a 1,000-pin chip take 125 + 8 bytes per capture, 133 MB (MemoryBytes()).
// What drawing by pixel column needs besides (which 64-capture groups hold a change) is kept per drawn
// signal in a TChangeIndex, 2 KB per signal for 1,000,000 captures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TJTAGDevice;
class TChangeIndex;

// A recorded level. Low and High are the captured level of a pin that reads its pad (or drives it);
// Z a tri-state output whose captured enable says released; Unknown a pin without a boundary cell, or
// one captured while its device's instruction did not select the boundary register.
enum class TLevel : std::uint8_t { Low = 0, High = 1, Z = 2, Unknown = 3 };

// "0", "1", "z" or "x", as value change dumps and snapshots write them.
std::string_view levelText(TLevel level);

// One recorded signal: a pin of a recorded device.
struct TRecordedSignal {
    int device = 0;  // index in the list given to Start
    int pin = 0;     // index in the device's pins
    std::string chip;
    std::string name;
};

// Levels of one signal over a range of captures, for one pixel column.
struct TLevelSpan {
    TLevel first = TLevel::Unknown;  // at the first capture of the range
    TLevel last = TLevel::Unknown;   // at the last capture of the range
    bool changes = false;            // any change between first and last (a pulse counts)
};

class TRecording {
public:
    static constexpr std::size_t kDefaultCapacity = 1'000'000;

    // The ring keeps the latest `capacity` captures (rounded up to whole blocks; at least one block).
    explicit TRecording(std::size_t capacity = kDefaultCapacity);
    ~TRecording();
    TRecording(const TRecording &) = delete;
    TRecording &operator=(const TRecording &) = delete;

    // Starts a new, empty recording of every pin of each device, in the pin map the device shows now.
    // `chipNames` names each device in signal lists and files (same order; missing names become
    // "U<index>"). Devices are not owned: they must outlive the recording or a later Start, and their
    // pin map must not change while recording (start again after choosing another one).
    void Start(std::vector<const TJTAGDevice *> devices, std::vector<std::string> chipNames = {});
    // Forgets every capture, keeps the recorded devices.
    void Clear();

    // Takes the levels the devices captured in their last shift, stamped with the host's monotonic
    // clock, or with `nanoseconds` (never before the previous capture's time: then that time).
    void Capture();
    void CaptureAt(std::int64_t nanoseconds);

    // Captures are numbered from 0 in the order taken; the ring holds [Begin(), End()).
    std::uint64_t Begin() const { return FBegin; }
    std::uint64_t End() const { return FEnd; }
    std::size_t Size() const { return static_cast<std::size_t>(FEnd - FBegin); }
    std::size_t Capacity() const { return FCapacity; }
    // Captures that were dropped to make room (the oldest ones).
    std::uint64_t Dropped() const { return FBegin; }
    bool Empty() const { return FEnd == FBegin; }

    const std::vector<const TJTAGDevice *> &Devices() const { return FDevices; }
    int SignalCount() const { return static_cast<int>(FSignals.size()); }
    const TRecordedSignal &Signal(int s) const { return FSignals[static_cast<std::size_t>(s)]; }
    // The signal of a device's pin, -1 when not recorded.
    int SignalOf(const TJTAGDevice *device, int pin) const;

    // Monotonic time of capture seq in nanoseconds; seq must lie in [Begin(), End()).
    std::int64_t Time(std::uint64_t seq) const { return FTimes[slotOf(seq)]; }
    TLevel Level(int signal, std::uint64_t seq) const;
    // The latest capture taken at or before `nanoseconds`, Begin() when none is.
    std::uint64_t CaptureAtOrBefore(std::int64_t nanoseconds) const;
    // Levels over captures [from, to] (from <= to, both kept). With the signal's change index (brought
    // up to date) quiet stretches are skipped 64 captures at a time; without, every capture is read.
    TLevelSpan Span(int signal, std::uint64_t from, std::uint64_t to, const TChangeIndex *index = nullptr) const;
    // The first capture c in (after, limit] whose level bit differs from capture c - 1, limit + 1 when
    // none does. With the signal's change index it skips quiet stretches 64 captures (and 4,096
    // captures) at a time: a trace drawn column by column walks from change to change.
    std::uint64_t NextBitChange(int signal, std::uint64_t after, std::uint64_t limit,
                                const TChangeIndex *index = nullptr) const;
    // Any side record (entering or leaving Z or unknown) in (from, to].
    bool SideChanges(int signal, std::uint64_t from, std::uint64_t to) const;
    // Counts every Start and Clear: an index made before belongs to another recording.
    std::uint64_t Generation() const { return FGeneration; }
    // The level bit of a capture (Low or High also where the side state is Z or unknown).
    bool LevelBit(int signal, std::uint64_t seq) const;

    // For every kept capture after the oldest, in order, and every signals[i] whose level differs from
    // the capture before: visit(seq, i, level). Much faster than asking Level() for each capture.
    void ForEachChange(const std::vector<int> &signals,
                       const std::function<void(std::uint64_t seq, std::size_t index, TLevel level)> &visit) const;

    // Bytes the ring holds now (blocks allocated, times, masks and side records).
    std::size_t MemoryBytes() const;

private:
    static constexpr std::size_t kBlockCaptures = 4096;  // a multiple of 64
    struct Probe {
        std::int64_t data = -1;     // register position of the data cell, -1 none
        std::int64_t control = -1;  // of the control cell where the pin can be released
        bool disableValue = false;  // the control value that releases it
    };
    struct SideRecord {
        std::uint64_t seq;
        TLevel state;  // Z, Unknown, or Low for "the level bit counts again"
    };

    std::size_t slotOf(std::uint64_t seq) const { return static_cast<std::size_t>(seq % FCapacity); }
    void writeRow(std::size_t slot);
    TLevel side(int signal, std::uint64_t seq) const;

    std::size_t FCapacity;
    std::size_t FRowBits = 0;   // bits per capture: one per signal
    std::size_t FRowWords = 0;  // 64-bit words of a capture's row before packing
    std::vector<const TJTAGDevice *> FDevices;
    std::vector<TRecordedSignal> FSignals;
    std::vector<Probe> FProbes;
    std::vector<int> FFirstSignal;  // per device, and one past the last
    // Level bits, allocated as they fill: capture slot k of a block at bit k * FRowBits.
    std::vector<std::unique_ptr<std::uint64_t[]>> FBlocks;
    std::vector<std::int64_t> FTimes;
    std::vector<std::uint64_t> FRow;                   // the capture being taken, one word per 64 signals
    std::vector<TLevel> FSideNow;                      // Low where the level bit counts
    std::vector<std::deque<SideRecord>> FSideRecords;  // per signal, in capture order
    std::uint64_t FBegin = 0, FEnd = 0;
    std::uint64_t FGeneration = 0;
};

// Which groups of 64 captures (by seq / 64) hold a change of one signal's level bit, for the captures
// the index has seen. Update() takes in what the recording captured since, and starts over after the
// recording was cleared or started again.
class TChangeIndex {
public:
    TChangeIndex(const TRecording &recording, int signal);
    void Update();
    int Signal() const { return FSignal; }
    // True when some capture c of the group, after Begin(), differs from capture c - 1.
    bool GroupChanges(std::uint64_t group) const {
        const auto g = static_cast<std::size_t>(group % FGroups);
        return (FBits[g / 64] >> (g % 64)) & 1u;
    }
    std::size_t MemoryBytes() const { return FBits.size() * sizeof(std::uint64_t); }
    // The 64 groups from `group` on (a multiple of 64) hold no change.
    bool QuietWord(std::uint64_t group) const {
        const auto g = static_cast<std::size_t>(group % FGroups);
        return g % 64 == 0 && g + 64 <= FGroups && FBits[g / 64] == 0;
    }

private:
    const TRecording *FRecording;
    int FSignal;
    std::size_t FGroups;
    std::vector<std::uint64_t> FBits;
    std::uint64_t FDone = 0;  // captures before this one are taken in
    std::uint64_t FGeneration = ~std::uint64_t{0};
};

}  // namespace vantrel
