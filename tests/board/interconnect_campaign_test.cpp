// SPDX-License-Identifier: GPL-3.0-or-later
// A fault campaign: random boards of four real chips (a microcontroller, three FPGAs) with more than
// 200 nets, built in the simulator from the same netlist the test reads, each run with random single
// and double faults (a receiver or a driver lifted, two nets shorted, a net tied to a rail). Every
// fault must be found on its net and pin, and a board without faults must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/board_file.h"
#include "board/board_nets.h"
#include "board/interconnect_run.h"
#include "chain/scan_chain.h"
#include "corpus_files.h"
#include "link/vantrel_jtag_interface.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "netlist/netlist.h"
#include "sim_fixture.h"
#include "text/text_utils.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

const char *const chipFiles[] = {"atmel/ATMEGA128.bsdl", "xilinx/xc7a35t_csg324.bsd", "altera/EP4CE6E22.bsd",
                                 "lattice/lfe5u25fcabga256.bsm"};
const char *const refs[] = {"U1", "U2", "U3", "U4"};

struct CampaignPin {
    int chip;
    std::string port, designator;
    bool drives;  // may drive its net alone (its own control cell) and reads its pad
};
struct CampaignNet {
    std::string name;
    std::vector<CampaignPin> pins;  // the first drives
};
struct Injected {
    std::string kind;  // open, short, stuck0, stuck1
    std::vector<int> nets;
    std::string pin;  // open: REF.PIN of the lifted pin
    std::string statement;
};

std::string simPort(const CampaignPin &pin) {
    return std::string(refs[pin.chip]) + "." + pin.port;
}

class Campaign : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // A folder of its own per test program run: a file just read may still be open (Windows).
        dataDir = fs::path(::testing::TempDir()) / ("vantrel_campaign_" + std::to_string(std::random_device{}()));
        std::error_code ignored;
        fs::create_directories(dataDir, ignored);
        for (size_t i = 0; i < std::size(chipFiles); ++i)
            fs::copy_file(test::corpusDir / chipFiles[i], dataDir / ("c" + std::to_string(i) + ".bsd"),
                          fs::copy_options::overwrite_existing, ignored);
    }
    std::string chipLines() const {
        std::string text = "adapter\n";
        for (size_t i = 0; i < std::size(chipFiles); ++i)
            text += std::string("chip ") + refs[i] + " bsdl=c" + std::to_string(i) + ".bsd core=off\n";
        return text;
    }
    std::unique_ptr<TScanChain> readChain(const std::string &scenario) {
        EXPECT_EQ(vsim_load_scenario_text(scenario.c_str(), dataDir.string().c_str()), 0) << vsim_last_error();
        auto chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), dataDir);
        EXPECT_TRUE(chain->Enumerate()) << chain->Message;
        return chain;
    }
    // The pins of every chip that a net may use, from the chips' own models.
    std::vector<CampaignPin> usablePins() {
        std::vector<CampaignPin> pins;
        auto chain = readChain(chipLines());
        for (int c = 0; c < chain->Count(); ++c) {
            TJTAGDevice &device = *chain->GetDevices(c);
            device.FPins->SetPinout(trimmedCopy(device.FDefaultPinout));
            for (int i = 0; i < device.FPins->Count(); ++i) {
                const TJTAGPin &pin = *device.FPins->Get(i);
                if (!pin.readsPad()) continue;
                const bool drives = pin.CanDrive() && pin.hasControlCell() && pin.FParent->sharingControl(pin).empty();
                if (pin.CanDrive() && !drives) continue;  // a pin another control switches: left off the nets
                pins.push_back({c, pin.FName, pin.FDesignator, drives});
            }
        }
        return pins;
    }
    // netCount nets, each a driver and one or two receivers, on other chips while they have pins left.
    static std::vector<CampaignNet> randomNets(std::vector<CampaignPin> pins, int netCount, std::mt19937 &rng) {
        std::shuffle(pins.begin(), pins.end(), rng);
        std::vector<bool> used(pins.size());
        auto take = [&](auto accept) -> const CampaignPin * {
            for (size_t i = 0; i < pins.size(); ++i)
                if (!used[i] && accept(pins[i])) {
                    used[i] = true;
                    return &pins[i];
                }
            return nullptr;
        };
        std::vector<CampaignNet> nets;
        for (int n = 0; n < netCount; ++n) {
            const CampaignPin *driver = take([](const CampaignPin &p) { return p.drives; });
            if (!driver) break;
            CampaignNet net{"N" + std::to_string(n), {*driver}};
            const int receivers = 1 + static_cast<int>(rng() % 2);
            for (int r = 0; r < receivers; ++r)
                if (const CampaignPin *pin = take([&](const CampaignPin &p) { return p.chip != driver->chip; }))
                    net.pins.push_back(*pin);
                else if (const CampaignPin *same = take([](const CampaignPin &) { return true; }))
                    net.pins.push_back(*same);  // the other chips' pins are used up: a net within one chip
            if (net.pins.size() > 1) nets.push_back(std::move(net));
        }
        return nets;
    }
    static std::string netlistCsv(const std::vector<CampaignNet> &nets) {
        std::string csv = "refdes,pin,net\n";
        for (const auto &net : nets)
            for (const auto &pin : net.pins)
                csv += std::string(refs[pin.chip]) + "," + pin.designator + "," + net.name + "\n";
        return csv;
    }
    std::string boardScenario(const std::vector<CampaignNet> &nets) const {
        std::string text = chipLines();
        for (const auto &net : nets) {
            text += "net";
            for (const auto &pin : net.pins) text += " " + simPort(pin);
            text += "\n";
        }
        return text;
    }
    static Injected randomFault(const std::vector<CampaignNet> &nets, std::set<int> &taken, std::mt19937 &rng) {
        auto freeNet = [&] {
            int n = 0;
            do n = static_cast<int>(rng() % nets.size());
            while (taken.contains(n));
            taken.insert(n);
            return n;
        };
        const int net = freeNet();
        const CampaignNet &first = nets[static_cast<size_t>(net)];
        switch (rng() % 4) {
            case 0: {
                const CampaignPin &pin = first.pins[rng() % first.pins.size()];
                return {"open", {net}, std::string(refs[pin.chip]) + "." + pin.designator, "open " + simPort(pin)};
            }
            case 1: {
                const int other = freeNet();
                return {"short",
                        {std::min(net, other), std::max(net, other)},
                        "",
                        "short " + simPort(first.pins.back()) + " " +
                            simPort(nets[static_cast<size_t>(other)].pins.back())};
            }
            case 2:
                return {"stuck0", {net}, "", "tie " + simPort(first.pins.back()) + " low"};
            default:
                return {"stuck1", {net}, "", "tie " + simPort(first.pins.back()) + " high"};
        }
    }

    fs::path dataDir;
};

