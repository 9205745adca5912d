// Chain enumeration and reset through the simulated adapter: counting, IDCODEs, failures.
#include "chain/scan_chain.h"

#include <fstream>
#include <memory>

#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"

namespace {

using namespace vantrel;

class ChainEnumeration : public SimTest {
protected:
    std::unique_ptr<TScanChain> chainFor(PUSBDevice dev, const std::filesystem::path &dataDir) {
        return std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(dev), dataDir);
    }
};

struct ChainCase {
    int chips;
    int expectedCount;
};

class ChainLength : public ChainEnumeration, public ::testing::WithParamInterface<ChainCase> {};

// 0 to 15 devices are counted; 16 or more leave the count at -1 and read no IDCODE.
TEST_P(ChainLength, CountsAndReadsEveryIdcodeInChainOrder) {
    const auto [chips, expected] = GetParam();
    addChain(chips);
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    EXPECT_TRUE(chain->Enumerate());
    EXPECT_EQ(chain->DeviceCount, expected);
    ASSERT_EQ(chain->Count(), expected < 0 ? 0 : expected);
    for (int i = 0; i < chain->Count(); ++i) {
        SCOPED_TRACE(i);
        const unsigned id = idcodeOf(i);
        EXPECT_EQ(chain->IDCode(i), id);
        const TJTAGDevice &device = *chain->GetDevices(i);
        EXPECT_EQ(device.FManufacturerID, TJTAGDevice::ManufacturerOf(id));
        EXPECT_EQ(device.FPartNumber, TJTAGDevice::PartNumberOf(id));
        EXPECT_EQ(device.FVersion, TJTAGDevice::VersionOf(id));
        EXPECT_EQ(device.FInstruction, "IDCODE");
        EXPECT_EQ(device.FJTAGInterface, chain->JTAGInterface());
    }
    EXPECT_EQ(chain->GetDevices(chain->Count()), nullptr);
    EXPECT_EQ(chain->GetDevices(-1), nullptr);
    EXPECT_EQ(vsim_tap_state(0), TAP_STATE_SHIFT_DR);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChainLength,
                         ::testing::Values(ChainCase{0, 0}, ChainCase{1, 1}, ChainCase{3, 3}, ChainCase{10, 10},
                                           ChainCase{15, 15}, ChainCase{16, -1}),
                         [](const auto &info) { return std::to_string(info.param.chips) + "_chips"; });

TEST_F(ChainEnumeration, StuckTdo) {
    addChain(3);
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    ASSERT_EQ(vsim_fault_tdo_stuck(0, 0), 0);
    chain->Enumerate();
    EXPECT_EQ(chain->DeviceCount, -1);
    EXPECT_EQ(chain->Count(), 0);
    ASSERT_EQ(vsim_fault_tdo_stuck(0, 1), 0);
    chain->Enumerate();
    EXPECT_EQ(chain->DeviceCount, 0) << "all ones looks like TDI linked to TDO";
    EXPECT_EQ(chain->Count(), 0);
}

// Bytes 0x09 0x70 0x20 0x3F: manufacturer 0x1F, part 0x9702, version 0.
TEST_F(ChainEnumeration, SplitsTheIdcodeBytes) {
    loadScenario("adapter\nchip a idcode=0x0970203F irlen=4\n");
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    ASSERT_TRUE(chain->Enumerate());
    ASSERT_EQ(chain->Count(), 1);
    EXPECT_EQ(chain->GetDevices(0)->FManufacturerID, 0x1F);
    EXPECT_EQ(chain->GetDevices(0)->FPartNumber, 0x9702);
    EXPECT_EQ(chain->GetDevices(0)->FVersion, 0);
    EXPECT_EQ(chain->GetDevices(0)->FName, "Unbekanntes IC Herst.:1F Part.: 9702 Version: 0");
}

struct TapFailure {
    const char *step;
    int readBack;  // index of the failing read-back among the SetTapState calls
    int devicesLeft;
};

class TapFailureStep : public ChainEnumeration, public ::testing::WithParamInterface<TapFailure> {};

