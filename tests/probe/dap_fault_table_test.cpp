// SPDX-License-Identifier: GPL-3.0-or-later
// Every fault of the libusb-1.0 stand-in at every transfer of the steps a user takes with a
// CMSIS-DAP probe of either version (opening it, reading the chain, loading SAMPLE, one pass): the
// step gives the healthy result or fails with one error that names the probe, and never shows a
// cell as read; once the fault is gone, the next pass works again.
#include <gtest/gtest.h>
#include <libusb.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "chain/scan_chain.h"
#include "probe/cmsisdap/dap_discovery.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "vantrel_usb1sim.h"

namespace {

using namespace vantrel;

enum class Fault { OutError, InError, ShortIn, ShortOut, Unplug };
enum class Step { Open, Enumeration, InstructionLoad, SingleShift };

const std::filesystem::path dataDir = VANTREL_SOURCE_DATA_DIR;
constexpr int shortBy = 1;

long long transfersOf(Fault fault) {
    usb1sim_counters c{};
    usb1sim_get_counters(0, &c);
    return fault == Fault::OutError || fault == Fault::ShortOut ? c.bulk_out
           : fault == Fault::Unplug                             ? c.bulk_out + c.bulk_in + c.control
                                                                : c.bulk_in;
}

bool anyCellRead(const TScanChain &chain) {
    for (int i = 0; i < chain.Count(); ++i)
        for (const auto &cell : chain.GetDevices(i)->FPins->FBoundaryRegister)
            if (cell.READ) return true;
    return false;
}

class DapFaultTable : public ::testing::TestWithParam<std::tuple<Fault, Step, int>> {
protected:
    void load() {
        const std::string text = "cmsisdap version=" + std::to_string(std::get<2>(GetParam())) +
                                 " serial=F1 bus=3 device=7\nchip U1 bsdl=vt40d.bsd\nchip U2 bsdl=vt32m.bsd\n";
        ASSERT_EQ(usb1sim_load_scenario_text(text.c_str(), dataDir.string().c_str()), 0) << usb1sim_last_error();
        const auto entries = discoverDapProbes();
        ASSERT_EQ(entries.size(), 1u);
        chain = std::make_unique<TScanChain>(entries[0].makeProbe(), dataDir);
    }
    TJTAGDevice &target() { return *chain->GetDevices(1); }
    void prepare(Step step) {
        load();
        if (step == Step::Open) return;
        chain->Probe().open();
        if (step == Step::Enumeration) return;
        ASSERT_TRUE(chain->Enumerate()) << chain->Message;
        target().FPins->SetPinout(trimmedCopy(target().FDefaultPinout));
        if (step == Step::InstructionLoad) return;
        target().SetInstruction("SAMPLE");
    }
    void runStep(Step step) {
        switch (step) {
            case Step::Open:
                chain->Probe().open();
                break;
            case Step::Enumeration:
                if (!chain->Enumerate()) throw EAdapterError(chain->MessageInfo);
                break;
            case Step::InstructionLoad:
                target().SetInstruction("SAMPLE");
                break;
            case Step::SingleShift:
                target().ShiftInOut();
                break;
        }
    }
    static void inject(Fault fault, int k) {
        switch (fault) {
            case Fault::OutError:
                usb1sim_fault_error(0, USB1SIM_BULK_OUT, USB1SIM_ANY, k, 1, LIBUSB_ERROR_IO);
                break;
            case Fault::InError:
                usb1sim_fault_error(0, USB1SIM_BULK_IN, USB1SIM_ANY, k, 1, LIBUSB_ERROR_IO);
                break;
            case Fault::ShortIn:
                usb1sim_fault_short_transfer(0, USB1SIM_BULK_IN, shortBy, k, 1);
                break;
            case Fault::ShortOut:
                usb1sim_fault_short_transfer(0, USB1SIM_BULK_OUT, shortBy, k, 1);
                break;
            case Fault::Unplug:
                if (k == 0)
                    usb1sim_unplug(0);
                else
                    usb1sim_fault_unplug_after(0, k);
                break;
        }
    }
    void TearDown() override {
        chain.reset();
        usb1sim_clear_faults(USB1SIM_ANY);
    }
    std::unique_ptr<TScanChain> chain;
};

TEST_P(DapFaultTable, EachTransferFailsNamedWithNothingRead) {
    const auto [fault, step, version] = GetParam();
    // The transfers the step makes when healthy.
    prepare(step);
    const long long before = transfersOf(fault);
    runStep(step);
    const long long places = transfersOf(fault) - before;
    ASSERT_GT(places, 0);
    const std::string prefix = "CMSIS-DAP probe Vantrel CMSIS-DAP (bus 3, device ";
    for (int k = 0; k < places; ++k) {
        SCOPED_TRACE("transfer " + std::to_string(k));
        prepare(step);
        inject(fault, k);
        bool failed = false;
        try {
            runStep(step);
        } catch (const EAdapterError &e) {
            failed = true;
            EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
            EXPECT_NE(e.info().kind, ErrorKind::None) << e.what();
        } catch (const EModelError &e) {
            ADD_FAILURE() << "a transfer fault seen as the chain's: " << e.what();
        }
        if (step == Step::SingleShift) {
            EXPECT_EQ(anyCellRead(*chain), !failed);
        }
        if (step == Step::SingleShift && usb1sim_is_plugged(0) == 1) {
            usb1sim_clear_faults(0);
            // The fault gone, SAMPLE loaded again (the chips were taken back to reset), the next pass reads.
            try {
                target().SetInstruction("SAMPLE");
                target().ShiftInOut();
                EXPECT_TRUE(anyCellRead(*chain));
            } catch (const std::exception &e) {
                ADD_FAILURE() << "no recovery: " << e.what();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, DapFaultTable,
                         ::testing::Combine(::testing::Values(Fault::OutError, Fault::InError, Fault::ShortIn,
                                                              Fault::ShortOut, Fault::Unplug),
                                            ::testing::Values(Step::Open, Step::Enumeration, Step::InstructionLoad,
                                                              Step::SingleShift),
                                            ::testing::Values(1, 2)));

}  // namespace