bool located(const Injected &fault, const InterconnectReport &report, const std::vector<CampaignNet> &nets) {
    std::vector<std::string> names;
    for (const int n : fault.nets) names.push_back(nets[static_cast<size_t>(n)].name);
    for (const InterconnectFault &found : report.faults) {
        const bool coversNets = std::all_of(names.begin(), names.end(), [&](const std::string &name) {
            return std::find(found.nets.begin(), found.nets.end(), name) != found.nets.end();
        });
        if (!coversNets || found.kind != fault.kind) continue;
        if (fault.kind != "open" || std::find(found.pins.begin(), found.pins.end(), fault.pin) != found.pins.end())
            return true;
    }
    return false;
}

TEST_F(Campaign, EveryInjectedFaultIsFoundOnItsNetAndPinAndAGoodBoardPasses) {
    std::mt19937 rng(20261217);
    const std::vector<CampaignPin> pins = usablePins();
    const std::vector<CampaignNet> nets = randomNets(pins, 240, rng);
    ASSERT_GE(nets.size(), 200u) << "too few pins to build the board from";
    const std::string base = boardScenario(nets);
    const BoardFile board = parseBoardFile(
        R"({"parts": [{"ref": "U1", "position": 0}, {"ref": "U2", "position": 1}, {"ref": "U3", "position": 2},
                       {"ref": "U4", "position": 3}]})",
        "board.json");
    const Netlist netlist = parseCsvNetlist(netlistCsv(nets), "board.csv");

    int runs = 0, injected = 0, found = 0, falseReports = 0;
    for (int run = 0; run < 40; ++run) {
        const int faultCount = run < 2 ? 0 : run < 20 ? 1 : 2;  // two fault-free boards, then singles, then doubles
        std::set<int> taken;
        std::vector<Injected> faults;
        std::string scenario = base;
        for (int f = 0; f < faultCount; ++f) {
            faults.push_back(randomFault(nets, taken, rng));
            scenario += faults.back().statement + "\n";
        }
        SCOPED_TRACE(scenario.substr(base.size()));
        auto chain = readChain(scenario);
        const BoundBoard bound = bindBoard(board, netlist, "board.csv", *chain);
        ASSERT_EQ(bound.testableNets().size(), nets.size());
        const InterconnectReport report = runInterconnect(*chain, bound);
        ++runs;
        EXPECT_EQ(report.passed, faults.empty());
        for (const Injected &fault : faults) {
            ++injected;
            const bool ok = located(fault, report, nets);
            found += ok ? 1 : 0;
            EXPECT_TRUE(ok) << fault.kind << " (" << fault.statement << ") not located";
        }
        for (const InterconnectFault &reported : report.faults) {
            const bool onInjected = std::any_of(faults.begin(), faults.end(), [&](const Injected &f) {
                return std::any_of(f.nets.begin(), f.nets.end(), [&](int n) {
                    return std::find(reported.nets.begin(), reported.nets.end(), nets[static_cast<size_t>(n)].name) !=
                           reported.nets.end();
                });
            });
            falseReports += onInjected ? 0 : 1;
            EXPECT_TRUE(onInjected) << "reported on a good net: " << reported.text;
        }
    }
    EXPECT_EQ(found, injected);
    EXPECT_EQ(falseReports, 0);
    RecordProperty("runs", runs);
    RecordProperty("nets", static_cast<int>(nets.size()));
    RecordProperty("faults_injected", injected);
    RecordProperty("faults_located", found);
}

}  // namespace
