// SPDX-License-Identifier: GPL-3.0-or-later
// Value change dumps: the text written, and sigrok-cli reading every signal back with its transitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "record/recording.h"
#include "record/vcd_writer.h"
#include "record_fixture.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::captured;
using vantrel::test::recordChip;
using vantrel::test::TempDir;

namespace {

// Two chips; IN of U1 a clock, BI of U1 a counter bit, OUT of U2 released now and then, IN of U2 quiet.
// Captures 37 microseconds apart, a few of them within the same microsecond.
struct Fixture {
    Fixture() {
        rec.Start({a.get(), b.get()}, {"U1", "U2"});
        std::int64_t t = 5'000'000;
        for (int i = 0; i < count; ++i) {
            captured(*a, 2, i % 2);
            captured(*a, 1, (i / 4) % 2);
            captured(*b, 4, (i / 10) % 3 != 0);
            captured(*b, 3, i % 3 == 0);
            rec.CaptureAt(t);
            t += i % 50 == 7 ? 300 : 37'000;
        }
    }
    std::unique_ptr<TJTAGDevice> a = recordChip(), b = recordChip();
    TRecording rec{4096};
    static constexpr int count = 300;
};

std::string run(const std::string &command) {
    std::string output;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

}  // namespace

TEST(Vcd, NamesAreIdentifiers) {
    const std::pair<std::string, std::string> cases[] = {{"PB(3)", "PB_3"}, {"D[12]", "D_12"}, {"A.B-C", "A_B_C"},
                                                         {"()", "_"},       {"TCK", "TCK"},    {"PB(3)(1)", "PB_3_1"}};
    for (const auto &[in, out] : cases) EXPECT_EQ(vcdName(in), out) << in;
}

TEST(Vcd, HeaderInitialValuesAndChanges) {
    auto chip = recordChip();
    TRecording rec(16);
    rec.Start({chip.get()}, {"U3"});
    captured(*chip, 4, true);
    for (int i = 0; i < 4; ++i) {
        captured(*chip, 2, i == 2);
        captured(*chip, 4, i != 3);
        rec.CaptureAt(1'000'000 + i * 2500);
    }
    std::ostringstream out;
    writeVcd(out, rec, {0, 1, 3});  // OUT, IN, VCC
    const std::string text = out.str();
    EXPECT_NE(text.find("$timescale 1us $end\n$scope module U3 $end\n$var wire 1 ! OUT $end\n$var wire 1 \" IN $end\n"
                        "$var wire 1 # VCC $end\n$upscope $end\n$enddefinitions $end\n"),
              std::string::npos)
        << text;
    // OUT reads 0 (cell 3 never set) until released at 7.5 us; IN pulses at 5 us; VCC stays unknown.
    EXPECT_NE(text.find("#0\n$dumpvars\n0!\n0\"\nx#\n$end\n#5\n1\"\n#7\nz!\n0\"\n#8\n"), std::string::npos) << text;
}

TEST(Vcd, UnwritableFileLeavesTheRecording) {
    Fixture f;
    TempDir dir;
    EXPECT_THROW(saveVcd(dir.path() / "missing" / "x.vcd", f.rec), EFileWriteError);
    EXPECT_EQ(f.rec.Size(), static_cast<std::size_t>(Fixture::count));
    EXPECT_THROW(saveVcd(dir.path(), f.rec), EFileWriteError);  // a folder
}

#ifdef VANTREL_SIGROK_CLI
// sigrok-cli turns the dump into one row per microsecond; each signal's value changes must come at the
// microseconds the dump gives (z and x read as 0 there).
TEST(Vcd, SigrokReadsEverySignalBack) {
    Fixture f;
    TempDir dir;
    const auto file = dir.path() / "rec.vcd";
    saveVcd(file, f.rec);
    const std::string csv = run(std::string(VANTREL_SIGROK_CLI) + " -I vcd -i '" + file.string() +
                                "' -O csv:header=false:label=channel 2>&1");
    std::istringstream rows(csv);
    std::vector<std::string> table;
    for (std::string line; std::getline(rows, line);)
        if (!line.empty() && line[0] != ';' && line.rfind("META", 0) != 0) table.push_back(line);
    ASSERT_GT(table.size(), 2u) << csv;
    // The first row names the columns: one per signal, in the order written.
    std::vector<std::vector<int>> values(static_cast<size_t>(f.rec.SignalCount()));
    for (size_t r = 1; r < table.size(); ++r) {
        std::istringstream row(table[r]);
        std::string cell;
        for (size_t s = 0; std::getline(row, cell, ','); ++s) {
            ASSERT_LT(s, values.size()) << table[r];
            values[s].push_back(cell == "1");
        }
    }
    // The expected microsecond of each capture: as the writer stamps them, from the recording itself.
    std::vector<std::uint64_t> micros(Fixture::count);
    std::uint64_t last = 0;
    for (int seq = 1; seq < Fixture::count; ++seq) {
        bool changes = false;
        for (int s = 0; s < f.rec.SignalCount(); ++s) changes |= f.rec.Level(s, seq) != f.rec.Level(s, seq - 1);
        if (!changes) {
            micros[seq] = last;
            continue;
        }
        last = std::max<std::uint64_t>((f.rec.Time(seq) - f.rec.Time(0)) / 1000, last + 1);
        micros[seq] = last;
    }
    for (int s = 0; s < f.rec.SignalCount(); ++s) {
        ASSERT_GE(values[s].size(), last + 1) << s;
        std::vector<std::uint64_t> want, got;
        for (int seq = 1; seq < Fixture::count; ++seq) {
            const bool now = f.rec.Level(s, seq) == TLevel::High, before = f.rec.Level(s, seq - 1) == TLevel::High;
            if (now != before) want.push_back(micros[seq]);
        }
        for (size_t u = 1; u <= last; ++u)
            if (values[s][u] != values[s][u - 1]) got.push_back(u);
        EXPECT_EQ(got, want) << f.rec.Signal(s).chip << "." << f.rec.Signal(s).name;
        EXPECT_EQ(values[s][0], f.rec.Level(s, 0) == TLevel::High) << s;
    }
    EXPECT_NE(table[0].find("U1_IN"), std::string::npos) << table[0];
    EXPECT_NE(table[0].find("U2_OUT"), std::string::npos) << table[0];
}
#endif
