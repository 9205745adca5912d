// SPDX-License-Identifier: GPL-3.0-or-later
// SVF files played on the simulated Vantrel adapter: IDCODEs and instructions through header and
// trailer, scans that go on shifting from a Pause state, the first TDO mismatch stopping the play
// at its line, and a file that cannot be played sending nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "chain/interface_backend.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "svf/svf_file.h"
#include "svf/svf_playback.h"
#include "text/errors.h"
#include "xsvf_bytes.h"

using namespace vantrel;
using vantrel::test::XsvfBytes;
namespace fs = std::filesystem;

namespace {

// c0 sits nearest TDO: its bits are clocked first and come out first.
const char *const twoChips =
    "adapter\n"
    "chip c0 irlen=4 idcode=0x1234A0C3\n"
    "chip c1 irlen=5 idcode=0x0ABCD0E1\n";

class SvfOnAdapter : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        loadScenario(twoChips);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) / (std::string("vantrel_svf_") + info->name());
        fs::create_directories(dir);
        backend = std::make_unique<JtagInterfaceBackend>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()));
        backend->open();
        queue = std::make_unique<ScanQueue>(*backend);
    }
    void TearDown() override {
        queue.reset();
        if (backend) backend->close();
        backend.reset();
        fs::remove_all(dir);
        SimTest::TearDown();
    }
    fs::path write(const std::string &text) const {
        std::ofstream(dir / "t.svf", std::ios::binary) << text;
        return dir / "t.svf";
    }
    SvfSummary play(const std::string &text) {
        SvfPlayOptions options;
        options.wait = false;
        return playSvfFile(write(text), *queue, options);
    }

    fs::path dir;
    std::unique_ptr<JtagInterfaceBackend> backend;
    std::unique_ptr<ScanQueue> queue;
};

TEST_F(SvfOnAdapter, ScansReachEachChipThroughHeaderAndTrailer) {
    const SvfSummary s = play(
        "TRST OFF;\nSTATE RESET;\n"
        "SDR 64 TDI (0) TDO (0ABCD0E11234A0C3);\n"                  // both IDCODEs after reset
        "SDR 64 TDI (0) TDO (FFFFFFFF1234A0C3) MASK (FFFFFFFF);\n"  // c1's bits not compared
        "SIR 9 TDI (02F) TDO (011) MASK (1FF);\n"                   // c0 BYPASS, c1 IDCODE
        "SDR 33 TDI (0) TDO (1579A1C2);\n"                          // c0's bypass bit, then c1
        "HIR 4 TDI (F);\nSIR 5 TDI (02);\nHDR 1 TDI (0);\n"
        "SDR 32 TDI (0) TDO (0ABCD0E1);\n"
        "HIR 0;\nHDR 0;\nTIR 5 TDI (1F);\nTDR 1 TDI (0);\n"
        "SIR 4 TDI (2);\n"
        "ENDDR DRPAUSE;\n"
        // From Pause-DR the next scan goes on shifting without a capture: out come the bits shifted in.
        "SDR 32 TDI (FFFFFFFF) TDO (1234A0C3);\nSDR 32 TDI (0) TDO (FFFFFFFF);\n"
        "RUNTEST IDLE 1E-3 SEC;\n");
    EXPECT_TRUE(s.passed) << svfMismatchText("t.svf", s.mismatch);
    EXPECT_EQ(s.scans, 9);
    EXPECT_STREQ(vsim_chip_instruction_name("c0"), "IDCODE");
    EXPECT_STREQ(vsim_chip_instruction_name("c1"), "BYPASS");
    EXPECT_EQ(vsim_tap_state(0), TAP_STATE_IDLE);
}

TEST_F(SvfOnAdapter, AMismatchStopsThePlayAtItsLine) {
    const SvfSummary s = play(
        "STATE RESET;\n"
        "SDR 64 TDI (0) TDO (0ABCD0E11234A0C3);\n"
        "! c1's IDCODE read as another chip's\n"
        "SDR 64 TDI (0) TDO (0ABCD0E01234A0C3) MASK (FFFFFFFEFFFFFFFF);\n"
        "SDR 64 TDI (0) TDO (0ABCD0E31234A0C3);\n"
        "SIR 9 TDI (1FF);\n");
    ASSERT_FALSE(s.passed);
    EXPECT_EQ(s.mismatch.line, 5);
    EXPECT_EQ(s.mismatch.firstBit, 33);
    EXPECT_EQ(s.mismatch.expected, "0x0ABCD0E31234A0C3");
    EXPECT_EQ(s.mismatch.read, "0x0ABCD0E11234A0C3");
    // The mask of line 4 still holds: the length stayed.
    EXPECT_EQ(s.mismatch.mask, "0xFFFFFFFEFFFFFFFF");
    EXPECT_EQ(svfMismatchText("t.svf", s.mismatch),
              "t.svf:5: TDO mismatch in SDR (64 bits): expected 0x0ABCD0E31234A0C3, read 0x0ABCD0E11234A0C3, "
              "mask 0xFFFFFFFEFFFFFFFF (first difference at bit 33)");
    // The SIR after it was not played.
    EXPECT_STREQ(vsim_chip_instruction_name("c0"), "IDCODE");
}

