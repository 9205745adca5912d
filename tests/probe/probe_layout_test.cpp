// SPDX-License-Identifier: GPL-3.0-or-later
// Layout files: the shipped ones, faults named by file and line, faulty files left out with a
// note while the others load, and the choice of a layout for a device.
#include <gtest/gtest.h>

#include <algorithm>

#include "probe/ftdi/probe_layout_set.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

// A good FT2232H layout to start from; tests replace or add lines.
const std::string goodText =
    "# a probe\n"
    "name = board\n"
    "description = A board  # shown\n"
    "vid = 0x0403\n"
    "pid = 0x6010\n"
    "chip = ft2232h\n"
    "channel = A\n"
    "low.value = 0x18\n"
    "low.direction = 0x1b\n"
    "high.value = 0x01\n"
    "high.direction = 0x03\n"
    "trst = high.0 active-low\n"
    "srst = high.1 active-high\n";

std::string replaced(const std::string &text, const std::string &from, const std::string &to) {
    std::string result = text;
    const auto at = result.find(from);
    if (at == std::string::npos) throw std::logic_error("no \"" + from + "\" in the test text");
    return result.replace(at, from.size(), to);
}

std::vector<std::string> names(const ProbeLayoutSet &set) {
    std::vector<std::string> result;
    for (const auto &layout : set.layouts()) result.push_back(layout.name);
    return result;
}

}  // namespace

TEST(ProbeLayout, ShippedLayoutsAllLoad) {
    const auto set = loadLayouts({std::filesystem::path(VANTREL_SOURCE_DATA_DIR) / "probes"});
    for (const auto &note : set.notes()) ADD_FAILURE() << note.text();
    auto got = names(set);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"bus-blaster", "digilent-jtag-hs2", "digilent-jtag-hs3", "generic-ft2232d",
                                             "generic-ft2232h", "generic-ft232h", "generic-ft4232h",
                                             "olimex-arm-usb-ocd-h", "olimex-arm-usb-tiny-h", "tigard"}));
    const ProbeLayout *tigard = set.find("tigard");
    ASSERT_NE(tigard, nullptr);
    EXPECT_EQ(tigard->channels, std::vector<int>{1});
    ASSERT_TRUE(tigard->trst.has_value());
    EXPECT_EQ(tigard->trst->line, (GpioLevel{{false, 4}, false}));
}

TEST(ProbeLayout, ReadsEveryKey) {
    const ProbeLayout layout = parseProbeLayout(
        "name = board\n"
        "description = A board  # shown\n"
        "vid = 0x0403\npid = 24592\nproduct = Dual RS232-HS\nauto = no\n"
        "chip = FT2232H\nchannel = A, b\n"
        "low.value = 0x28\nlow.direction = 0x3b\n"
        "high.value = 0x05\nhigh.direction = 0x0d\n"
        "trst = high.0 active-low\ntrst.enable = high.2 active-low\n"
        "srst = high.1 active-high open-drain\n"
        "enable = low.4 active-low, low.5 active-high\n"
        "led = high.3 active-high\n"
        "tck.max = 7.5 MHz\n",
        "x.probe");
    EXPECT_EQ(layout.description, "A board");
    EXPECT_EQ(layout.vid, 0x0403);
    EXPECT_EQ(layout.pid, 0x6010);
    EXPECT_EQ(layout.product, "Dual RS232-HS");
    EXPECT_FALSE(layout.autoSelect);
    EXPECT_FALSE(layout.generic);
    EXPECT_EQ(layout.chip, FtdiChip::FT2232H);
    EXPECT_EQ(layout.channels, (std::vector<int>{0, 1}));
    EXPECT_EQ(layout.high.direction, 0x0d);
    ASSERT_TRUE(layout.trst && layout.srst);
    EXPECT_EQ(layout.trst->enable, (GpioLevel{{true, 2}, false}));
    EXPECT_TRUE(layout.srst->openDrain);
    EXPECT_EQ(layout.enables, (std::vector<GpioLevel>{{{false, 4}, false}, {{false, 5}, true}}));
    EXPECT_EQ(layout.led, (GpioLevel{{true, 3}, true}));
    EXPECT_EQ(layout.maxTck, 7'500'000u);
}