// Three devices: SetTapState calls are step 5 (#0), step 7 (#1), the counting pass (#2),
// step 9 (#3), step 10 (#4..#6) and step 11 (#7).
TEST_P(TapFailureStep, EndsSilentlyKeepingWhatWasMade) {
    const auto failure = GetParam();
    addChain(3);
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    ASSERT_TRUE(chain->Enumerate());
    ASSERT_EQ(chain->DeviceCount, 3);
    ASSERT_EQ(vsim_fault_tap_readback(0, TAP_STATE_UNKNOWN, failure.readBack, 1), 0);
    EXPECT_FALSE(chain->Enumerate());
    EXPECT_EQ(chain->DeviceCount, 3) << "counted again, or kept when step 5 failed";
    EXPECT_EQ(chain->Count(), failure.devicesLeft);
    // The chain can be read again once the adapter answers.
    EXPECT_TRUE(chain->Enumerate());
    EXPECT_EQ(chain->Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Steps, TapFailureStep,
                         ::testing::Values(TapFailure{"step5", 0, 0}, TapFailure{"step9", 3, 0},
                                           TapFailure{"step10_first", 4, 0}, TapFailure{"step10_third", 6, 2},
                                           TapFailure{"step11", 7, 3}),
                         [](const auto &info) { return std::string(info.param.step); });

TEST_F(ChainEnumeration, FailingStep5BeforeAnyCountKeepsZero) {
    addChain(2);
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    ASSERT_EQ(vsim_fault_tap_readback(0, TAP_STATE_IDLE, 0, 1), 0);
    EXPECT_FALSE(chain->Enumerate());
    EXPECT_EQ(chain->DeviceCount, 0);
}

// A broken file of the data folder is skipped with a note; it stops no identification.
TEST_F(ChainEnumeration, BrokenBsdlFileIsSkippedWithANote) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "vantrel_usb_broken_data";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "broken.bsd") << "entity BROKEN is\n attribute IDCODE_REGISTER of BROKEN : entity is \"0000";
    addChain(2);
    auto chain = chainFor(onlyAdapter(), dir);
    EXPECT_TRUE(chain->Enumerate());
    EXPECT_EQ(chain->DeviceCount, 2);
    ASSERT_EQ(chain->Count(), 2);
    ASSERT_EQ(chain->GetDevices(0)->FNotes.size(), 1u);
    EXPECT_NE(chain->GetDevices(0)->FNotes[0].find("broken.bsd:2: string literal not closed"), std::string::npos)
        << chain->GetDevices(0)->FNotes[0];
}

// Reset: Test-Logic-Reset, Shift-DR, and IDCODE loaded into every device that holds another
// instruction (a device still on IDCODE is left alone).
TEST_F(ChainEnumeration, ResetReloadsIdcode) {
    loadScenario("adapter\nchip U1 bsdl=vt40d.bsd\n", VANTREL_SOURCE_DATA_DIR);
    auto chain = chainFor(onlyAdapter(), VANTREL_SOURCE_DATA_DIR);
    ASSERT_TRUE(chain->Enumerate());
    TJTAGDevice &device = *chain->GetDevices(0);
    ASSERT_EQ(device.FName, "VT40D");
    device.SetInstruction("SAMPLE");
    ASSERT_EQ(device.FInstruction, "SAMPLE");
    ASSERT_STREQ(vsim_chip_instruction_name("U1"), "SAMPLE");

    vsim_log_clear();
    chain->Reset();
    EXPECT_EQ(device.FInstruction, "IDCODE");
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
    EXPECT_EQ(vsim_tap_state(0), TAP_STATE_SHIFT_DR);
    const auto log = requestLog();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].request, FUNC_TAP_STATE);
    EXPECT_EQ(log[0].value, TAP_STATE_RESET);

    vsim_log_clear();
    chain->Reset();
    EXPECT_EQ(countRequests(FUNC_WRITE_CHAIN), 0) << "IDCODE already held: nothing shifted";
}

}  // namespace
