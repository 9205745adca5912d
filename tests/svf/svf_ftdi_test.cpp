// SPDX-License-Identifier: GPL-3.0-or-later
// SVF files played on a simulated FTDI probe, which clocks TMS and TCK freely: RUNTEST's clocks in
// the state it names, explicit STATE paths clock for clock, FREQUENCY, and TDO compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "probe/ftdi/ftdi_discovery.h"
#include "svf/svf_chain_recording.h"
#include "svf/svf_file.h"
#include "text/text_utils.h"
#include "vantrel_usb1sim.h"
#include "xsvf_bytes.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

const fs::path dataDir = VANTREL_SOURCE_DATA_DIR;

class SvfOnFtdi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(usb1sim_load_scenario_text("ftdi chip=ft2232h serial=SVF1\n"
                                             "chip f0 irlen=4 idcode=0x1234A0C3\n"
                                             "chip f1 irlen=5 idcode=0x0ABCD0E1\n",
                                             dataDir.string().c_str()),
                  0)
            << usb1sim_last_error();
        const auto entries = discoverFtdiProbes(loadLayouts({dataDir / "probes"}));
        ASSERT_EQ(entries.size(), 1u);
        probe = entries[0].makeProbe();
        probe->open();
        queue = std::make_unique<ScanQueue>(*probe);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) / (std::string("vantrel_svf_ftdi_") + info->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        queue.reset();
        if (probe) probe->close();
        fs::remove_all(dir);
        usb1sim_reset();
    }
    SvfSummary play(const std::string &text) {
        std::ofstream(dir / "t.svf", std::ios::binary) << text;
        SvfPlayOptions options;
        options.wait = false;
        return playSvfFile(dir / "t.svf", *queue, options);
    }
    long long tck() {
        usb1sim_counters c{};
        usb1sim_get_counters(0, &c);
        return c.tck;
    }

    std::unique_ptr<ScanBackend> probe;
    std::unique_ptr<ScanQueue> queue;
    fs::path dir;
};

TEST_F(SvfOnFtdi, ExplicitPathsClockEveryStateNamed) {
    usb1sim_reset_counters(0);
    // The default walk from Run-Test/Idle to Pause-IR takes 6 clocks; this path takes 10.
    ASSERT_TRUE(play("STATE RESET;\n"
                     "STATE IDLE DRSELECT DRCAPTURE DREXIT1 DRUPDATE DRSELECT IRSELECT IRCAPTURE IREXIT1 IRPAUSE;\n")
                    .passed);
    EXPECT_EQ(tck(), 5 + 10);
    EXPECT_EQ(usb1sim_tap_state(0), TAP_STATE_PAUSE_IR);
}

TEST_F(SvfOnFtdi, RuntestClocksInItsStateAndEndsWhereAsked) {
    ASSERT_TRUE(play("STATE RESET;\nSIR 9 TDI (1FF);\n").passed);
    usb1sim_reset_counters(0);
    ASSERT_TRUE(play("STATE RESET;\nRUNTEST DRPAUSE 1000 TCK ENDSTATE IRPAUSE;\n").passed);
    // Reset, Test-Logic-Reset .. Pause-DR (5 clocks), 1000 in Pause-DR, Pause-DR .. Pause-IR (7).
    EXPECT_EQ(tck(), 5 + 5 + 1000 + 7);
    EXPECT_EQ(usb1sim_tap_state(0), TAP_STATE_PAUSE_IR);
}

TEST_F(SvfOnFtdi, TdoIsComparedAndFrequencyLowersTck) {
    const SvfSummary pass = play(
        "FREQUENCY 1E5 HZ;\nSTATE RESET;\nSDR 64 TDI (0) TDO (0ABCD0E11234A0C3);\n"
        "HIR 4 TDI (F);\nSIR 5 TDI (02);\nHDR 1 TDI (0);\nSDR 32 TDI (0) TDO (0ABCD0E1);\n");
    EXPECT_TRUE(pass.passed) << svfMismatchText("t.svf", pass.mismatch);
    EXPECT_GT(probe->tckFrequency(), 0u);
    EXPECT_LE(probe->tckFrequency(), 100000u);
    const SvfSummary fail = play(
        "STATE RESET;\nSDR 64 TDI (0) TDO (0ABCD0E11234A0C3);\n"
        "SDR 64 TDI (0) TDO (0ABCD0E11234A0C2);\n");
    ASSERT_FALSE(fail.passed);
    EXPECT_EQ(fail.mismatch.line, 3);
    EXPECT_EQ(fail.mismatch.firstBit, 0);
}