// Each fault is named with the file and the line it is on (0: not on one line).
TEST(ProbeLayout, FaultsNameFileAndLine) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> edits;  // replace first by second
        std::string appended;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {{{"low.direction = 0x1b", "low.direction = 0x1f"}}, "", 9, "TDO"},
        {{{"low.direction = 0x1b", "low.direction = 0x19"}}, "", 9, "must be outputs"},
        {{{"trst = high.0", "trst = high.8"}}, "", 12, "bits are 0 to 7"},
        {{{"trst = high.0", "trst = low.2"}}, "", 12, "JTAG pin"},
        {{}, "led = high.1 active-high\n", 14, "taken by srst"},
        {{{"chip = ft2232h", "chip = ft4232h"}}, "", 10, "no high GPIO byte"},
        {{{"chip = ft2232h", "chip = ft2232d"}, {"high.direction = 0x03", "high.direction = 0x13"}},
         "",
         11,
         "outside the FT2232D's high GPIO byte"},
        {{{"channel = A", "channel = C"}}, "", 7, "channel C of the FT2232H has no MPSSE"},
        {{{"channel = A", "channel = A, a"}}, "", 7, "twice"},
        {{{"chip = ft2232h", "chip = ft232h"}, {"channel = A", "channel = B"}}, "", 7, "no MPSSE"},
        {{{"high.value = 0x01", "high.value = 0x00"}}, "", 12, "starts asserted"},
        {{{"name = board", "name board"}}, "", 2, "expected \"key = value\""},
        {{{"name = board", "name = my board"}}, "", 2, "only letters"},
        {{}, "colour = red\n", 14, "unknown key \"colour\""},
        {{}, "chip = ft232h\n", 14, "given again (first on line 6)"},
        {{{"pid = 0x6010\n", ""}}, "", 4, "vid and pid go together"},
        {{{"vid = 0x0403", "vid = 0x04G3"}}, "", 4, "not a number"},
        {{{"vid = 0x0403", "vid = 0x10000"}}, "", 4, "larger than 65535"},
        {{}, "tck.max = 40 MHz\n", 14, "at most 30000000 Hz"},
        {{}, "tck.max = fast\n", 14, "not a frequency"},
        {{{"description = A board  # shown\n", ""}}, "", 0, "\"description\" is missing"},
        {{}, "enable = low.4 active-low\n", 14, "is off in the GPIO value"},
        {{{"srst = high.1 active-high", "srst = high.1 active-high open-drain"}}, "", 13, "open-drain"},
        {{{"srst = high.1 active-high", "srst = high.1 active-high strong"}}, "", 13, "push-pull or open-drain"},
        {{}, "trst.enable = high.2 active-low\n", 14, "not an output in high.direction"},
        {{{"trst = high.0 active-low", "trst = high.0 low"}}, "", 12, "active-low or active-high"},
        {{}, "srst.enable = high.5 active-low\nled = high.5 active-high\n", 15, "taken by srst.enable"},
    };
    for (const auto &c : cases) {
        std::string text = goodText;
        for (const auto &[from, to] : c.edits) text = replaced(text, from, to);
        text += c.appended;
        SCOPED_TRACE(text);
        try {
            parseProbeLayout(text, "bad.probe");
            ADD_FAILURE() << "no error, expected: " << c.message;
        } catch (const ESourceError &e) {
            EXPECT_EQ(e.FFile, "bad.probe");
            EXPECT_EQ(e.FLine, c.line) << e.what();
            EXPECT_NE(e.FMessage.find(c.message), std::string::npos) << e.what();
        }
    }
}

