// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table (probe_fault_table.h) for a CMSIS-DAP probe of either version: version 2 over
// libusb-1.0 bulk transfers, version 1 through hidapi's libusb backend (which finds the stand-in
// loaded). A transfer that moves a byte fewer is not taken up again: it fails, named, or is healthy;
// a failed read of version 1 is submitted again by hidapi and loses nothing.
#include "probe/cmsisdap/dap_discovery.h"
#include "probe_fault_table.h"

namespace {

using namespace vantrel;
using namespace vantrel::test;

class DapFaultTable : public ProbeFaultTable<std::tuple<Fault, Step, Chain, int>> {
protected:
    ProbeUnderTest probe() const override {
        ProbeUnderTest p;
        p.line = "cmsisdap version=" + std::to_string(std::get<3>(GetParam())) + " serial=F1 bus=3 device=7";
        p.prefix = "CMSIS-DAP probe Vantrel CMSIS-DAP (bus 3, device 7): ";
        p.family = ProbeFamily::CmsisDap;
        p.name = "Vantrel CMSIS-DAP";
        p.shortTransfersLoseNothing = false;
        // A byte fewer keeps an answer's command byte: its length alone is wrong.
        p.shortBy = 1;
        // hidapi's reading thread submits a failed interrupt read again.
        p.failedReadsRetried = std::get<3>(GetParam()) == 1;
        p.discover = [] {
            const auto entries = discoverDapProbes();
            EXPECT_EQ(entries.size(), 1u);
            std::function<std::unique_ptr<ScanBackend>()> make;
            if (entries.size() == 1)
                make = [entry = entries[0]] { return std::unique_ptr<ScanBackend>(entry.makeProbe()); };
            return make;
        };
        return p;
    }
};

TEST_P(DapFaultTable, HealthyResultOrOneNamedError) {
    runRow();
}

INSTANTIATE_TEST_SUITE_P(EveryFaultEveryStep, DapFaultTable,
                         ::testing::Combine(everyFault, everyStep, bothChains, ::testing::Values(1, 2)),
                         [](const auto &info) {
                             return faultCaseName(info.param) + "_v" + std::to_string(std::get<3>(info.param));
                         });

}  // namespace
