// SPDX-License-Identifier: GPL-3.0-or-later
// The capture ring: levels, Z and unknown, dropping the oldest captures, time, and column spans.
#include "record/recording.h"

#include <gtest/gtest.h>

#include <memory>

#include "record_fixture.h"

using namespace vantrel;
using vantrel::test::captured;
using vantrel::test::recordChip;

namespace {

constexpr int OUT = 0, IN = 1, BI = 2, VCC = 3, SEP = 4;  // pin order of the map
constexpr int kPins = 5;

}  // namespace

TEST(Recording, LevelsZAndUnknownPerCapture) {
    auto chip = recordChip();
    TRecording rec(16);
    rec.Start({chip.get()}, {"U7"});
    ASSERT_EQ(rec.SignalCount(), kPins);
    EXPECT_EQ(rec.Signal(IN).chip, "U7");
    EXPECT_EQ(rec.Signal(IN).name, "IN");
    EXPECT_EQ(rec.SignalOf(chip.get(), BI), BI);
    EXPECT_EQ(rec.SignalOf(chip.get(), kPins), -1);

    rec.CaptureAt(100);        // nothing read yet: every pin unknown
    captured(*chip, 4, true);  // enabled
    captured(*chip, 3, true);
    captured(*chip, 2, false);
    captured(*chip, 1, true);
    captured(*chip, 5, true);   // SEP's output cell
    captured(*chip, 6, false);  // what SEP's pad reads
    rec.CaptureAt(200);
    captured(*chip, 4, false);  // released: OUT reads nothing of its pad, BI still reads its pad
    captured(*chip, 2, true);
    captured(*chip, 6, true);
    rec.CaptureAt(300);
    chip->FInstruction = "BYPASS";  // the register was not shifted: its bits are old
    rec.CaptureAt(400);

    const struct {
        std::uint64_t seq;
        TLevel out, in, bi, sep;
    } rows[] = {{0, TLevel::Unknown, TLevel::Unknown, TLevel::Unknown, TLevel::Unknown},
                {1, TLevel::High, TLevel::Low, TLevel::High, TLevel::Low},
                {2, TLevel::Z, TLevel::High, TLevel::High, TLevel::High},  // SEP still reads its pad
                {3, TLevel::Unknown, TLevel::Unknown, TLevel::Unknown, TLevel::Unknown}};
    for (const auto &row : rows) {
        EXPECT_EQ(rec.Level(OUT, row.seq), row.out) << row.seq;
        EXPECT_EQ(rec.Level(IN, row.seq), row.in) << row.seq;
        EXPECT_EQ(rec.Level(BI, row.seq), row.bi) << row.seq;
        EXPECT_EQ(rec.Level(SEP, row.seq), row.sep) << row.seq;
        EXPECT_EQ(rec.Level(VCC, row.seq), TLevel::Unknown) << row.seq;
    }
    EXPECT_EQ(rec.Time(2), 300);
    EXPECT_EQ(rec.Size(), 4u);
}

TEST(Recording, RingDropsTheOldestAndKeepsSideStates) {
    auto chip = recordChip();
    TRecording rec(1);  // one block
    const std::size_t capacity = rec.Capacity();
    ASSERT_GE(capacity, 64u);
    rec.Start({chip.get()});
    captured(*chip, 4, false);  // OUT released from the start
    const std::uint64_t total = 3 * capacity + 5;
    for (std::uint64_t i = 0; i < total; ++i) {
        captured(*chip, 2, (i / 3) % 2 == 1);
        rec.CaptureAt(static_cast<std::int64_t>(i) * 10);
    }
    EXPECT_EQ(rec.End(), total);
    EXPECT_EQ(rec.Size(), capacity);
    EXPECT_EQ(rec.Dropped(), total - capacity);
    for (std::uint64_t seq = rec.Begin(); seq < rec.End(); ++seq) {
        ASSERT_EQ(rec.Level(IN, seq), (seq / 3) % 2 ? TLevel::High : TLevel::Low) << seq;
        ASSERT_EQ(rec.Level(OUT, seq), TLevel::Z) << seq;
        ASSERT_EQ(rec.Time(seq), static_cast<std::int64_t>(seq) * 10);
    }
    // Packed: at most one bit per pin and capture plus the time (and 1/64 of a word for the masks).
    EXPECT_LE(rec.MemoryBytes(), capacity * (8 + 8) + capacity / 64 * 8 + 1024);
}

