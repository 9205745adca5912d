// SPDX-License-Identifier: GPL-3.0-or-later
// A chain's start-up sequence on the simulated adapter: an STM32F405 of the vendor corpus that keeps
// its pins to itself until a key is written through a private instruction. Without the sequence its
// EXTEST drives nothing; after it the pin driven reaches the net; a sequence that fails leaves the
// chain unread, the file's line named, and nothing driven.
#include "svf/svf_startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "chain/scan_chain.h"
#include "corpus_files.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/text_utils.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

// c0 nearest TDO, no BSDL file; U1 nearest TDI: its instruction bits are shifted last, so SIR
// and SDR reach it behind a header for c0 (4 instruction bits, 1 bypass bit).
const char *const lockedBoard =
    "adapter\n"
    "chip c0 irlen=4 idcode=0x1234A0C3\n"
    "chip U1 bsdl=stm.bsd core=off compliance=11100:10100101\n";

const char *const unlock =
    "STATE RESET;\n"
    "HIR 4 TDI (F);\n"
    "HDR 1 TDI (0);\n"
    "SIR 5 TDI (1C);\n"
    "SDR 8 TDI (A5) TDO (00);\n";

class StartupSequence : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) / (std::string("vantrel_startup_") + info->name());
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        fs::create_directories(dir);
        fs::copy_file(test::corpusDir / "st/STM32F405_415_407_417_LQFP64.bsd", dir / "stm.bsd");
        loadScenario(lockedBoard, dir.string());
        chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), dir);
    }
    void TearDown() override {
        chain.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        SimTest::TearDown();
    }
    fs::path write(const std::string &text) const {
        std::ofstream(dir / "start.svf", std::ios::binary) << text;
        return dir / "start.svf";
    }
    // PA0 driven low under EXTEST, two passes; the level of its net.
    int driveLow() {
        TJTAGDevice &stm = *chain->GetDevices(1);
        stm.FPins->SetPinout(trimmedCopy(stm.FDefaultPinout));
        stm.FPins->GetPin("PA0")->SetState(JSOFF);
        stm.SetInstruction("EXTEST");
        chain->ShiftDataPath();
        chain->ShiftDataPath();
        return vsim_pin_level("U1", "PA0");
    }

    fs::path dir;
    std::unique_ptr<TScanChain> chain;
};

TEST_F(StartupSequence, TheLockedChipDrivesOnlyAfterTheSequence) {
    ASSERT_TRUE(chain->Enumerate()) << chain->Message;
    ASSERT_EQ(chain->Count(), 2);
    EXPECT_EQ(driveLow(), 1) << "a locked chip's EXTEST reaches no pin; the net floats high";

    chain->SetStartup(startupSequence(write(unlock)));
    ASSERT_TRUE(chain->Enumerate()) << chain->Message;
    ASSERT_EQ(chain->Count(), 2);
    // The sequence left U1 holding the key register; the chain loaded BYPASS everywhere after it.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(chain->GetDevices(i)->FInstruction, "BYPASS");
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "BYPASS");
    EXPECT_STREQ(vsim_chip_instruction_name("c0"), "BYPASS");
    EXPECT_EQ(vsim_tap_state(0), TAP_STATE_SHIFT_DR);
    EXPECT_EQ(driveLow(), 0);

    // Test-Logic-Reset locks the chip again: Reset plays the sequence after it.
    chain->Reset();
    EXPECT_EQ(driveLow(), 0);
}

// Each failure names the file and its line; the chain is not read (no devices to drive), and
// Test-Logic-Reset took back whatever the sequence had loaded.
TEST_F(StartupSequence, AFailingSequenceLeavesNoChainAndNothingDriven) {
    const struct {
        std::string text;
        std::string says;
    } cases[] = {
        // EXTEST loaded on the way: the chip drives from its latches until the reset.
        {std::string(unlock) + "SIR 5 TDI (00);\nSIR 5 TDI (1C);\nSDR 8 TDI (A5) TDO (FF);\n",
         "start.svf:8: TDO mismatch in SDR"},
        {"STATE RESET;\nSIR 5 TDI (1G);\n", "start.svf:2:"},
        {"", "start.svf: no SVF statement"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        chain->SetStartup(startupSequence(write(c.text)));
        EXPECT_FALSE(chain->Enumerate());
        EXPECT_EQ(chain->Count(), 0);
        EXPECT_EQ(chain->MessageInfo.kind, ErrorKind::StartupFailed);
        EXPECT_NE(chain->MessageInfo.detail.find(c.says), std::string::npos) << chain->MessageInfo.detail;
        EXPECT_EQ(chain->MessageInfo.layoutFile, (dir / "start.svf").string());
        EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
        EXPECT_EQ(vsim_pin_level("U1", "PA0"), 1);
    }
}

// A sequence that EXTESTs the chip and then fails during Reset: the chain refuses every instruction
// that drives pins until a sequence plays again.
TEST_F(StartupSequence, AFailedResetRefusesToDrive) {
    chain->SetStartup(startupSequence(write(unlock)));
    ASSERT_TRUE(chain->Enumerate()) << chain->Message;
    write(std::string(unlock) + "SDR 8 TDI (00) TDO (FF);\n");
    try {
        chain->Reset();
        FAIL() << "the sequence's mismatch passed";
    } catch (const EModelError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::StartupFailed);
        EXPECT_NE(e.info().detail.find("start.svf:6: TDO mismatch"), std::string::npos) << e.what();
    }
    EXPECT_THROW(driveLow(), EModelError);
    EXPECT_EQ(vsim_pin_level("U1", "PA0"), 1);
    write(unlock);
    chain->Reset();
    EXPECT_EQ(driveLow(), 0);
}

}  // namespace
