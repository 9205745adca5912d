// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test on a simulated board of three chips: a fault-free board passes, and a net
// held low, two nets bridged and a receiver cut off are each found and named down to the pin,
// while no net is ever driven by two pins at once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board_file.h"
#include "board/board_nets.h"
#include "board/interconnect_run.h"
#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "netlist/netlist.h"
#include "sim_fixture.h"
#include "text/errors.h"

namespace {

using namespace vantrel;

// Each net: its name, then REF.PIN (package pin) = CHIP.PORT as the simulator names it.
struct Member {
    const char *ref, *pin, *port;
};
struct TestBoardNet {
    const char *name;
    std::vector<Member> members;
};
const std::vector<TestBoardNet> boardNets{
    {"D0", {{"U1", "40", "PA(0)"}, {"U2", "12", "PB(0)"}, {"U3", "13", "PB(0)"}}},
    {"D1", {{"U1", "39", "PA(1)"}, {"U2", "13", "PB(1)"}}},
    {"D2", {{"U1", "38", "PA(2)"}, {"U3", "14", "PB(1)"}}},
    {"D3", {{"U3", "1", "PA(0)"}, {"U2", "14", "PB(2)"}}},
    {"D4", {{"U2", "1", "PA(0)"}, {"U1", "13", "PD(0)"}}},
    {"D5", {{"U2", "2", "PA(1)"}, {"U1", "14", "PD(1)"}, {"R1", "1", nullptr}}},
    {"GND", {{"U1", "11", nullptr}, {"R1", "2", nullptr}}},
};

std::string netlistCsv() {
    std::string csv = "refdes,pin,net\n";
    for (const auto &net : boardNets)
        for (const auto &m : net.members) csv += std::string(m.ref) + "," + m.pin + "," + net.name + "\n";
    return csv;
}

// The simulated board: the nets as the netlist has them, with a fault: extra statements, and a
// member left off its net (an open).
std::string scenario(const std::string &faults, const std::string &cutOff = "") {
    std::string text =
        "adapter\nchip U1 bsdl=vt40d.bsd core=off\nchip U2 bsdl=vt44q.bsd core=off\n"
        "chip U3 bsdl=vt32m.bsd core=off\n";
    for (const auto &net : boardNets) {
        std::string line = "net";
        int members = 0;
        for (const auto &m : net.members)
            if (m.port && std::string(m.ref) + "." + m.port != cutOff) {
                line += std::string(" ") + m.ref + "." + m.port;
                ++members;
            }
        if (members > 1) text += line + "\n";
    }
    return text + faults + "\n";
}

constexpr const char *boardJson = R"({"parts": [{"ref": "U1", "position": 0}, {"ref": "U2", "position": 1},
                                                {"ref": "U3", "position": 2}]})";

class Interconnect : public SimTest {
protected:
    InterconnectReport run(const std::string &faults, const std::string &cutOff = "") {
        loadScenario(scenario(faults, cutOff), VANTREL_SOURCE_DATA_DIR);
        chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()),
                                             VANTREL_SOURCE_DATA_DIR);
        EXPECT_TRUE(chain->Enumerate()) << chain->Message;
        board = parseBoardFile(boardJson, "board.json");
        bound = bindBoard(board, parseCsvNetlist(netlistCsv(), "board.csv"), "board.csv", *chain);
        InterconnectObserver observer;
        observer.afterPass = [this] { expectOneDriverPerNet(); };
        return runInterconnect(*chain, bound, observer);
    }
    // What the simulated chips enable, per net of the board: never two pins.
    void expectOneDriverPerNet() {
        std::map<std::string, std::string> enabled;  // "U1.PA(0)" -> net
        for (const char *chip : {"U1", "U2", "U3"}) {
            char names[1024] = {};
            vsim_chip_enabled_outputs(chip, names, sizeof names);
            std::string list = names;
            for (size_t at = 0; !list.empty() && at != std::string::npos;) {
                const size_t comma = list.find(',', at);
                enabled[std::string(chip) + "." + list.substr(at, comma - at)] = "";
                at = comma == std::string::npos ? comma : comma + 1;
            }
        }
        for (const auto &net : boardNets) {
            int driving = 0;
            for (const auto &m : net.members)
                driving += m.port && enabled.count(std::string(m.ref) + "." + m.port) ? 1 : 0;
            EXPECT_LE(driving, 1) << "net " << net.name << " driven by " << driving << " pins";
        }
    }
    std::unique_ptr<TScanChain> chain;
    BoardFile board;
    BoundBoard bound;
};

