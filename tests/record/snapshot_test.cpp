// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots: the file round trip, comparing, and files that do not fit.
#include "record/snapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "record_fixture.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::captured;
using vantrel::test::recordChip;
using vantrel::test::TempDir;

namespace {

struct Board {
    Board() {
        captured(*a, 4, true);
        captured(*a, 3, true);
        captured(*a, 2, false);
        captured(*b, 4, false);
    }
    TSnapshot take() const { return takeSnapshot({a.get(), nullptr, b.get()}, {0x1000A0B1, 0x2000A0B1, 0x0DDBA11}); }
    std::unique_ptr<TJTAGDevice> a = recordChip(), b = recordChip("EXTEST");
};

}  // namespace

TEST(Snapshot, RoundTripThroughTheFile) {
    Board board;
    const TSnapshot snap = board.take();
    ASSERT_EQ(snap.chips.size(), 3u);
    EXPECT_EQ(snap.chips[0].package, "PKG");
    ASSERT_EQ(snap.chips[0].pins.size(), 5u);
    EXPECT_EQ(snap.chips[0].pins[0].designator, "1");
    EXPECT_EQ(snap.chips[0].pins[0].level, TLevel::High);
    EXPECT_EQ(snap.chips[0].pins[1].level, TLevel::Low);
    EXPECT_EQ(snap.chips[0].pins[3].level, TLevel::Unknown);
    EXPECT_EQ(snap.chips[2].pins[0].level, TLevel::Z);
    EXPECT_TRUE(snap.chips[1].pins.empty());

    TempDir dir;
    saveSnapshot(dir.path() / "golden.json", snap);
    const TSnapshot back = loadSnapshot(dir.path() / "golden.json");
    EXPECT_EQ(snapshotJson(back), snapshotJson(snap));
    EXPECT_NE(snapshotJson(snap).find("\"idcode\":\"0x1000A0B1\""), std::string::npos);
    EXPECT_TRUE(compareSnapshot(back, board.take(), "golden.json").empty());
}

TEST(Snapshot, DifferencesAndDontCare) {
    Board board;
    TSnapshot saved = board.take();
    captured(*board.a, 2, true);   // IN of chip 0 now high
    captured(*board.a, 4, false);  // OUT of chip 0 now released
    board.b->FInstruction = "SAMPLE";
    auto diffs = compareSnapshot(saved, board.take(), "golden.json");
    std::vector<std::string> lines;
    for (const auto &d : diffs) lines.push_back(differenceText(d));
    EXPECT_EQ(lines, (std::vector<std::string>{"chip 0 (Chip) pin OUT [1]: saved 1, now z",
                                               "chip 0 (Chip) pin IN [2]: saved 0, now 1",
                                               "chip 2 (Chip): instruction EXTEST saved, SAMPLE now"}));
    saved.chips[0].pins[0].dontCare = true;
    saved.chips[2].instruction = "SAMPLE";
    diffs = compareSnapshot(parseSnapshot(snapshotJson(saved), "s"), board.take(), "golden.json");
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(diffs[0].port, "IN");
}