// One DR scan in three pieces that stay in Shift-DR between them, each compared on its own.
TEST_F(SvfOnFtdi, XsvfScansMaySpanSeveralCommands) {
    vantrel::test::XsvfBytes x;
    x.u8(0x12).u8(0).u8(0x12).u8(1);
    x.u8(0x08).u32(12).u8(0x0F).data({0, 0}).data({0x00, 0xC3});                    // XSDRTDOB: c0's lowest 12 bits
    x.u8(0x08).u32(20).u8(0x10).data({0, 0, 0}).data({0x01, 0x23, 0x4A});           // XSDRTDOC: the rest of c0
    x.u8(0x08).u32(32).u8(0x11).data({0, 0, 0, 0}).data({0x0A, 0xBC, 0xD0, 0xE1});  // XSDRTDOE: c1
    x.u8(0x12).u8(0).u8(0x12).u8(1);
    x.u8(0x08).u32(12).u8(0x0C).data({0, 0});  // XSDRB, XSDRC, XSDRE without compares
    x.u8(0x0D).data({0, 0}).u8(0x0E).data({0, 0});
    // The value of the last XSDRTDO has another length: this XSDR compares nothing.
    x.u8(0x08).u32(8).u8(0x03).data({0});
    x.u8(0x00);
    std::ofstream(dir / "t.xsvf", std::ios::binary) << x.bytes;
    SvfPlayOptions options;
    options.wait = false;
    const SvfSummary s = playXsvfFile(dir / "t.xsvf", *queue, options);
    EXPECT_TRUE(s.passed) << svfMismatchText("t.xsvf", s.mismatch);
    EXPECT_EQ(s.compared, 3);
    EXPECT_EQ(usb1sim_tap_state(0), TAP_STATE_IDLE);
}

// What the chain sends through an FTDI probe, recorded: A put in EXTEST after B's load, two passes.
// Replayed on the same board it passes; and A's first capture under EXTEST shows the latches as the
// preload pass filled them (the load after A's walks out of A's capture through Update-DR unchanged).
TEST(SvfExportOnFtdi, RecordedLoadsAndPassesReplay) {
    ASSERT_EQ(usb1sim_load_scenario_text("ftdi chip=ft2232h serial=SVF2\nchip A bsdl=vt40d.bsd\n"
                                         "chip B bsdl=vt44q.bsd\nnet A.PB(0) B.PB(0)\ntie A.EN high\n",
                                         dataDir.string().c_str()),
              0)
        << usb1sim_last_error();
    const auto entries = discoverFtdiProbes(loadLayouts({dataDir / "probes"}));
    ASSERT_EQ(entries.size(), 1u);
    const fs::path dir = fs::path(::testing::TempDir()) / "vantrel_svf_export_ftdi";
    fs::create_directories(dir);
    {
        TScanChain chain(entries[0].makeProbe(), dataDir);
        ASSERT_TRUE(chain.Enumerate()) << chain.Message;
        ASSERT_EQ(chain.Count(), 2);
        TJTAGDevice &a = *chain.GetDevices(0);
        TJTAGDevice &b = *chain.GetDevices(1);
        for (TJTAGDevice *d : {&a, &b}) d->FPins->SetPinout(trimmedCopy(d->FDefaultPinout));
        SvfChainRecording recording(chain, dir / "ftdi.svf", "svf_ftdi_test");
        a.FPins->GetPin("PB(0)")->SetState(JSON);
        a.SetInstruction("EXTEST");
        b.SetInstruction("SAMPLE");
        chain.ShiftDataPath();
        for (const auto &cell : a.FPins->FBoundaryRegister) {
            if (cell.CELLFUNCTION == BFOUTPUT3 || cell.CELLFUNCTION == BFCONTROL) {
                EXPECT_EQ(cell.INVALUE, cell.VALUE) << "cell " << cell.CELLNUMBER;
            }
        }
        chain.ShiftDataPath();
        recording.commit();
        EXPECT_EQ(b.FPins->GetPin("PB(0)")->GetInState(), JSON);
    }
    auto probe = entries[0].makeProbe();
    probe->open();
    ScanQueue queue(*probe);
    SvfPlayOptions options;
    options.wait = false;
    const SvfSummary s = playSvfFile(dir / "ftdi.svf", queue, options);
    probe->close();
    EXPECT_TRUE(s.passed) << svfMismatchText("ftdi.svf", s.mismatch);
    fs::remove_all(dir);
    usb1sim_reset();
}

}  // namespace
