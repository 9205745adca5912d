// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table (probe_fault_table.h) for an FTDI probe: an FT2232H on channel A, opened with the
// MPSSE set-up through libftdi1. A short transfer is taken up again by libftdi1 and must lose nothing.
#include "probe/ftdi/ftdi_discovery.h"
#include "probe_fault_table.h"

namespace {

using namespace vantrel;
using namespace vantrel::test;

class FtdiFaultTable : public ProbeFaultTable<std::tuple<Fault, Step, Chain>> {
protected:
    ProbeUnderTest probe() const override {
        ProbeUnderTest p;
        p.line = "ftdi chip=ft2232h serial=FT1 bus=3 device=7";
        p.prefix = "FTDI probe generic-ft2232h (bus 3, device 7, channel A): ";
        p.family = ProbeFamily::Ftdi;
        p.name = "generic-ft2232h";
        p.channel = 'A';
        p.discover = [] {
            static const ProbeLayoutSet layouts = loadLayouts({faultTableDataDir / "probes"});
            const auto entries = discoverFtdiProbes(layouts);
            EXPECT_EQ(entries.size(), 1u);
            std::function<std::unique_ptr<ScanBackend>()> make;
            if (entries.size() == 1)
                make = [entry = entries[0]] { return std::unique_ptr<ScanBackend>(entry.makeProbe()); };
            return make;
        };
        return p;
    }
};

TEST_P(FtdiFaultTable, HealthyResultOrOneNamedError) {
    runRow();
}

INSTANTIATE_TEST_SUITE_P(EveryFaultEveryStep, FtdiFaultTable, ::testing::Combine(everyFault, everyStep, bothChains),
                         [](const auto &info) { return faultCaseName(info.param); });

}  // namespace
