// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI probe end to end: libftdi1 on the libusb-1.0 stand-in, whose simulated FTDI chips drive
// a simulated board. Discovery finds the probes, the chain engine reads and drives the board through
// FtdiProbe, and a failing transfer is an error that leaves nothing read.
#include <gtest/gtest.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "chain/scan_chain.h"
#include "probe/ftdi/ftdi_discovery.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "vantrel_usb1sim.h"

using namespace vantrel;

namespace {

const std::filesystem::path dataDir = VANTREL_SOURCE_DATA_DIR;

// An FT2232H with JTAG on channel B and its own product string, a bare FT232H and a bare FT4232H.
// The first chain
// is the demo board's pair: F1 port B (three-state outputs) feeds F2 port B (inputs).
const char *const boardScenario =
    "ftdi chip=ft2232h channel=B description=VantrelSim serial=SIM1 bus=3 device=7\n"
    "chip F1 bsdl=vt40d.bsd\n"
    "chip F2 bsdl=vt44q.bsd\n"
    "ftdi chip=ft232h serial=SIM2 bus=3 device=8\n"
    "chip G1 bsdl=vt32m.bsd\n"
    "ftdi chip=ft4232h serial=SIM3 bus=3 device=9\n"
    "chip H1 bsdl=vt32m.bsd\n"
    "net F1.PB(0) F2.PB(0)\n"
    "tie F1.EN high\ntie F1.INT0 low\ntie F1.RESET high\n"
    "tie F2.OE high\ntie F2.MODE low\ntie F2.RESET high\n"
    "tie G1.EN high\ntie H1.EN high\n";

const char *const simLayout =
    "name = sim-b\ndescription = Simulated probe\nvid = 0x0403\npid = 0x6010\nproduct = VantrelSim\n"
    "chip = ft2232h\nchannel = B\nlow.value = 0x38\nlow.direction = 0x3b\n"
    "trst = low.4 active-low\nsrst = low.5 active-low\n";

class FtdiOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(usb1sim_load_scenario_text(boardScenario, dataDir.string().c_str()), 0) << usb1sim_last_error();
        layouts = loadLayouts({dataDir / "probes"});
        ASSERT_TRUE(layouts.addText(simLayout, "sim-b.probe"));
        entries = discoverFtdiProbes(layouts);
        ASSERT_EQ(entries.size(), 3u);
    }

    std::unique_ptr<TScanChain> readChain(const FtdiProbeEntry &entry) {
        auto chain = std::make_unique<TScanChain>(entry.makeProbe(), dataDir);
        EXPECT_TRUE(chain->Enumerate()) << chain->Message;
        for (int i = 0; i < chain->Count(); ++i) {
            TJTAGDevice &device = *chain->GetDevices(i);
            device.FPins->SetPinout(trimmedCopy(device.FDefaultPinout));
        }
        return chain;
    }

    static bool anyCellRead(const TScanChain &chain) {
        for (int i = 0; i < chain.Count(); ++i)
            for (const auto &cell : chain.GetDevices(i)->FPins->FBoundaryRegister)
                if (cell.READ) return true;
        return false;
    }

    ProbeLayoutSet layouts;
    std::vector<FtdiProbeEntry> entries;
};

TEST_F(FtdiOnSim, DiscoveryListsEachProbeWithItsLayout) {
    EXPECT_EQ(entries[0].layout.name, "sim-b");
    EXPECT_EQ(entries[0].location.channel, 1);
    EXPECT_EQ(entries[0].location.bus, 3);
    EXPECT_EQ(entries[0].location.address, 7);
    EXPECT_EQ(entries[0].location.serial, "SIM1");
    EXPECT_EQ(entries[0].product, "VantrelSim");
    EXPECT_EQ(entries[1].layout.name, "generic-ft232h");
    EXPECT_EQ(entries[1].location.serial, "SIM2");
    EXPECT_EQ(entries[1].product, "Single RS232-HS");
    EXPECT_EQ(entries[2].layout.name, "generic-ft4232h");
}

TEST_F(FtdiOnSim, EnumerateFindsTheScenariosChips) {
    const auto pair = readChain(entries[0]);
    ASSERT_EQ(pair->Count(), 2);
    EXPECT_EQ(pair->GetDevices(0)->FName, "VT40D");
    EXPECT_EQ(pair->GetDevices(1)->FName, "VT44Q");
    const auto single = readChain(entries[1]);
    ASSERT_EQ(single->Count(), 1);
    EXPECT_EQ(single->GetDevices(0)->FName, "VT32M");
}

// PRELOAD a level with SAMPLE, then EXTEST makes F1 drive it onto the net, and F2 samples it; each
// pass is one write to the probe.
TEST_F(FtdiOnSim, ExtestDrivesAPinAnotherChipReads) {
    const auto chain = readChain(entries[0]);
    ASSERT_EQ(chain->Count(), 2);
    TJTAGDevice &driver = *chain->GetDevices(0);
    TJTAGDevice &reader = *chain->GetDevices(1);
    TJTAGPin *out = driver.FPins->GetPin("PB(0)");
    TJTAGPin *in = reader.FPins->GetPin("PB(0)");
    ASSERT_TRUE(out && in);
    reader.SetInstruction("SAMPLE");
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        driver.SetInstruction("SAMPLE");
        out->SetState(on ? JSON : JSOFF);
        driver.ShiftInOut();
        driver.SetInstruction("EXTEST");
        ASSERT_EQ(usb1sim_reset_counters(0), 0);
        reader.ShiftInOut();  // captures the net
        usb1sim_counters counters{};
        ASSERT_EQ(usb1sim_get_counters(0, &counters), 0);
        EXPECT_EQ(counters.bulk_out, 1) << "one pass, one write";
        reader.ShiftInOut();  // reads it
        EXPECT_EQ(int(in->GetInState()), int(on ? JSON : JSOFF));
    }
}