// The whole file is checked before the first request: a fault anywhere sends nothing.
TEST_F(SvfOnAdapter, AFileThatCannotBePlayedSendsNothing) {
    struct Case {
        const char *text;
        int line;
        const char *says;
    };
    const Case cases[] = {
        {"STATE RESET;\nSIR 9 TDI (1FF);\nSDR 2 TDI (0);\nSDR 2 TDI (7);\n", 4, "more bits than the length 2"},
        {"STATE RESET;\nSIR 9 TDI (1FF);\nRUNTEST 100 TCK;\n", 3, "cannot be clocked by this probe"},
        {"TRST ON;\nSTATE RESET;\n", 1, "no nTRST line"},
        {"STATE RESET;\nSTATE RESET RESET IDLE;\n", 2, "stays in RESET for a clock"},
    };
    for (const Case &c : cases) {
        vsim_log_clear();
        try {
            play(c.text);
            ADD_FAILURE() << "played: " << c.text;
        } catch (const ESourceError &e) {
            EXPECT_EQ(e.FLine, c.line) << e.what();
            EXPECT_NE(e.FMessage.find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(vsim_log_count(), 0) << c.text;
    }
}

// The XSVF commands that need no free clocks, on the adapter; XSDR compares with the last
// XSDRTDO's value. A mismatch names its command's byte offset.
TEST_F(SvfOnAdapter, XsvfPlaysAndNamesTheByteOfAMismatch) {
    XsvfBytes x;
    x.u8(0x16).data({'h', 'i', 0});                                     // XCOMMENT
    x.u8(0x07).u8(0);                                                   // XREPEAT
    x.u8(0x12).u8(0).u8(0x12).u8(1);                                    // XSTATE reset, idle
    x.u8(0x13).u8(0).u8(0x14).u8(0);                                    // XENDIR, XENDDR
    x.u8(0x08).u32(64);                                                 // XSDRSIZE
    x.u8(0x01).data({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF});  // XTDOMASK
    x.u8(0x09).data({0, 0, 0, 0, 0, 0, 0, 0}).data({0x0A, 0xBC, 0xD0, 0xE0, 0x12, 0x34, 0xA0, 0xC3});
    x.u8(0x03).data({0, 0, 0, 0, 0, 0, 0, 0});  // XSDR
    x.u8(0x04).u32(1000);                       // XRUNTEST
    x.u8(0x02).u8(9).data({0x00, 0x2F});        // XSIR: c0 BYPASS, c1 IDCODE
    x.u8(0x15).u16(9).data({0x00, 0x2F});       // XSIR2
    x.u8(0x17).u8(1).u8(1).u32(100);            // XWAIT
    x.u8(0x08).u32(33).u8(0x01).data({0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    x.u8(0x09).data({0, 0, 0, 0, 0}).data({0x00, 0x15, 0x79, 0xA1, 0xC2});
    const std::size_t wrong = x.offset();
    x.u8(0x09).data({0, 0, 0, 0, 0}).data({0x00, 0x15, 0x79, 0xA1, 0xC3});
    x.u8(0x02).u8(9).data({0x01, 0xFF});
    x.u8(0x00);
    std::ofstream(dir / "t.xsvf", std::ios::binary) << x.bytes;
    SvfPlayOptions options;
    options.wait = false;
    const SvfSummary s = playXsvfFile(dir / "t.xsvf", *queue, options);
    ASSERT_FALSE(s.passed);
    EXPECT_EQ(s.mismatch.byte, static_cast<std::int64_t>(wrong));
    EXPECT_EQ(svfMismatchText("t.xsvf", s.mismatch),
              "t.xsvf: byte " + std::to_string(wrong) +
                  ": TDO mismatch in XSDRTDO (33 bits): expected 0x01579A1C3, read 0x01579A1C2, mask 0x1FFFFFFFF "
                  "(first difference at bit 0)");
    // Everything before it was played, nothing after it.
    EXPECT_STREQ(vsim_chip_instruction_name("c0"), "BYPASS");
    EXPECT_STREQ(vsim_chip_instruction_name("c1"), "IDCODE");
}

TEST_F(SvfOnAdapter, BadXsvfIsOneErrorAtItsByte) {
    struct Case {
        std::string bytes;
        const char *says;
    };
    const Case cases[] = {
        {XsvfBytes().u8(0x08).u32(8).u8(0x03).u8(0x00).bytes, "byte 7: the file ends without XCOMPLETE"},
        {XsvfBytes().u8(0x08).u32(16).u8(0x03).u8(0x00).bytes, "byte 5: the file ends inside XSDR"},
        {XsvfBytes().u8(0x03).u8(0).u8(0).bytes, "byte 0: XSDR before any XSDRSIZE"},
        {XsvfBytes().u8(0x02).u8(5).u8(0x3F).u8(0).bytes, "byte 0: XSIR: TDI has bits beyond its length 5"},
        {XsvfBytes().u8(0x12).u8(16).u8(0).bytes, "byte 0: XSTATE: 16 is not a TAP state"},
        {XsvfBytes().u8(0x13).u8(2).u8(0).bytes, "byte 0: XENDIR: 2 is neither 0"},
        {XsvfBytes().u8(0x08).u32(0x10000000).u8(0).bytes, "XSDRSIZE: 268435456 bits is longer than"},
        {XsvfBytes().u8(0x16).data({'x', 0}).u8(0x42).bytes, "byte 3: 0x42 is not an XSVF command"},
        {"STATE RESET;\n", "byte 0: 0x53 is not an XSVF command (is this an XSVF file?)"},
    };
    for (const Case &c : cases) {
        std::ofstream(dir / "t.xsvf", std::ios::binary) << c.bytes;
        vsim_log_clear();
        try {
            playXsvfFile(dir / "t.xsvf", *queue);
            ADD_FAILURE() << "played: " << c.says;
        } catch (const ESourceError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(vsim_log_count(), 0) << c.says;
    }
}

}  // namespace

// Played in pieces, a file keeps its place between them: the statements of each piece reach the
// chain, a stop between two pieces sends nothing more and leaves the controller in Run-Test/Idle,
// and a mismatch ends the play with its line as playSvfFile does.
TEST_F(SvfOnAdapter, PlayedInPiecesAndStoppedBetweenTwo) {
    // c0 nearest TDO: its IDCODE, then c1's bypass bit.
    const std::string text =
        "STATE RESET;\n"
        "SIR 9 TDI (1FF);\n"  // 2: both BYPASS
        "SIR 9 TDI (1F2);\n"  // 3: c0 IDCODE, c1 BYPASS
        "SDR 33 TDI (0) TDO (01234A0C";
    const fs::path file = write(text + "3);\nSIR 9 TDI (1FF);\n");
    SvfPlayOptions options;
    options.wait = false;
    {
        SvfPlayback playback(file, false, *queue, options);
        EXPECT_TRUE(playback.step(2));
        EXPECT_EQ(playback.summary().statements, 2);
        EXPECT_EQ(playback.line(), 2);
        playback.stop();
        EXPECT_TRUE(playback.done());
        EXPECT_FALSE(playback.step(1));
        EXPECT_EQ(vsim_tap_state(0), TAP_STATE_IDLE);
        // Line 2 was sent with the stop; line 3 (c0 IDCODE) never.
        EXPECT_STREQ(vsim_chip_instruction_name("c0"), "BYPASS");
    }
    {
        SvfPlayback playback(file, false, *queue, options);
        int pieces = 0;
        while (playback.step(1)) ++pieces;
        EXPECT_EQ(pieces, 5);
        EXPECT_TRUE(playback.summary().passed);
        EXPECT_EQ(playback.summary().compared, 1);
        EXPECT_STREQ(vsim_chip_instruction_name("c0"), "BYPASS");
    }
    {
        SvfPlayback playback(write(text + "2);\nSIR 9 TDI (1FF);\n"), false, *queue, options);
        while (playback.step(2)) {
        }
        ASSERT_FALSE(playback.summary().passed);
        EXPECT_EQ(playback.summary().mismatch.line, 4);
        EXPECT_STREQ(vsim_chip_instruction_name("c0"), "IDCODE") << "the SIR after the mismatch was not played";
    }
}
