// SPDX-License-Identifier: GPL-3.0-or-later
// Chips compared with their BSDL files through the simulator, whose chips can lie about their files:
// each lie is named at the chip that tells it, the other chips pass, and a lie never stops the reading.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"

namespace {

using namespace vantrel;

struct Lie {
    const char *name;
    const char *options;  // of VT32M's chip line
    const char *check;    // the check that fails at VT32M; null: none
    const char *measured;
    bool note;
};

class FileLies : public SimTest, public ::testing::WithParamInterface<Lie> {};

// A chip without IDCODE first (its length is what the path leaves over), then VT40D, VT32M, VT100Q.
TEST_P(FileLies, NamedAtTheChipThatTellsIt) {
    const Lie lie = GetParam();
    loadScenario(std::string("adapter\nchip X irlen=5\nchip U1 bsdl=vt40d.bsd\nchip U3 bsdl=vt32m.bsd ") + lie.options +
                     "\nchip U4 bsdl=vt100q.bsd\n",
                 VANTREL_SOURCE_DATA_DIR);
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), VANTREL_SOURCE_DATA_DIR);
    ASSERT_TRUE(chain.Enumerate()) << chain.Message;
    ASSERT_EQ(chain.Count(), 4);
    EXPECT_EQ(chain.GetDevices(2)->FName, "VT32M");
    EXPECT_TRUE(chain.GetDevices(0)->FChecks.empty()) << "no file, nothing to compare";
    for (int i = 1; i < 4; ++i) {
        const TJTAGDevice &device = *chain.GetDevices(i);
        SCOPED_TRACE(device.FName);
        std::vector<std::string> names;
        for (const auto &check : device.FChecks) names.push_back(check.check);
        if (i != 2 || !lie.check) {
            for (const auto &check : device.FChecks) EXPECT_TRUE(check.ok) << check.check << ": " << check.measured;
            // Every check runs where nothing lies about the instruction register.
            const bool irLies = std::string(lie.options).find("irlen") != std::string::npos;
            const std::vector<std::string> all = {"IR-Länge", "IR-Capture", "IDCODE-Version", "Boundary-Länge"};
            if (!irLies) {
                EXPECT_EQ(names, all);
            }
            continue;
        }
        int failed = 0;
        for (const auto &check : device.FChecks) {
            if (check.ok) continue;
            ++failed;
            EXPECT_EQ(check.check, lie.check);
            EXPECT_EQ(check.measured, lie.measured);
            EXPECT_EQ(check.note, lie.note);
        }
        EXPECT_EQ(failed, 1);
    }
    // Reading ends as ever: Shift-DR, every chip on IDCODE or BYPASS.
    EXPECT_EQ(vsim_tap_state(0), TAP_STATE_SHIFT_DR);
    EXPECT_STREQ(vsim_chip_instruction_name("U3"), "IDCODE");
    EXPECT_EQ(chain.GetDevices(2)->FInstruction, "IDCODE");
}

INSTANTIATE_TEST_SUITE_P(Lies, FileLies,
                         ::testing::Values(Lie{"Truthful", "", nullptr, "", false},
                                           Lie{"LongerInstructionRegister", "irlen=6", "IR-Länge", "6", false},
                                           Lie{"ShorterInstructionRegister", "irlen=3", "IR-Länge", "3", false},
                                           // Ends in 01 at more than one place: the other chips' whole
                                           // patterns tell which chip is longer.
                                           Lie{"LongerRegisterOfTwoPatterns", "irlen=6 capture=010101", "IR-Länge", "6",
                                               false},
                                           Lie{"CapturePattern", "capture=0010", "IR-Capture", "0010", false},
                                           // Ends in 01 as the standard asks, but the file says 0001.
                                           Lie{"CaptureHighBits", "capture=0101", "IR-Capture", "0101", false},
                                           Lie{"ShorterBoundaryRegister", "boundary=40", "Boundary-Länge", "40", false},
                                           Lie{"LongerBoundaryRegister", "boundary=61", "Boundary-Länge", "61", false},
                                           Lie{"NewerVersion", "idcode=0x2D032FFF", "IDCODE-Version", "0010", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A longer instruction register whose capture also fits where a neighbour's longer register would
// end: either of the two may be the wrong one, and only they are blamed; the chips that no other
// length fits keep clean checks.
TEST_F(SimTest, AnAmbiguousLengthBlamesOnlyTheChipsItMayBe) {
    loadScenario(
        "adapter\nchip U1 bsdl=vt40d.bsd\nchip U2 bsdl=vt44q.bsd\nchip U3 bsdl=vt32m.bsd irlen=6 "
        "capture=000101\nchip U4 bsdl=vt100q.bsd\n",
        VANTREL_SOURCE_DATA_DIR);
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), VANTREL_SOURCE_DATA_DIR);
    ASSERT_TRUE(chain.Enumerate()) << chain.Message;
    ASSERT_EQ(chain.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const TJTAGDevice &device = *chain.GetDevices(i);
        SCOPED_TRACE(device.FName);
        std::vector<std::string> failed;
        for (const auto &check : device.FChecks)
            if (!check.ok) failed.push_back(check.id + " " + check.expected + " " + check.measured);
        const bool mayBe = i == 1 || i == 2;
        EXPECT_EQ(failed, mayBe ? std::vector<std::string>{"ir_length 4 ?"} : std::vector<std::string>{});
    }
}

// A file whose IDCODE opcode selects another register (here BYPASS's): the other chips' boundary
// registers are still measured right, since every other chip is put in BYPASS by the all-ones
// opcode while one chip is measured, never by what its file calls an opcode.
TEST(FileLiesAboutAnOpcode, OnlyItsOwnChipCanBeBlamed) {
    namespace fs = std::filesystem;
    vantrel::test::loadSimulatorLibrary();
    const fs::path source = VANTREL_SOURCE_DATA_DIR;
    const fs::path data = fs::path(::testing::TempDir()) / "vantrel_opcode_lie";
    fs::remove_all(data);
    fs::create_directories(data);
    for (const char *file : {"vt40d.bsd", "vt100q.bsd", "idcodes.dat"}) fs::copy_file(source / file, data / file);
    std::ifstream in(source / "vt32m.bsd", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string lie = text.str();
    const auto at = lie.find("\"IDCODE   (0001)");
    ASSERT_NE(at, std::string::npos);
    lie.replace(at, 16, "\"IDCODE   (1111)");
    std::ofstream(data / "vt32m.bsd", std::ios::binary) << lie;
    ASSERT_EQ(
        vsim_load_scenario_text("adapter\nchip U1 bsdl=vt40d.bsd\nchip U3 bsdl=vt32m.bsd\nchip U4 bsdl=vt100q.bsd\n",
                                VANTREL_SOURCE_DATA_DIR),
        0)
        << vsim_last_error();
    const auto adapters = ScanAdapters();
    ASSERT_EQ(adapters.size(), 1u);
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(adapters.front()), data);
    ASSERT_TRUE(chain.Enumerate()) << chain.Message;
    ASSERT_EQ(chain.Count(), 3);
    for (int i : {0, 2}) {
        const TJTAGDevice &device = *chain.GetDevices(i);
        ASSERT_FALSE(device.FChecks.empty()) << device.FName;
        for (const auto &check : device.FChecks) EXPECT_TRUE(check.ok) << device.FName << " " << check.check;
    }
    vantrel::test::unloadSimulatorLibrary();
}

}  // namespace
