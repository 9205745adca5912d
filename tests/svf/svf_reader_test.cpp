// SPDX-License-Identifier: GPL-3.0-or-later
// SVF text read and interpreted without a probe: the bit order of hexadecimal strings, statements
// spanning lines, the values carried from statement to statement, header and trailer, the forms of
// RUNTEST and STATE, and every kind of bad input as one error naming the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "svf/svf_file.h"
#include "svf_recording_sink.h"
#include "text/errors.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace vantrel;
using vantrel::test::interpret;
using vantrel::test::RecordingSvfSink;
using Bytes = std::vector<std::uint8_t>;

namespace {

TEST(SvfReader, HexStringsSpanLinesAndFillFromTheRightmostDigit) {
    RecordingSvfSink sink;
    interpret(
        "! a comment line\n"
        "sdr 12 tdi (\n 0A   // the high digits\n BC ! low\n);\n"
        "SDR 12 TDI (0000000ABC);\n"  // leading zeros are no bits
        "SDR 3 TDI (5) ; SDR 40 TDI (80 0000 0001);",
        sink);
    ASSERT_EQ(sink.scans.size(), 4u);
    EXPECT_EQ(sink.scans[0].line, 2);
    EXPECT_EQ(sink.scans[0].tdi, (Bytes{0xBC, 0x0A}));
    EXPECT_EQ(sink.scans[1].tdi, (Bytes{0xBC, 0x0A}));
    EXPECT_EQ(sink.scans[1].line, 6);
    EXPECT_EQ(sink.scans[2].tdi, (Bytes{0x05}));
    EXPECT_EQ(sink.scans[3].tdi, (Bytes{0x01, 0, 0, 0, 0x80}));
    EXPECT_TRUE(sink.scans[0].tdo.empty());
}

// TDI and MASK stay while the length stays; TDO belongs to its statement; a new length brings a
// mask of all ones. SMASK is taken and checked without changing what is sent.
TEST(SvfReader, TdiMaskAndSmaskPersistWhileTheLengthStaysTdoDoesNot) {
    RecordingSvfSink sink;
    interpret(
        "SDR 8 TDI (A5) TDO (05) MASK (0F) SMASK (F0);\n"
        "SDR 8 TDO (15);\n"
        "SDR 8;\n"
        "SDR 8 TDI (3C) SMASK (FF);\n"
        "SDR 16 TDI (1234) TDO (0);\n"
        "SDR 16 TDO (1);\n",
        sink);
    ASSERT_EQ(sink.scans.size(), 6u);
    EXPECT_EQ(sink.scans[0].mask, (Bytes{0x0F}));
    EXPECT_EQ(sink.scans[1].tdi, (Bytes{0xA5}));
    EXPECT_EQ(sink.scans[1].tdo, (Bytes{0x15}));
    EXPECT_EQ(sink.scans[1].mask, (Bytes{0x0F}));
    EXPECT_EQ(sink.scans[2].tdi, (Bytes{0xA5}));
    EXPECT_TRUE(sink.scans[2].tdo.empty());
    EXPECT_EQ(sink.scans[3].tdi, (Bytes{0x3C}));
    EXPECT_EQ(sink.scans[4].mask, (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(sink.scans[5].tdi, (Bytes{0x34, 0x12}));
    EXPECT_EQ(sink.scans[5].tdo, (Bytes{0x01, 0x00}));
}

// The header is clocked first (it fills the chips nearest TDO), the trailer last; TDO is compared
// only where a statement gave it, under that statement's mask.
TEST(SvfReader, HeaderAndTrailerWrapEveryScanOfTheirKind) {
    RecordingSvfSink sink;
    interpret(
        "HIR 3 TDI (5);\nTIR 2 TDI (2);\nHDR 1 TDI (1) TDO (1);\n"
        "SIR 4 TDI (A) TDO (9) MASK (B);\n"
        "SDR 5 TDI (1F);\n"
        "HIR 0;\nTIR 0;\nSIR 4 TDI (C);\n",
        sink);
    ASSERT_EQ(sink.scans.size(), 3u);
    const auto &ir = sink.scans[0];
    EXPECT_EQ(ir.bits, 9);
    EXPECT_EQ(ir.tdi, (Bytes{0x55, 0x01}));  // 10 1010 101
    EXPECT_EQ(ir.tdo, (Bytes{0x48, 0x00}));  // 1001 in bits 3..6
    EXPECT_EQ(ir.mask, (Bytes{0x58, 0x00}));
    const auto &dr = sink.scans[1];
    EXPECT_EQ(dr.bits, 6);
    EXPECT_EQ(dr.tdi, (Bytes{0x3F}));
    EXPECT_EQ(dr.tdo, (Bytes{0x01}));  // the header's TDO holds for every scan after it
    EXPECT_EQ(dr.mask, (Bytes{0x01}));
    EXPECT_EQ(sink.scans[2].bits, 4);
    EXPECT_EQ(sink.scans[2].tdi, (Bytes{0x0C}));
}

TEST(SvfReader, EndStatesStatePathsAndTheFormsOfRuntest) {
    RecordingSvfSink sink;
    interpret(
        "ENDIR IRPAUSE;\nENDDR DRPAUSE;\nSTATE RESET;\nSIR 2 TDI (1);\nSDR 2 TDI (1);\n"
        "STATE DRPAUSE DREXIT2 DRUPDATE IDLE;\n"
        "RUNTEST 100 TCK;\n"
        "RUNTEST DRPAUSE 20 TCK 1E-3 SEC MAXIMUM 1.0E0 SEC ENDSTATE IDLE;\n"
        "RUNTEST 5E-3 SEC;\n"
        "RUNTEST IRPAUSE 1000 SCK 1.5E-2 SEC;\n"
        "FREQUENCY 1E6 HZ;\nFREQUENCY;\nTRST ON;\nTRST z;\nTRST ABSENT;\n",
        sink);
    ASSERT_EQ(sink.scans.size(), 2u);
    EXPECT_EQ(sink.scans[0].end, TAP_STATE_PAUSE_IR);
    EXPECT_EQ(sink.scans[1].end, TAP_STATE_PAUSE_DR);
    ASSERT_EQ(sink.walks.size(), 2u);
    EXPECT_EQ(sink.walks[0], std::vector<TTapState>{TAP_STATE_RESET});
    EXPECT_EQ(sink.walks[1],
              (std::vector<TTapState>{TAP_STATE_PAUSE_DR, TAP_STATE_EXIT2_DR, TAP_STATE_UPDATE_DR, TAP_STATE_IDLE}));
    ASSERT_EQ(sink.runs.size(), 4u);
    EXPECT_EQ(sink.runs[0].state, TAP_STATE_IDLE);
    EXPECT_EQ(sink.runs[0].clocks, 100);
    EXPECT_EQ(sink.runs[0].end, TAP_STATE_IDLE);
    EXPECT_EQ(sink.runs[1].state, TAP_STATE_PAUSE_DR);
    EXPECT_EQ(sink.runs[1].clocks, 20);
    EXPECT_DOUBLE_EQ(sink.runs[1].minSeconds, 1e-3);
    EXPECT_EQ(sink.runs[1].end, TAP_STATE_IDLE);
    // The run state and the end state stay from the RUNTEST before.
    EXPECT_EQ(sink.runs[2].state, TAP_STATE_PAUSE_DR);
    EXPECT_EQ(sink.runs[2].clocks, 0);
    EXPECT_DOUBLE_EQ(sink.runs[2].minSeconds, 5e-3);
    EXPECT_EQ(sink.runs[2].end, TAP_STATE_IDLE);
    // System clocks are not TCK: only the time is kept; a run state without ENDSTATE ends there.
    EXPECT_EQ(sink.runs[3].state, TAP_STATE_PAUSE_IR);
    EXPECT_EQ(sink.runs[3].clocks, 0);
    EXPECT_DOUBLE_EQ(sink.runs[3].minSeconds, 1.5e-2);
    EXPECT_EQ(sink.runs[3].end, TAP_STATE_PAUSE_IR);
    EXPECT_EQ(sink.frequencies, (std::vector<double>{1e6, 0}));
    EXPECT_EQ(sink.trsts, (std::vector<SvfTrst>{SvfTrst::On, SvfTrst::Z, SvfTrst::Absent}));
}

struct BadCase {
    const char *text;
    int line;
    const char *says;
};

// Each fault is one error at its line; the reader stops there.
TEST(SvfReader, BadInputIsOneErrorWithTheFileAndLine) {
    const BadCase cases[] = {
        {"SIR 8 TDI (00);\nSDR 8 TDI (0", 2, "ends inside the SDR statement of line 2"},
        {"SIR 8 TDI (00);\nSDR 8 TDI (00)\n", 3, "ends inside the SDR statement of line 2"},
        {"SIR 4 TDI (F)\nSDR 4 TDI (0);", 2, "\"SDR\" is not a parameter"},
        {"\n\nFOO 1;", 3, "\"FOO\" is not an SVF statement"},
        {"SIR 4 TDI (1F);", 1, "TDI has more bits than the length 4"},
        {"SIR 5 TDI (20);", 1, "TDI has more bits than the length 5"},
        {"SIR 6 TDO (0) TDI (\n00\n7F);", 3, "TDI has more bits than the length 6"},
        {"SIR 2147483648 TDI (0);", 1, "length 2147483648 is out of range"},
        {"SDR 99999999999999999999 TDI (0);", 1, "out of range"},
        {"SIR -1 TDI (0);", 1, "\"-1\" is not a length"},
        {"SDR 2147483647 TDI (0);", 1, "longer than the 67108864 bits"},
        {"HDR 40000000 TDI (0);\nSDR 40000000 TDI (0);", 2, "the scan has 80000000 bits"},
        {"SDR 8 TDI (0G);", 1, "holds 'G', not a hexadecimal digit"},
        {"SDR 8 TDI (00;", 1, "TDI has no ')'"},
        {"SDR 8 TDI (00) TDI (01);", 1, "TDI given twice"},
        {"SIR 8 TDI (00);\nSIR 4 TDO (0);", 2, "TDI missing; the length changed from 8 to 4"},
        {"HIR 8;", 1, "HIR: TDI missing"},
        {"\x7f"
         "ELF\x02\x01",
         1, "unexpected byte 0x7F"},
        {"<?xml version=\"1.0\"?>", 1, "unexpected character '<'"},
        {"PIOMAP (IN A OUT B);", 1, "PIOMAP (parallel vectors) is not supported"},
        {"SIR 4 TDI (0);\nPIO (HLZ);", 2, "PIO (parallel vectors) is not supported"},
        {"STATE RESET;\nSTATE IDLE DRPAUSE;", 2, "DRPAUSE does not follow IDLE in one clock"},
        {"STATE IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", 1, "a path from a TAP state not known yet"},
        {"STATE DRSHIFT;", 1, "ends in DRSHIFT, not in a stable state"},
        {"ENDDR DREXIT1;", 1, "DREXIT1 is not a stable state"},
        {"ENDIR NOWHERE;", 1, "\"NOWHERE\" is not a TAP state"},
        {"RUNTEST 10 FOO;", 1, "TCK, SCK or SEC expected"},
        {"RUNTEST 1.5 TCK;", 1, "not a whole number of clocks"},
        {"RUNTEST IDLE;", 1, "neither a run count nor a time"},
        {"RUNTEST 1E-3 SEC MAXIMUM 1E-4 SEC;", 1, "MAXIMUM time is shorter"},
        {"RUNTEST 10 SCK;", 1, "system clocks (SCK) cannot be made"},
        {"RUNTEST 10 TCK ENDSTATE IDLE IDLE;", 1, "\"IDLE\" unexpected"},
        {"FREQUENCY 1E6;", 1, "'HZ' expected"},
        {"TRST MAYBE;", 1, "\"MAYBE\" is not ON, OFF, Z or ABSENT"},
        {"SIR 4 TDI (0) / x;", 1, "a single '/'"},
        {";", 1, "an empty statement"},
    };
    for (const BadCase &c : cases) {
        RecordingSvfSink sink;
        try {
            interpret(c.text, sink);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ESourceError &e) {
            EXPECT_EQ(e.FFile, "t.svf") << c.text;
            EXPECT_EQ(e.FLine, c.line) << c.text << "\n" << e.what();
            EXPECT_NE(e.FMessage.find(c.says), std::string::npos) << c.text << "\n" << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
    }
}

class SvfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("svf-test-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const std::string &name, const std::string &text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    std::filesystem::path dir;
};

TEST_F(SvfFiles, OnlyRegularFilesWithStatementsAreRead) {
    EXPECT_THROW(checkSvfFile(dir / "missing.svf"), EFileOpenError);
    try {
        checkSvfFile(dir);
        ADD_FAILURE() << "a folder was read";
    } catch (const EFileOpenError &e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
#ifndef _WIN32
    // A FIFO with no writer would block a reader for ever.
    const auto fifo = dir / "pipe.svf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(checkSvfFile(fifo), EFileOpenError);
#endif
    try {
        checkSvfFile(write("empty.svf", "! only a comment\n\n"));
        ADD_FAILURE() << "an empty file passed";
    } catch (const ESourceError &e) {
        EXPECT_NE(e.FMessage.find("no SVF statement"), std::string::npos) << e.what();
    }
    const SvfSummary s = checkSvfFile(write("ok.svf", "STATE RESET;\nSIR 4 TDI (1) TDO (1);\nSDR 32 TDI (0);\n"));
    EXPECT_EQ(s.statements, 3);
    EXPECT_EQ(s.scans, 2);
    EXPECT_EQ(s.compared, 1);
}

// A statement longer than the reader's buffer, split at every place a buffer may end.
TEST_F(SvfFiles, LongScansCrossTheReadBuffer) {
    std::string hex(40000, '0');
    hex[0] = '8';
    hex.back() = '3';
    std::string text = "SDR 160000 TDI (";
    for (std::size_t k = 0; k < hex.size(); k += 77) text += hex.substr(k, 77) + "\n";
    text += ") TDO (" + hex + ");\n";
    RecordingSvfSink sink;
    interpret(text + text, sink);
    ASSERT_EQ(sink.scans.size(), 2u);
    const auto &tdi = sink.scans[1].tdi;
    ASSERT_EQ(tdi.size(), 20000u);
    EXPECT_EQ(tdi.front(), 0x03);
    EXPECT_EQ(tdi.back(), 0x80);
    EXPECT_EQ(sink.scans[1].line, 521 + 1);
}

}  // namespace
