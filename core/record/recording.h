// The recording of a continuous shift: every capture of every pin of the recorded devices, with the
// host's monotonic time of the capture, in a bounded ring.
//
// Memory: one bit per pin and capture (the captured level), packed 64 pins to a word, plus an 8-byte
// time per capture and one 64-pin change mask per 64 captures (for drawing by pixel column). A pin that
// is released (Z) or unknown costs nothing per capture: such states are kept as rare side records, one
// each time a pin enters or leaves them. 1,000,000 captures of a 1,000-pin chip take 16 words + 8 bytes
// = 136 bytes per capture plus 2 bytes of change masks, about 138 MB (MemoryBytes()).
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
    // Levels over captures [from, to] (from <= to, both kept).
    TLevelSpan Span(int signal, std::uint64_t from, std::uint64_t to) const;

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
    std::uint64_t *words(std::size_t slot);
    const std::uint64_t *words(std::size_t slot) const;
    bool bit(int signal, std::uint64_t seq) const;
    TLevel side(int signal, std::uint64_t seq) const;
    bool bitChanges(int signal, std::uint64_t from, std::uint64_t to) const;

    std::size_t FCapacity;
    std::size_t FWords = 0;  // 64-bit words per capture
    std::vector<const TJTAGDevice *> FDevices;
    std::vector<TRecordedSignal> FSignals;
    std::vector<Probe> FProbes;
    std::vector<int> FFirstSignal;                          // per device, and one past the last
    std::vector<std::unique_ptr<std::uint64_t[]>> FBlocks;  // level bits, allocated as they fill
    // Per group of 64 captures (seq / 64, in a ring one group longer than the captures): the pins
    // whose level differs from the capture before, for any capture of the group.
    std::vector<std::uint64_t> FMasks;
    std::size_t FGroups = 0;
    std::vector<std::int64_t> FTimes;
    std::vector<std::uint64_t> FPrevious;              // level bits of the last capture
    std::vector<TLevel> FSideNow;                      // Low where the level bit counts
    std::vector<std::deque<SideRecord>> FSideRecords;  // per signal, in capture order
    std::uint64_t FBegin = 0, FEnd = 0;
};

}  // namespace vantrel