TEST_F(Interconnect, AFaultFreeBoardPassesWithFewVectors) {
    const InterconnectReport report = run("");
    EXPECT_TRUE(report.passed);
    EXPECT_TRUE(report.faults.empty()) << report.faults.front().text;
    EXPECT_EQ(report.testableNets, 6);
    EXPECT_LE(report.vectors, 2 * 3 + 2);
    const NetKind gnd = bound.nets.back().kind;
    EXPECT_EQ(gnd, NetKind::Power);
    for (const char *chip : {"U1", "U2", "U3"}) {
        char names[256] = {};
        EXPECT_EQ(vsim_chip_enabled_outputs(chip, names, sizeof names), 0) << chip << " left " << names;
    }
}

TEST_F(Interconnect, FindsAndNamesEachFault) {
    const struct {
        const char *faults, *cutOff, *kind;
        std::vector<std::string> nets, pins;
        const char *text;
    } cases[] = {
        {"tie U1.PA(1) low", "", "stuck0", {"D1"}, {}, "stuck at 0: net D1 (U1 pin 39, U2 pin 13) stays low"},
        {"net U2.PA(0) U2.PA(1)", "", "short", {"D4", "D5"}, {}, "short: net D4 (U2 pin 1, U1 pin 13) with net D5"},
        {"", "U3.PB(0)", "open", {"D0"}, {"U3.13"}, "open: U3 pin 13 (PB(0)) does not follow net D0"},
        // With one receiver besides the driver's own read-back, a cut receiver and a cut driver read alike.
        {"",
         "U2.PB(1)",
         "open",
         {"D1"},
         {"U1.39", "U2.13"},
         "open: U2 pin 13 (PB(1)) does not follow net D1; it or the driver U1 pin 39 (PA(1)) is off the net"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const InterconnectReport report = run(c.faults, c.cutOff);
        EXPECT_FALSE(report.passed);
        std::string texts;
        for (const auto &f : report.faults) texts += f.text + "\n";
        ASSERT_EQ(report.faults.size(), 1u) << texts;
        const InterconnectFault &fault = report.faults.front();
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_EQ(fault.nets, c.nets);
        if (!c.pins.empty()) {
            EXPECT_EQ(fault.pins, c.pins);
        }
        EXPECT_EQ(fault.text.rfind(c.text, 0), 0u) << fault.text;
        TearDown();
        SetUp();
    }
}

TEST_F(Interconnect, RefusesANetlistThatDoesNotFitTheBoard) {
    loadScenario(scenario(""), VANTREL_SOURCE_DATA_DIR);
    chain =
        std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), VANTREL_SOURCE_DATA_DIR);
    ASSERT_TRUE(chain->Enumerate());
    const BoardFile parts = parseBoardFile(boardJson, "board.json");
    try {
        bindBoard(parts, parseCsvNetlist("U1,40,D0\nU1,99,D0\n", "bad.csv"), "bad.csv", *chain);
        ADD_FAILURE() << "a pin the package lacks was taken";
    } catch (const ESourceError &e) {
        EXPECT_EQ(e.FLine, 2);
        EXPECT_NE(std::string(e.what()).find("U1 has no pin \"99\" in package DIP40"), std::string::npos) << e.what();
    }
    try {
        bindBoard(parseBoardFile(R"({"parts": [{"ref": "U1", "position": 5}]})", "b.json"),
                  parseCsvNetlist("U1,40,D0\n", "n.csv"), "n.csv", *chain);
        ADD_FAILURE() << "a part beyond the chain was taken";
    } catch (const ESourceError &e) {
        EXPECT_NE(std::string(e.what()).find("chain position 5 does not exist"), std::string::npos) << e.what();
    }
}

}  // namespace
