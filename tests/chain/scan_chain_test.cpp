// SPDX-License-Identifier: GPL-3.0-or-later
// Chain enumeration and reset through the simulated adapter: counting, IDCODEs, failures.
#include "chain/scan_chain.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/text_utils.h"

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

// Every chain length is counted and walked, well beyond the 16 devices of a large board.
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
                                           ChainCase{15, 15}, ChainCase{16, 16}, ChainCase{40, 40}),
                         [](const auto &info) { return std::to_string(info.param.chips) + "_chips"; });

// A TDO that stays at one level is named as such, never taken for an empty chain.
TEST_F(ChainEnumeration, StuckTdoIsToldApartFromAnEmptyChain) {
    addChain(3);
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(vsim_fault_tdo_stuck(0, level), 0);
        EXPECT_FALSE(chain->Enumerate());
        EXPECT_EQ(chain->DeviceCount, -1);
        EXPECT_EQ(chain->Count(), 0);
        EXPECT_NE(chain->Message.find(level ? "TDO stays at 1 (high)" : "TDO stays at 0 (low)"), std::string::npos)
            << chain->Message;
        EXPECT_EQ(chain->MessageInfo.kind, ErrorKind::StuckTdo);
        EXPECT_EQ(chain->MessageInfo.high, level == 1);
        EXPECT_EQ(chain->MessageInfo.when, StuckWhen::Reading);
    }
    vsim_clear_faults(0);
    vsim_reset();
    ASSERT_GE(vsim_add_adapter(VSIM_FIRMWARE_JTAG, ""), 0);
    auto empty = chainFor(onlyAdapter(), emptyDataDir());
    EXPECT_TRUE(empty->Enumerate());
    EXPECT_EQ(empty->DeviceCount, 0);
    EXPECT_EQ(empty->Message, "");
}

// TDO sticking at any request of the read (the count, the IDCODEs, the checks against the files):
// the read either ends before it with every check passed, or fails naming the stuck TDO. Never a
// chain of another length, never a file blamed for it.
TEST_F(ChainEnumeration, TdoStickingAtAnyRequestIsNamedAsStuck) {
    for (const int level : {0, 1}) {
        bool readWhole = false;
        for (int after = 1; after < 400 && !readWhole; ++after) {
            SCOPED_TRACE("TDO stuck at " + std::to_string(level) + " after " + std::to_string(after) + " requests");
            loadScenario("adapter tdo_stuck=" + std::to_string(level) + " tdo_stuck_after=" + std::to_string(after) +
                             "\nchip U1 bsdl=vt40d.bsd\nchip X irlen=5\nchip U2 bsdl=vt44q.bsd\n",
                         VANTREL_SOURCE_DATA_DIR);
            auto chain = chainFor(onlyAdapter(), VANTREL_SOURCE_DATA_DIR);
            readWhole = chain->Enumerate();
            if (!readWhole) {
                EXPECT_EQ(chain->MessageInfo.kind, ErrorKind::StuckTdo) << chain->Message;
                EXPECT_EQ(chain->MessageInfo.high, level == 1);
                EXPECT_EQ(chain->Count(), 0);
                continue;
            }
            ASSERT_EQ(chain->Count(), 3);
            for (int i = 0; i < chain->Count(); ++i)
                for (const auto &check : chain->GetDevices(i)->FChecks)
                    EXPECT_TRUE(check.ok) << chain->GetDevices(i)->FName << " " << check.id << ": " << check.measured;
        }
        EXPECT_TRUE(readWhole) << "the fault came after the whole read at last";
    }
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

class TapFailureStep : public ChainEnumeration, public ::testing::WithParamInterface<int> {};

// Whichever TAP move fails (Shift-IR, Shift-DR to flush, Test-Logic-Reset, Shift-DR to walk, the
// final Shift-DR), enumeration ends with the adapter's message and no device list.
TEST_P(TapFailureStep, EndsWithTheMessageAndNoDevices) {
    addChain(3);
    auto chain = chainFor(onlyAdapter(), emptyDataDir());
    ASSERT_TRUE(chain->Enumerate());
    ASSERT_EQ(chain->DeviceCount, 3);
    ASSERT_EQ(vsim_fault_tap_readback(0, TAP_STATE_UNKNOWN, GetParam(), 1), 0);
    EXPECT_FALSE(chain->Enumerate());
    EXPECT_EQ(chain->Count(), 0);
    EXPECT_EQ(chain->Message.rfind("the adapter does not answer: TAP state ", 0), 0u) << chain->Message;
    // The chain can be read again once the adapter answers.
    EXPECT_TRUE(chain->Enumerate());
    EXPECT_EQ(chain->Count(), 3);
    EXPECT_EQ(chain->Message, "");
}

INSTANTIATE_TEST_SUITE_P(Steps, TapFailureStep, ::testing::Range(0, 5));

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
    // The load stops in Pause-DR, holding the new instruction's capture.
    EXPECT_EQ(vsim_tap_state(0), TAP_STATE_PAUSE_DR);
    const auto log = requestLog();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].request, FUNC_TAP_STATE);
    EXPECT_EQ(log[0].value, TAP_STATE_RESET);

    vsim_log_clear();
    chain->Reset();
    EXPECT_EQ(countRequests(FUNC_WRITE_CHAIN), 0) << "IDCODE already held: nothing shifted";
}

}  // namespace

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

