// SPDX-License-Identifier: GPL-3.0-or-later
// Chains with chips that have no IDCODE register (they select their one-bit BYPASS register after
// Test-Logic-Reset): every chip is found in its place and the described ones are identified.
#include <memory>

#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/errors.h"

namespace {

using namespace vantrel;

class BypassChips : public SimTest {
protected:
    std::unique_ptr<TScanChain> read(const std::string &chips) {
        loadScenario("adapter\n" + chips, VANTREL_SOURCE_DATA_DIR);
        auto chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()),
                                                  VANTREL_SOURCE_DATA_DIR);
        EXPECT_TRUE(chain->Enumerate()) << chain->Message;
        return chain;
    }
};

struct Placement {
    const char *name;
    int position;  // of the chip without IDCODE, nearest TDO = 0
};

class BypassPlacement : public BypassChips, public ::testing::WithParamInterface<Placement> {};

// VT40D and VT32M around (or beside) a chip with a 5-bit instruction register and no IDCODE.
TEST_P(BypassPlacement, FoundInItsPlaceOthersIdentifiedAndLoadable) {
    const int at = GetParam().position;
    std::vector<std::string> lines = {"chip U1 bsdl=vt40d.bsd\n", "chip U3 bsdl=vt32m.bsd\n"};
    lines.insert(lines.begin() + at, "chip X irlen=5\n");
    std::string chips;
    for (const auto &line : lines) chips += line;
    const auto chain = read(chips);
    ASSERT_EQ(chain->DeviceCount, 3);
    ASSERT_EQ(chain->Count(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(chain->GetDevices(i)->FName);
    std::vector<std::string> expected = {"VT40D", "VT32M"};
    expected.insert(expected.begin() + at, "kein IDCODE (Position " + std::to_string(at) + ")");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(chain->IDCode(at), 0u);
    EXPECT_EQ(chain->GetDevices(at)->IRLength(), 5) << "what the measured path leaves over";

    // SAMPLE reaches the right chip through the whole path, the chip without IDCODE in BYPASS.
    TJTAGDevice &vt32m = *chain->GetDevices(at == 2 ? 1 : 2);
    vt32m.SetInstruction("SAMPLE");
    EXPECT_STREQ(vsim_chip_instruction_name("U3"), "SAMPLE");
    EXPECT_STREQ(vsim_chip_instruction_name("X"), "BYPASS");
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
    vt32m.ShiftInOut();
    for (const auto &cell : vt32m.FPins->FBoundaryRegister) EXPECT_TRUE(cell.READ);
}

INSTANTIATE_TEST_SUITE_P(Places, BypassPlacement,
                         ::testing::Values(Placement{"Start", 0}, Placement{"Middle", 1}, Placement{"End", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// Two chips without a file: their register lengths cannot be told apart, and loading an
// instruction into the third says so instead of sending a garbled path.
TEST_F(BypassChips, TwoUnknownLengthsAreNamedNotGuessed) {
    const auto chain = read("chip X irlen=3\nchip U1 bsdl=vt40d.bsd\nchip Y irlen=4\n");
    ASSERT_EQ(chain->Count(), 3);
    EXPECT_EQ(chain->GetDevices(0)->IRLength(), -1);
    EXPECT_EQ(chain->GetDevices(2)->IRLength(), -1);
    EXPECT_EQ(chain->GetDevices(2)->FName, "kein IDCODE (Position 2)");
    try {
        chain->GetDevices(1)->SetInstruction("SAMPLE");
        ADD_FAILURE() << "loaded without knowing the path";
    } catch (const EModelError &e) {
        EXPECT_NE(std::string(e.what()).find("kein IDCODE (Position 0)"), std::string::npos) << e.what();
    }
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
}

// A chip alone without IDCODE, and a chain of chips that all lack one.
TEST_F(BypassChips, OnlyChipsWithoutIdcode) {
    auto lone = read("chip X irlen=4\n");
    ASSERT_EQ(lone->Count(), 1);
    EXPECT_EQ(lone->GetDevices(0)->IRLength(), 4);
    auto three = read("chip X irlen=4\nchip Y irlen=2\nchip Z irlen=7\n");
    ASSERT_EQ(three->Count(), 3);
    EXPECT_EQ(three->InstructionPathLength, 13);
}

}  // namespace
