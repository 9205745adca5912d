// SPDX-License-Identifier: GPL-3.0-or-later
// An adapter that disappears at any point: every operation fails as the protocol says, nothing
// crashes or waits.
#include <memory>

#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/errors.h"

namespace {

using namespace vantrel;

using Unplug = SimTest;

TEST_F(Unplug, BetweenTwoRequests) {
    addChain(2);
    auto intf = std::make_unique<TVantrelJTAGInterface>(onlyAdapter());
    intf->Open();
    ASSERT_TRUE(intf->SetTapState(TAP_STATE_SHIFT_DR));
    ASSERT_EQ(vsim_unplug(0), 0);
    std::uint8_t data[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(intf->SetTapState(TAP_STATE_RESET));
    EXPECT_EQ(intf->TapState(), TAP_STATE_UNKNOWN);
    EXPECT_FALSE(intf->ShiftInData(data, 4));
    EXPECT_FALSE(intf->ShiftOutData(data, 4));
    EXPECT_EQ(intf->GetChainSize(), -1);
    EXPECT_EQ(countRequests(FUNC_EXECCHAIN), 0) << "the failed write is not followed by an exec";
    intf.reset();  // the close request fails, the handle is released all the same
    EXPECT_EQ(vsim_open_handle_count(), 0);
    EXPECT_TRUE(ScanAdapters().empty());
}

// Whatever request the adapter vanishes after, Enumerate ends false (or true when every request
// was answered) and keeps its lists consistent.
TEST_F(Unplug, DuringEnumeration) {
    addChain(3);
    int total = 0;
    {
        TScanChain clean(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), emptyDataDir());
        vsim_log_clear();
        ASSERT_TRUE(clean.Enumerate());
        total = vsim_log_count();
    }
    for (int after = 1; after <= total; ++after) {
        SCOPED_TRACE(after);
        vsim_reset();
        addChain(3);
        TScanChain chain(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), emptyDataDir());
        ASSERT_EQ(vsim_fault_unplug_after(0, after), 0);
        const bool complete = chain.Enumerate();
        EXPECT_EQ(complete, after >= total);
        EXPECT_LE(chain.Count(), chain.DeviceCount < 0 ? 0 : chain.DeviceCount);
        EXPECT_FALSE(chain.Enumerate() && after < total) << "a vanished adapter never reads a chain";
    }
}

TEST_F(Unplug, BetweenShifts) {
    loadScenario("adapter\nchip U1 bsdl=vt40d.bsd\n", VANTREL_SOURCE_DATA_DIR);
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), VANTREL_SOURCE_DATA_DIR);
    ASSERT_TRUE(chain.Enumerate());
    TJTAGDevice &device = *chain.GetDevices(0);
    device.FPins->SetPinout("DIP40");
    device.SetInstruction("SAMPLE");
    ASSERT_EQ(device.FInstruction, "SAMPLE");
    device.ShiftInOut();
    ASSERT_EQ(vsim_unplug(0), 0);
    EXPECT_THROW(device.ShiftInOut(), EAdapterError);
    for (const auto &cell : device.FPins->FBoundaryRegister)
        EXPECT_FALSE(cell.READ) << "nothing read after the failure";
    EXPECT_THROW(device.SetInstruction("EXTEST"), EAdapterError);
    EXPECT_EQ(device.FInstruction, "SAMPLE") << "a failed load keeps the old instruction";
    EXPECT_THROW(chain.Reset(), EAdapterError);
    EXPECT_EQ(device.FInstruction, "SAMPLE");
    EXPECT_FALSE(chain.Enumerate());
    EXPECT_EQ(chain.Count(), 0);
    EXPECT_EQ(chain.Message.rfind("the adapter does not answer: ", 0), 0u) << chain.Message;
}

}  // namespace