// Two chips of one IDCODE whose files differ in their default package, in a library folder: the
// data folder's vt40d.bsd, and a copy that calls TQFP44 its package.
class FileChoice : public ChainEnumeration {
protected:
    void SetUp() override {
        ChainEnumeration::SetUp();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        library = fs::path(::testing::TempDir()) / (std::string("vantrel_file_choice_") + info->name());
        fs::remove_all(library);
        fs::create_directories(library);
        std::ifstream in(fs::path(VANTREL_SOURCE_DATA_DIR) / "vt40d.bsd", std::ios::binary);
        const std::string dip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string tqfp = dip;
        const std::string generic = "PHYSICAL_PIN_MAP : string := \"DIP40\"";
        ASSERT_NE(tqfp.find(generic), std::string::npos);
        tqfp.replace(tqfp.find(generic), generic.size(), "PHYSICAL_PIN_MAP : string := \"TQFP44\"");
        std::ofstream(library / "vt40d_dip.bsd", std::ios::binary) << dip;
        std::ofstream(library / "vt40d_tqfp.bsd", std::ios::binary) << tqfp;
        loadScenario("adapter\nchip U1 bsdl=vt40d_dip.bsd\nchip U2 bsdl=vt40d_dip.bsd\n", library.string());
    }
    std::unique_ptr<TScanChain> read(const std::map<int, fs::path> &choices) {
        auto chain = chainFor(onlyAdapter(), VANTREL_SOURCE_DATA_DIR);
        chain->SetLibrary({library}, {});
        chain->SetFileChoices(choices);
        EXPECT_TRUE(chain->Enumerate());
        EXPECT_EQ(chain->Count(), 2);
        return chain;
    }
    fs::path library;
};

// The choice binds the chip at its position, and only there, on every read; a choice that is no
// candidate of the chip there leaves the first file.
TEST_F(FileChoice, ChosenFileIsBoundAtItsPositionOnEveryRead) {
    const fs::path dip = library / "vt40d_dip.bsd", tqfp = library / "vt40d_tqfp.bsd";
    const struct {
        const char *what;
        std::map<int, fs::path> choices;
        std::string first, second;
    } cases[] = {
        {"none", {}, "DIP40", "DIP40"},
        {"the second chip", {{1, tqfp}}, "DIP40", "TQFP44"},
        {"both, the first back to the first file", {{0, dip}, {1, tqfp}}, "DIP40", "TQFP44"},
        {"a position beyond the chain", {{5, tqfp}}, "DIP40", "DIP40"},
        {"a file that is no candidate", {{0, fs::path(VANTREL_SOURCE_DATA_DIR) / "vt44q.bsd"}}, "DIP40", "DIP40"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto chain = read(c.choices);
        EXPECT_EQ(trimmedCopy(chain->GetDevices(0)->FDefaultPinout), c.first);
        EXPECT_EQ(trimmedCopy(chain->GetDevices(1)->FDefaultPinout), c.second);
        EXPECT_EQ(chain->GetDevices(1)->CandidateFiles().size(), 2u);
        EXPECT_EQ(chain->GetDevices(1)->CandidateFiles().front(), chain->GetDevices(1)->MatchedFile());
        ASSERT_TRUE(chain->Enumerate()) << "read again";
        EXPECT_EQ(trimmedCopy(chain->GetDevices(1)->FDefaultPinout), c.second);
    }
}

// A chosen file that no longer binds (its boundary register broken since) leaves the first file,
// with a note that names the chosen one, instead of failing the whole read.
TEST_F(FileChoice, ChosenFileThatFailsLeavesTheFirstWithANote) {
    std::ifstream in(library / "vt40d_tqfp.bsd", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const std::string function = "internal";
    ASSERT_NE(text.find(function), std::string::npos);
    text.replace(text.find(function), function.size(), "nonsense");
    std::ofstream(library / "vt40d_tqfp.bsd", std::ios::binary | std::ios::trunc) << text;
    const auto chain = read({{0, library / "vt40d_tqfp.bsd"}});
    const TJTAGDevice &first = *chain->GetDevices(0);
    EXPECT_EQ(trimmedCopy(first.FDefaultPinout), "DIP40");
    ASSERT_FALSE(first.FNotes.empty());
    EXPECT_NE(first.FNotes.back().find("vt40d_tqfp.bsd"), std::string::npos) << first.FNotes.back();
}

}  // namespace