// A faulty file, or one whose name is taken, is left out with a note naming it; the others load,
// from the program's folder and the user's alike.
TEST(ProbeLayoutSet, FaultyFilesAreLeftOutWithANote) {
    test::TempDir program, user;
    program.write("a-good.probe", goodText);
    const auto bad = program.write("b-bad.probe", replaced(goodText, "low.direction = 0x1b", "low.direction = 0x1f"));
    const auto clash = program.write("c-same-name.probe", goodText);
    program.write("d-other.probe", replaced(goodText, "name = board", "name = other"));
    program.write("notes.txt", "not a layout");
    user.write("mine.probe", replaced(goodText, "name = board", "name = mine"));
    const auto userClash = user.write("board.probe", goodText);

    const auto set = loadLayouts({program.path(), user.path(), program.path() / "missing"});
    EXPECT_EQ(names(set), (std::vector<std::string>{"board", "other", "mine"}));
    ASSERT_EQ(set.notes().size(), 3u);
    EXPECT_EQ(set.notes()[0].file, bad.string());
    EXPECT_EQ(set.notes()[0].line, 9);
    EXPECT_EQ(set.notes()[0].text().rfind(bad.string() + ":9: low.direction:", 0), 0u) << set.notes()[0].text();
    EXPECT_EQ(set.notes()[1].file, clash.string());
    EXPECT_EQ(set.notes()[1].line, 2);
    EXPECT_NE(set.notes()[1].message.find("\"board\" is taken by " + (program.path() / "a-good.probe").string()),
              std::string::npos);
    EXPECT_EQ(set.notes()[2].file, userClash.string());
}

// The product string decides between layouts that share IDs; a device no layout claims gets its
// chip's generic layout; a layout that is never chosen by itself is offered beside it.
TEST(ProbeLayoutSet, MatchByIdsProductAndChip) {
    const auto set = loadLayouts({std::filesystem::path(VANTREL_SOURCE_DATA_DIR) / "probes"});
    struct Case {
        std::uint16_t vid, pid;
        std::string product;
        std::optional<FtdiChip> chip;
        std::string layout;  // empty: none
        std::vector<std::string> alternatives;
    };
    const Case cases[] = {
        {0x0403, 0x6010, "Tigard V1.1", FtdiChip::FT2232H, "tigard", {}},
        {0x0403, 0x6010, "Dual RS232-HS", FtdiChip::FT2232H, "generic-ft2232h", {"bus-blaster"}},
        {0x0403, 0x6010, "Dual RS232", FtdiChip::FT2232D, "generic-ft2232d", {}},
        {0x0403, 0x6014, "Digilent Adept USB Device", FtdiChip::FT232H, "digilent-jtag-hs2", {}},
        {0x0403, 0x6014, "Digilent USB Device", FtdiChip::FT232H, "digilent-jtag-hs3", {}},
        {0x0403, 0x6014, "", FtdiChip::FT232H, "generic-ft232h", {}},
        {0x0403, 0x6011, "Quad RS232-HS", FtdiChip::FT4232H, "generic-ft4232h", {}},
        {0x15ba, 0x002b, "", FtdiChip::FT2232H, "olimex-arm-usb-ocd-h", {}},
        {0x15ba, 0x002a, "Olimex OpenOCD JTAG ARM-USB-TINY-H", FtdiChip::FT2232H, "olimex-arm-usb-tiny-h", {}},
        {0x15ba, 0x002b, "", FtdiChip::FT232H, "generic-ft232h", {}},  // IDs fit, the chip does not
        {0x0403, 0x6010, "Tigard V1.1", std::nullopt, "tigard", {}},   // chip unknown: the IDs decide
        {0x0403, 0x6001, "FT232R USB UART", std::nullopt, "", {}},     // no MPSSE
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product + " -> " + c.layout);
        const LayoutMatch match = set.match({c.vid, c.pid, c.product, c.chip});
        EXPECT_EQ(match.layout ? match.layout->name : std::string(), c.layout);
        std::vector<std::string> alternatives;
        for (const auto *layout : match.alternatives) alternatives.push_back(layout->name);
        EXPECT_EQ(alternatives, c.alternatives);
    }
}

TEST(ProbeLayoutSet, NamedProductWinsWhateverTheOrder) {
    const std::string plain = replaced(goodText, "name = board", "name = plain");
    const std::string named = replaced(goodText, "name = board", "name = named\nproduct = Board Two");
    for (const bool namedFirst : {false, true}) {
        ProbeLayoutSet set;
        set.addText(namedFirst ? named : plain, "1.probe");
        set.addText(namedFirst ? plain : named, "2.probe");
        EXPECT_EQ(set.match({0x0403, 0x6010, "Board Two", FtdiChip::FT2232H}).layout->name, "named");
        EXPECT_EQ(set.match({0x0403, 0x6010, "Board One", FtdiChip::FT2232H}).layout->name, "plain");
    }
}