TEST(Recording, TimesNeverRunBackwardsAndLookUp) {
    auto chip = recordChip();
    TRecording rec(16);
    rec.Start({chip.get()});
    for (const std::int64_t t : {1000, 2000, 1500, 4000}) rec.CaptureAt(t);
    EXPECT_EQ(rec.Time(2), 2000);
    EXPECT_EQ(rec.CaptureAtOrBefore(999), 0u);
    EXPECT_EQ(rec.CaptureAtOrBefore(2000), 2u);
    EXPECT_EQ(rec.CaptureAtOrBefore(3999), 2u);
    EXPECT_EQ(rec.CaptureAtOrBefore(1'000'000), 3u);
    rec.Capture();  // the host clock is far beyond these times
    EXPECT_GE(rec.Time(4), 4000);
}

// Spans agree with a walk through every capture, for ranges across and inside the 64-capture groups.
TEST(Recording, SpansMatchTheCaptures) {
    auto chip = recordChip();
    TRecording rec(1);
    rec.Start({chip.get()});
    const std::uint64_t total = rec.Capacity() + 300;  // the ring has wrapped
    std::unique_ptr<TChangeIndex> early;               // kept up to date while recording
    for (std::uint64_t i = 0; i < total; ++i) {
        if (i == 1500) early = std::make_unique<TChangeIndex>(rec, IN);
        if (i % 1000 == 999 && early) early->Update();
        captured(*chip, 2, i == 700 || (i >= 900 && i < 1000) || i % 257 == 0);  // pulses and a block
        captured(*chip, 4, !(i >= 2000 && i < 2100));                            // OUT released for a while
        captured(*chip, 3, true);
        rec.CaptureAt(static_cast<std::int64_t>(i));
    }
    auto walk = [&](int signal, std::uint64_t from, std::uint64_t to) {
        TLevelSpan span{rec.Level(signal, from), rec.Level(signal, to), false};
        for (std::uint64_t c = from + 1; c <= to; ++c) span.changes |= rec.Level(signal, c) != rec.Level(signal, c - 1);
        return span;
    };
    early->Update();
    TChangeIndex outIndex(rec, OUT), inIndex(rec, IN);
    const std::uint64_t b = rec.Begin();
    const std::pair<std::uint64_t, std::uint64_t> ranges[] = {{b, b},
                                                              {b, b + 1},
                                                              {b, rec.End() - 1},
                                                              {699, 701},
                                                              {700, 700},
                                                              {701, 899},
                                                              {640, 767},
                                                              {641, 766},
                                                              {1000, 1027},
                                                              {1999, 2000},
                                                              {2001, 2099},
                                                              {2099, 2100},
                                                              {b + 63, b + 64},
                                                              {rec.End() - 70, rec.End() - 1}};
    for (const auto &[from, to] : ranges) {
        if (from < b) continue;
        for (const int signal : {OUT, IN}) {
            const TLevelSpan want = walk(signal, from, to);
            for (const TChangeIndex *index :
                 std::vector<const TChangeIndex *>{nullptr, signal == OUT ? &outIndex : &inIndex, early.get()}) {
                if (index && index->Signal() != signal) continue;
                const TLevelSpan got = rec.Span(signal, from, to, index);
                EXPECT_EQ(got.first, want.first) << signal << ": " << from << ".." << to;
                EXPECT_EQ(got.last, want.last) << signal << ": " << from << ".." << to;
                EXPECT_EQ(got.changes, want.changes)
                    << signal << ": " << from << ".." << to << (index ? " indexed" : "");
            }
        }
    }
}

TEST(Recording, SeveralChipsAndChangesInOrder) {
    auto a = recordChip(), b = recordChip("EXTEST");
    TRecording rec(16);
    rec.Start({a.get(), b.get()}, {"U1", "U2"});
    ASSERT_EQ(rec.SignalCount(), 2 * kPins);
    EXPECT_EQ(rec.SignalOf(b.get(), IN), kPins + IN);
    EXPECT_EQ(rec.Signal(kPins + IN).chip, "U2");
    for (int i = 0; i < 6; ++i) {
        captured(*a, 2, i % 2);
        captured(*b, 2, i >= 3);
        rec.CaptureAt(i);
    }
    std::vector<std::string> seen;
    rec.ForEachChange({IN, kPins + IN}, [&](std::uint64_t seq, std::size_t index, TLevel level) {
        seen.push_back(std::to_string(seq) + ":" + std::to_string(index) + "=" + std::string(levelText(level)));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1:0=1", "2:0=0", "3:0=1", "3:1=1", "4:0=0", "5:0=1"}));
}