// Each case: a file that is wrong, and what the message must say; nothing is compared.
TEST(Snapshot, BadFilesSayWhatIsWrong) {
    Board board;
    const std::string good = snapshotJson(board.take());
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::pair<std::string, std::string> parseCases[] = {
        {"not json at all", "golden.json: line 1: not a snapshot (no valid JSON)"},
        {"{\"format\": \"other\"}", "not a snapshot"},
        {replaced("\"version\": 1", "\"version\": 7"), "snapshot version 7 is not supported"},
        {replaced("\"level\":\"1\"", "\"level\":\"high\""), "chip 0, pin 0 (OUT): level \"high\" must be 0, 1, z or x"},
        {replaced("\"idcode\":\"0x1000A0B1\"", "\"idcode\":12"), "chip 0: \"idcode\" must be a text"},
        {replaced("\"idcode\":\"0x1000A0B1\"", "\"idcode\":\"0xZZ\""), "idcode \"0xZZ\" is not a hexadecimal"},
        {replaced("\"port\":\"IN\"", "\"port\":\"OUT\""), "pin OUT is listed twice"},
        {replaced("\"pins\":[]", "\"pins\":{}"), "chip 1: \"pins\" must be a list"},
    };
    for (const auto &[text, message] : parseCases) {
        try {
            parseSnapshot(text, "golden.json");
            ADD_FAILURE() << "accepted: " << message;
        } catch (const ESnapshotError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    const std::pair<std::string, std::string> compareCases[] = {
        {replaced("\"idcode\":\"0x00DDBA11\"", "\"idcode\":\"0x00DDBA12\""),
         "chip 2 (Chip): IDCODE 0x00DDBA11, the snapshot has 0x00DDBA12 (another board?); nothing compared"},
        {replaced("\"port\":\"IN\"", "\"port\":\"NOPE\""), "chip 0 (Chip) has no pin NOPE in package \"PKG\""},
    };
    for (const auto &[text, message] : compareCases) {
        try {
            compareSnapshot(parseSnapshot(text, "golden.json"), board.take(), "golden.json");
            ADD_FAILURE() << "compared: " << message;
        } catch (const ESnapshotError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    TSnapshot fewer = board.take();
    fewer.chips.pop_back();
    EXPECT_THROW(compareSnapshot(fewer, board.take(), "g"), ESnapshotError);
}

// A snapshot of a large board whose pins the chip does not have: the message names the first of them
// and counts the rest, one short line whatever the snapshot's size.
TEST(Snapshot, UnknownPinsOfALargeSnapshotAreCounted) {
    Board board;
    const TSnapshot live = board.take();
    for (const std::size_t count : {std::size_t{3}, std::size_t{300000}}) {
        SCOPED_TRACE(count);
        TSnapshot saved = live;
        saved.chips[0].pins.clear();
        for (std::size_t i = 0; i < count; ++i)
            saved.chips[0].pins.push_back({"P" + std::to_string(i), "", TLevel::Low});
        try {
            compareBoard(saved, live, "large.json");
            ADD_FAILURE() << "compared";
        } catch (const ESnapshotError &e) {
            const std::string message = e.what();
            const std::string named = count == 3 ? "has no pin P0, P1, P2 in package"
                                                 : "has no pin P0, P1, P2, P3, P4, P5, P6, P7, P8, P9 and 299990 more "
                                                   "in package \"PKG\"; nothing compared";
            EXPECT_NE(message.find(named), std::string::npos) << message.substr(0, 300);
            EXPECT_LT(message.size(), 200u);
        }
    }
}

// Each case changes the saved or the live snapshot of the board; the comparison's lines, the chips
// compared by IDCODE alone first. A chip read on one side only never lists its pins as unknown, and a
// package only counts where both sides read the chip.
TEST(Snapshot, ChipsReadOnOneSideOrInAnotherPackage) {
    Board board;
    auto unread = [](TSnapshotChip &chip, const std::string &instruction, const std::string &package) {
        chip.instruction = instruction;
        chip.package = package;
        for (auto &pin : chip.pins) pin.level = TLevel::Unknown;
    };
    const struct {
        const char *name;
        std::function<void(TSnapshot &saved, TSnapshot &live)> change;
        std::vector<std::string> lines;
        std::size_t pinsCompared;
    } cases[] = {
        {"the same board", [](TSnapshot &, TSnapshot &) {}, {}, 10},
        {"saved in IDCODE, read now",
         [&](TSnapshot &saved, TSnapshot &) { unread(saved.chips[0], "IDCODE", "PKG"); },
         {"chip 0 (Chip): not read under a boundary instruction (saved IDCODE, now SAMPLE), compared by IDCODE only",
          "chip 0 (Chip): instruction IDCODE saved, SAMPLE now"},
         5},
        {"read in a package never shown now",
         [&](TSnapshot &, TSnapshot &live) { unread(live.chips[0], "BYPASS", "OTHER"); },
         {"chip 0 (Chip): not read under a boundary instruction (saved SAMPLE, now BYPASS), compared by IDCODE only",
          "chip 0 (Chip): instruction SAMPLE saved, BYPASS now"},
         5},
        {"unread on both sides",
         [&](TSnapshot &saved, TSnapshot &live) {
             unread(saved.chips[0], "IDCODE", "");
             unread(live.chips[0], "IDCODE", "PKG");
         },
         {"chip 0 (Chip): not read under a boundary instruction (saved IDCODE, now IDCODE), compared by IDCODE only"},
         5},
        {"read in another package",
         [](TSnapshot &saved, TSnapshot &) {
             saved.chips[0].package = "BGA";
             saved.chips[0].pins[0].port = "A1";  // a pin of that package only
         },
         {"chip 0 (Chip): package BGA saved, PKG now (pins not compared)"},
         5},
        {"an older file naming no package",
         [](TSnapshot &saved, TSnapshot &) { saved.chips[2].package.clear(); },
         {},
         10},
    };
    for (const auto &c : cases) {
        TSnapshot saved = board.take(), live = board.take();
        c.change(saved, live);
        const TSnapshotComparison result = compareBoard(saved, live, "golden.json");
        std::vector<std::string> lines;
        for (const auto &chip : result.idcodeOnly) lines.push_back(idcodeOnlyText(chip));
        for (const auto &d : result.differences) lines.push_back(differenceText(d));
        // Chip 1 has no description on either side.
        std::vector<std::string> expected = c.lines;
        const bool chip0Unread = !expected.empty() && expected[0].find("compared by IDCODE") != std::string::npos;
        expected.insert(expected.begin() + (chip0Unread ? 1 : 0), "chip 1: no pins described, compared by IDCODE only");
        EXPECT_EQ(lines, expected) << c.name;
        EXPECT_EQ(result.pinsCompared, c.pinsCompared) << c.name;
    }
}

// A chip shown in no package is saved with its default package's name; a file without instruction and
// package (older versions) reads as SAMPLE in the package read now.
TEST(Snapshot, PackageAndInstructionAlwaysNamed) {
    auto chip = recordChip();
    chip->FPins->FPinout.clear();
    chip->FDefaultPinout = " PKG ";
    EXPECT_EQ(takeSnapshot({chip.get()}, {0x1000A0B1}).chips[0].package, "PKG");

    const TSnapshot old = parseSnapshot(
        R"({"format": "vantrel-snapshot", "version": 1, "chips": [{"name": "Chip", "idcode": "0x1000A0B1", "pins": []}]})",
        "old.json");
    EXPECT_EQ(old.chips[0].instruction, "SAMPLE");
    EXPECT_EQ(old.chips[0].package, "");
}
