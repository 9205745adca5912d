// SPDX-License-Identifier: GPL-3.0-or-later
// The board file: what it takes, what it refuses (with the place named), and the names of nets
// that are known to be supplies.
#include "board/board_file.h"

#include <gtest/gtest.h>

#include "text/errors.h"

namespace {

using namespace vantrel;

TEST(BoardFile, ReadsPartsNetsAndHoldsAndWritesThemBack) {
    const BoardFile board = parseBoardFile(R"({
      "netlist": "board.net",
      "parts": [{"ref": "U1", "position": 0, "package": "LQFP64"},
                {"ref": "U2", "idcode": "0xX4BA0477", "bsdl": "lib/chip.bsd"}],
      "power_nets": ["VIO"], "no_drive": ["NRST"],
      "hold": [{"pin": "U2.B4", "level": 1}]})",
                                           "boards/main.json");
    ASSERT_EQ(board.parts.size(), 2u);
    EXPECT_EQ(board.parts[0].position, 0);
    EXPECT_EQ(board.parts[1].position, -1);
    EXPECT_EQ(board.resolved(board.parts[1].bsdl), std::filesystem::path("boards/lib/chip.bsd"));
    ASSERT_EQ(board.holds.size(), 1u);
    EXPECT_EQ(board.holds[0].ref, "U2");
    EXPECT_EQ(board.holds[0].pin, "B4");
    EXPECT_TRUE(board.holds[0].high);

    const BoardFile again = parseBoardFile(boardFileText(board), "boards/main.json");
    EXPECT_EQ(boardFileText(again), boardFileText(board));
    EXPECT_EQ(again.noDrive, std::vector<std::string>{"NRST"});
}

TEST(BoardFile, RefusesWhatItCannotUseAndSaysWhere) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"{\n\"parts\": [\n{\"ref\": \"U1\" \"position\": 0}]}", "main.json:3: not a board file (no valid JSON)"},
        {"[]", "a board file is a JSON object"},
        {R"({"parts": []})", "\"parts\" must be a list"},
        {R"({"parts": [{"position": 0}]})", "part 1: \"ref\" (the reference designator, such as U1) is missing"},
        {R"({"parts": [{"ref": "U1"}]})", "part 1 (U1): needs a \"position\""},
        {R"({"parts": [{"ref": "U1", "position": -1}]})", "part 1 (U1): \"position\" must be a whole number"},
        {R"({"parts": [{"ref": "U1", "idcode": "0x123"}]})", "\"idcode\" \"0x123\" must be 8 hexadecimal digits"},
        {R"({"parts": [{"ref": "U1", "position": 0}, {"ref": "u1", "position": 1}]})", "\"u1\" is named twice"},
        {R"({"parts": [{"ref": "U1", "position": 0}, {"ref": "U2", "position": 0}]})", "position 0 is taken by U1"},
        {R"({"parts": [{"ref": "U1", "position": 0}], "hold": [{"pin": "U1", "level": 1}]})", "must be REF.PIN"},
        {R"({"parts": [{"ref": "U1", "position": 0}], "hold": [{"pin": "U1.3", "level": 2}]})", "must be 0 or 1"},
        {R"({"parts": [{"ref": "U1", "position": 0}], "hold": [{"pin": "U9.3", "level": 0}]})", "part U9 is not among"},
        {R"({"parts": [{"ref": "U1", "position": 0}], "no_drive": "NRST"})", "no_drive: must be a list"},
        {R"({"parts": [{"ref": "U1", "position": 0}], "power": ["GND"]})", "unknown field \"power\""},
    };
    for (const auto &c : cases) {
        try {
            parseBoardFile(c.text, "main.json");
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const ESourceError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("main.json", 0), 0u) << e.what();
        }
    }
}

TEST(BoardFile, IdcodePatternsMatchDigitByDigit) {
    EXPECT_TRUE(idcodeMatches("", 0x12345678));
    EXPECT_TRUE(idcodeMatches("0x4BA00477", 0x4BA00477));
    EXPECT_TRUE(idcodeMatches("4ba00477", 0x4BA00477));
    EXPECT_TRUE(idcodeMatches("0xXBA00477", 0x3BA00477));
    EXPECT_FALSE(idcodeMatches("0xXBA00477", 0x3BA00577));
    EXPECT_FALSE(idcodeMatches("0x4BA00477", 0x5BA00477));
}

TEST(BoardFile, KnowsSupplyNetsByName) {
    for (const char *name : {"GND", "/power/GND", "AGND", "gnd_pwr", "VSS", "VCC", "VCCIO_1", "VDD3V3", "+3V3", "+5V",
                             "-12V", "3.3V", "1V8", "+5V_USB"})
        EXPECT_TRUE(isPowerNetName(name)) << name;
    for (const char *name : {"SDA", "LED0", "VREF_SENSE", "NRST", "V", "+", "PA5", "3V3A", "DVDD_EN_X"})
        EXPECT_FALSE(isPowerNetName(name)) << name;
}

}  // namespace
