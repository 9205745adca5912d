// SPDX-License-Identifier: GPL-3.0-or-later
// The netlist statement: nets of a netlist file joined on the board through the package pin maps
// of two vendor chips, and its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "corpus_files.h"
#include "vantrel_usbsim.h"

namespace vantrel::sim::test {
namespace {

class NetlistScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own per test: CTest runs the tests of this fixture side by side.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("vantrel_sim_netlist_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        // M: ATmega128, TQFP by default (PA(0) on pin 51, PB(0) on 10, VCC on 21, TCK on 57).
        // X: XC7A35T in its CSG324 balls (IO_A3 on A3, IO_A4 on A4, VCCO_34 on K4).
        // R1 belongs to no chip.
        std::ofstream(dir / "board.csv") << "refdes,pin,net\n"
                                            "U1,51,SIG1\nU2,A3,SIG1\nR1,1,SIG1\n"
                                            "U1,10,SIG2\nU2,a4,SIG2\n"
                                            "U1,21,PWR\nU2,K4,PWR\nU1,57,PWR\n";
        std::ofstream(dir / "bad_pin.csv") << "U1,51,SIG1\nU1,99,SIG1\n";
    }
    void TearDown() override {
        std::error_code ignored;  // a file just read may still be open (Windows): left for the system
        std::filesystem::remove_all(dir, ignored);
    }

    int load(const std::string &netlistLine) {
        const std::string text = "datadir " + vantrel::test::corpusDir.string() +
                                 "\nadapter\nchip M bsdl=atmel/ATMEGA128.bsdl core=off\n" + netlistLine +
                                 "\nchip X bsdl=xilinx/xc7a35t_csg324.bsd core=off\nchip Q irlen=4\n";
        return vsim_load_scenario_text(text.c_str(), dir.string().c_str());
    }

    std::filesystem::path dir;
};

TEST_F(NetlistScenario, JoinsTheMappedPortsOfEachNet) {
    ASSERT_EQ(load("netlist board.csv map U1=M U2=X"), 0) << vsim_last_error();
    struct Drive {
        const char *chip, *port;
        const char *joinedChip, *joinedPort;
    };
    const Drive drives[] = {{"M", "PA(0)", "X", "IO_A3"}, {"X", "IO_A4", "M", "PB(0)"}};
    for (const auto &d : drives) {
        EXPECT_EQ(vsim_pin_level(d.joinedChip, d.joinedPort), 1) << "undriven nets read high";
        ASSERT_EQ(vsim_drive_pin(d.chip, d.port, 0), 0);
        EXPECT_EQ(vsim_pin_level(d.joinedChip, d.joinedPort), 0) << d.chip << "." << d.port;
    }
    EXPECT_EQ(vsim_pin_level("X", "IO_A1"), 1) << "a port of no net stays alone";
    EXPECT_EQ(vsim_pin_level("M", "PA(1)"), 1);
}

// A chip of two packages that put its ports on other pins: the netlist's pin 1 is I0 in PKA
// (the default) and B0 in PKB.
TEST_F(NetlistScenario, ThePackageOptionChoosesAnotherPinMap) {
    std::ofstream(dir / "two.bsd") << R"bsdl(entity TWO is
  generic (PHYSICAL_PIN_MAP : string := "PKA");
  port (I0 : in bit; B0 : inout bit; TCK, TMS, TDI : in bit; TDO : out bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of TWO : entity is PHYSICAL_PIN_MAP;
  constant PKA : PIN_MAP_STRING := "I0:1, B0:2, TCK:3, TMS:4, TDI:5, TDO:6";
  constant PKB : PIN_MAP_STRING := "I0:2, B0:1, TCK:3, TMS:4, TDI:5, TDO:6";
  attribute INSTRUCTION_LENGTH of TWO : entity is 2;
  attribute INSTRUCTION_OPCODE of TWO : entity is "EXTEST (00), SAMPLE (01), BYPASS (11)";
  attribute BOUNDARY_LENGTH of TWO : entity is 3;
  attribute BOUNDARY_REGISTER of TWO : entity is
    "2 (BC_1, I0, input, X)," &
    "1 (BC_7, B0, bidir, X, 0, 0, Z)," &
    "0 (BC_1, *, control, 0)";
end TWO;
)bsdl";
    std::ofstream(dir / "two.csv") << "T1,1,N\nU1,51,N\n";
    struct Case {
        const char *package, *joinedPort, *otherPort;
    };
    const Case cases[] = {{"", "I0", "B0"}, {"package T1=PKB", "B0", "I0"}, {"package T1=pka", "I0", "B0"}};
    for (const auto &c : cases) {
        const std::string line = std::string("netlist two.csv map U1=M T1=T ") + c.package;
        const std::string text =
            "datadir " + vantrel::test::corpusDir.string() +
            "\nadapter\nchip M bsdl=atmel/ATMEGA128.bsdl core=off\nchip T bsdl=two.bsd core=off\n" + line + "\n";
        ASSERT_EQ(vsim_load_scenario_text(text.c_str(), dir.string().c_str()), 0) << vsim_last_error();
        ASSERT_EQ(vsim_drive_pin("M", "PA(0)", 0), 0);
        EXPECT_EQ(vsim_pin_level("T", c.joinedPort), 0) << line;
        EXPECT_EQ(vsim_pin_level("T", c.otherPort), 1) << line;
    }
}

TEST_F(NetlistScenario, ErrorsNameTheScenarioLine) {
    struct Case {
        const char *line, *message;
    };
    const Case cases[] = {
        {"netlist board.csv map U1=Z", "line 4: map U1=Z: unknown chip 'Z'"},
        {"netlist board.csv map U1=Q", "line 4: map U1=Q: chip 'Q' has no BSDL file"},
        {"netlist board.csv map U1=M package U1=BGA",
         "line 4: chip 'M' has no package 'BGA' (its packages: TQFP, MLF)"},
        {"netlist board.csv map U1=M package U3=TQFP", "line 4: package U3=TQFP: U3 is not mapped"},
        {"netlist bad_pin.csv map U1=M", "bad_pin.csv:2: pin 99 of U1 is not in package TQFP of chip 'M'"},
        {"netlist board.csv U1=M", "line 4: netlist: 'U1=M' needs map or package before it"},
        {"netlist board.csv map U1", "line 4: netlist: expected map REFDES=CHIP"},
        {"netlist board.csv map U1=M U1=X", "line 4: netlist: U1 given twice"},
        {"netlist board.csv", "line 4: netlist maps no part to a chip"},
        {"netlist missing.csv map U1=M", "line 4: netlist file not found: missing.csv"},
        {"netlist", "line 4: netlist needs a file"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(load(c.line), -1) << c.line;
        EXPECT_NE(std::string(vsim_last_error()).find(c.message), std::string::npos)
            << c.line << " gave: " << vsim_last_error();
    }
}

}  // namespace
}  // namespace vantrel::sim::test
