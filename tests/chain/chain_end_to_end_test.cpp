// SPDX-License-Identifier: GPL-3.0-or-later
// End to end through the simulated adapter with real vendor BSDL files: a chain is counted and
// every chip named; on a board, SAMPLE reads pin levels and EXTEST on one chip reaches another.
#include <memory>

#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/text_utils.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

enum Board { TwoAdapters, OneChain, OneChainWithUnknownChip };

std::string boardName(const ::testing::TestParamInfo<Board> &info) {
    static const char *const names[] = {"TwoAdapters", "OneChain", "OneChainWithUnknownChip"};
    return names[info.param];
}

class RealChips : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // One folder per test: CTest runs the cases of this file side by side.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = fs::path(::testing::TempDir()) / (std::string("vantrel_usb_real_chips_") + info->name());
        fs::create_directories(dataDir);
        const fs::path corpus = VANTREL_CORPUS_DIR;
        fs::copy_file(corpus / "atmel/ATMEGA128.bsdl", dataDir / "atmega128.bsd", fs::copy_options::overwrite_existing);
        fs::copy_file(corpus / "renesas/R7FA6M4AE3CFB.bsdl", dataDir / "r7fa6m4.bsd",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(corpus / "ti/dlpc900.bsdl", dataDir / "dlpc900.bsd", fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(VANTREL_SOURCE_DATA_DIR) / "idcodes.dat", dataDir / "idcodes.dat",
                      fs::copy_options::overwrite_existing);
    }
    std::unique_ptr<TScanChain> readChain(PUSBDevice dev) {
        auto chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(dev), dataDir);
        EXPECT_TRUE(chain->Enumerate());
        return chain;
    }
    // Both chips on one board: each alone on its own adapter, or both in one chain, where a chip
    // without a BSDL file may sit between them (its register length then comes from the measured path).
    void loadBoard(Board board) {
        const char *scenario[] = {
            "adapter bus=1 device=2\nchip avr bsdl=atmega128.bsd core=off\n"
            "adapter bus=1 device=3\nchip ra bsdl=r7fa6m4.bsd\n",
            "adapter bus=1 device=2\nchip avr bsdl=atmega128.bsd core=off\nchip ra bsdl=r7fa6m4.bsd\n",
            "adapter bus=1 device=2\nchip avr bsdl=atmega128.bsd core=off\nchip odd irlen=6 idcode=0x0ABCD0FF\n"
            "chip ra bsdl=r7fa6m4.bsd\n"};
        loadScenario(std::string(scenario[board]) + "net avr.PB(0) ra.P001_P400\n", dataDir.string());
        const auto adapters = ScanAdapters();
        if (board != TwoAdapters) {
            ASSERT_EQ(adapters.size(), 1u);
            avrChain = readChain(adapters[0]);
            ASSERT_EQ(avrChain->Count(), board == OneChain ? 2 : 3);
            avr = avrChain->GetDevices(0);
            ra = avrChain->GetDevices(avrChain->Count() - 1);
            EXPECT_EQ(avrChain->InstructionPathLength, board == OneChain ? 8 : 14);
        } else {
            ASSERT_EQ(adapters.size(), 2u);
            avrChain = readChain(adapters[0]);
            raChain = readChain(adapters[1]);
            ASSERT_EQ(avrChain->Count(), 1);
            ASSERT_EQ(raChain->Count(), 1);
            avr = avrChain->GetDevices(0);
            ra = raChain->GetDevices(0);
        }
        avr->FPins->SetPinout(trimmedCopy(avr->FDefaultPinout));
        ra->FPins->SetPinout(trimmedCopy(ra->FDefaultPinout));
    }
    // One pass: Capture-DR, shift, Update-DR.
    static void scan(TJTAGDevice &device) { device.ShiftInOut(); }

    fs::path dataDir;
    std::unique_ptr<TScanChain> avrChain, raChain;
    TJTAGDevice *avr = nullptr;
    TJTAGDevice *ra = nullptr;
};