// Sampling passes with nothing changed between them go to the probe several to a write; every pass
// is told, the levels are what single passes read, and a failure in a batch leaves nothing read.
TEST_F(FtdiOnSim, RepeatedPassesShareWritesAndReadTheSame) {
    const auto chain = readChain(entries[0]);
    ASSERT_EQ(chain->Count(), 2);
    TJTAGDevice &driver = *chain->GetDevices(0);
    TJTAGDevice &reader = *chain->GetDevices(1);
    TJTAGPin *out = driver.FPins->GetPin("PB(0)");
    TJTAGPin *in = reader.FPins->GetPin("PB(0)");
    ASSERT_TRUE(out && in);
    reader.SetInstruction("SAMPLE");
    driver.SetInstruction("SAMPLE");
    out->SetState(JSON);
    driver.ShiftInOut();
    driver.SetInstruction("EXTEST");
    chain->ShiftDataPath();
    ASSERT_EQ(int(in->GetInState()), int(JSON));

    constexpr int passes = 100;
    ASSERT_EQ(usb1sim_reset_counters(0), 0);
    std::vector<std::chrono::steady_clock::time_point> times;
    chain->ShiftDataPathRepeated(passes, [&](auto at) {
        times.push_back(at);
        EXPECT_EQ(int(in->GetInState()), int(JSON));
    });
    usb1sim_counters counters{};
    ASSERT_EQ(usb1sim_get_counters(0, &counters), 0);
    EXPECT_EQ(times.size(), static_cast<size_t>(passes));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_LT(counters.bulk_out, passes / 4) << "passes share writes";

    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_IN, USB1SIM_ANY, 0, USB1SIM_ANY, LIBUSB_ERROR_IO), 0);
    int told = 0;
    EXPECT_THROW(chain->ShiftDataPathRepeated(passes, [&](auto) { ++told; }), EAdapterError);
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(anyCellRead(*chain));
    usb1sim_clear_faults(0);
}

// A failing transfer throws EAdapterError and leaves no cell read; once the fault is gone the probe
// gets back in step and the next pass reads again. Short transfers lose nothing.
TEST_F(FtdiOnSim, FaultsAreErrorsAndLeaveNothingRead) {
    const auto chain = readChain(entries[0]);
    ASSERT_EQ(chain->Count(), 2);
    TJTAGDevice &device = *chain->GetDevices(0);
    device.SetInstruction("SAMPLE");
    device.ShiftInOut();
    ASSERT_TRUE(anyCellRead(*chain));
    for (const int transfer : {USB1SIM_BULK_IN, USB1SIM_BULK_OUT}) {
        SCOPED_TRACE(transfer);
        ASSERT_EQ(usb1sim_fault_error(0, transfer, USB1SIM_ANY, 0, USB1SIM_ANY, LIBUSB_ERROR_IO), 0);
        EXPECT_THROW(device.ShiftInOut(), EAdapterError);
        EXPECT_FALSE(anyCellRead(*chain));
        usb1sim_clear_faults(0);
        // The walk after a failure starts with Test-Logic-Reset: the chain takes every chip to hold
        // IDCODE again, so loading SAMPLE anew builds the right path.
        for (int i = 0; i < chain->Count(); ++i) EXPECT_EQ(chain->GetDevices(i)->FInstruction, "IDCODE");
        device.SetInstruction("SAMPLE");
        device.ShiftInOut();
        EXPECT_TRUE(anyCellRead(*chain));
    }
    ASSERT_EQ(usb1sim_fault_short_transfer(0, USB1SIM_BULK_IN, 20, 0, 3), 0);
    EXPECT_TRUE(chain->Enumerate()) << chain->Message;
    EXPECT_EQ(chain->Count(), 2);
}

// Opening names what is wrong: a channel without an MPSSE, a layout for another chip, a probe
// that is gone.
TEST_F(FtdiOnSim, OpenErrorsSayWhatIsWrong) {
    struct Case {
        std::string layout;
        std::size_t entry;
        int channel;
        bool unplug;
        std::string says;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"generic-ft4232h", 2, 2, false, "channel C): this channel has no MPSSE", ErrorKind::ProbeNotMpsse},
        {"generic-ft232h", 0, 0, false, "is for an FT232H, the probe has an FT2232H", ErrorKind::ProbeWrongChip},
        {"sim-b", 0, 1, true, "no longer on the USB bus", ErrorKind::ProbeUnplugged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        FtdiLocation where = entries[c.entry].location;
        where.channel = c.channel;
        if (c.unplug) {
            ASSERT_EQ(usb1sim_unplug(0), 0);
        }
        FtdiProbe probe(*layouts.find(c.layout), where);
        try {
            probe.open();
            ADD_FAILURE() << "opened";
        } catch (const EAdapterError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("(bus 3, device " + std::to_string(where.address) + ", channel "),
                      std::string::npos)
                << e.what();
            // The same as values: the kind, the probe and where it sits.
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.info().probeName, c.layout);
            EXPECT_EQ(e.info().bus, 3);
            EXPECT_EQ(e.info().address, where.address);
            EXPECT_EQ(e.info().channel, static_cast<char>('A' + c.channel));
            if (c.kind == ErrorKind::ProbeNotMpsse) {
                EXPECT_EQ(e.info().step, RequestStep::SyncOnOpen) << "found when the channel first answers";
            }
            if (c.kind == ErrorKind::ProbeWrongChip) {
                EXPECT_EQ(e.info().layoutChip, "FT232H");
                EXPECT_EQ(e.info().probeChip, "FT2232H");
                EXPECT_FALSE(e.info().layoutFile.empty());
            }
        }
    }
}

}  // namespace