TEST_F(RealChips, ChainIsCountedAndEveryChipNamed) {
    loadScenario("adapter\nchip avr bsdl=atmega128.bsd\nchip ra bsdl=r7fa6m4.bsd\nchip ti bsdl=dlpc900.bsd\n",
                 dataDir.string());
    auto chain = readChain(onlyAdapter());
    EXPECT_EQ(chain->DeviceCount, 3);
    ASSERT_EQ(chain->Count(), 3);
    EXPECT_EQ(chain->GetDevices(0)->FName, "ATmega128");
    EXPECT_EQ(chain->GetDevices(0)->FVendorName, "Atmel");
    EXPECT_EQ(chain->GetDevices(0)->MatchedFile().filename(), "atmega128.bsd");
    EXPECT_EQ(chain->GetDevices(1)->FName, "R7FA6M4AE3CFB");
    EXPECT_EQ(chain->GetDevices(1)->FVendorName, "Renesas Electronics");
    EXPECT_EQ(chain->GetDevices(2)->FName, "dlpc900");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(chain->GetDevices(i)->FBSDLFile) << i;
}

// PB(0) of the ATmega128 is a bidirectional cell that captures its pin.
TEST_F(RealChips, SampleReadsTheBoardLevelThroughGetInState) {
    loadBoard(TwoAdapters);
    TJTAGPin *pin = avr->FPins->GetPin("PB(0)");
    ASSERT_NE(pin, nullptr);
    avr->SetInstruction("SAMPLE");
    ASSERT_EQ(avr->FInstruction, "SAMPLE");
    ASSERT_STREQ(vsim_chip_instruction_name("avr"), "SAMPLE");
    for (const int level : {1, 0, 1}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(vsim_drive_pin("avr", "PB(0)", level), 0);
        scan(*avr);  // captures the level driven now
        scan(*avr);  // reads it
        EXPECT_EQ(int(pin->GetInState()), int(level ? JSON : JSOFF));
    }
}

// PRELOAD the wanted level with SAMPLE, then EXTEST makes the chip drive it; the other chip
// samples the net, on its own adapter or in the same chain. P001_P400 attaches its three-state output
// cell, that cell's control cell (listed in ascending order, so found by number) and its input cell;
// PB(0) of the ATmega128 is a bidir cell that captures its pin.
class RealChipsExtest : public RealChips, public ::testing::WithParamInterface<Board> {};

TEST_P(RealChipsExtest, ExtestOnOneChipIsSeenByAnother) {
    loadBoard(GetParam());
    TJTAGPin *out = ra->FPins->GetPin("P001_P400");
    TJTAGPin *in = avr->FPins->GetPin("PB(0)");
    ASSERT_TRUE(out && in);
    ASSERT_EQ(out->CellCount(), 3);
    EXPECT_EQ(out->GetCells(1).CELLNUMBER, out->GetCells(0).CONTROL_CELL);
    EXPECT_EQ(out->GetCells(2).CELLFUNCTION, BFINPUT);
    avr->SetInstruction("SAMPLE");
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        ra->SetInstruction("SAMPLE");
        out->SetState(on ? JSON : JSOFF);
        scan(*ra);
        ra->SetInstruction("EXTEST");
        ASSERT_STREQ(vsim_chip_instruction_name("ra"), "EXTEST");
        ASSERT_STREQ(vsim_chip_instruction_name("avr"), "SAMPLE");
        EXPECT_EQ(vsim_pin_level("avr", "PB(0)"), on ? 1 : 0);
        scan(*avr);  // captures the net and reads it
        EXPECT_EQ(int(in->GetInState()), int(on ? JSON : JSOFF));
        EXPECT_EQ(vsim_pin_level("avr", "PB(0)"), on ? 1 : 0) << "the pass keeps the driving chip's cells";
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, RealChipsExtest, ::testing::Values(TwoAdapters, OneChain, OneChainWithUnknownChip),
                         boardName);

}  // namespace
