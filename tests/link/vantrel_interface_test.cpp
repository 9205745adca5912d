// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter request protocol as the simulated adapter's request log sees it, and the adapter scan.
#include <memory>

#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"

namespace {

using namespace vantrel;

class AdapterProtocol : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        adapter = addChain(1);
        dev = onlyAdapter();
        vsim_log_clear();
    }
    int adapter = -1;
    PUSBDevice dev = nullptr;
};

TEST_F(AdapterProtocol, OpenAndCloseAreIdempotentAndDestroyCloses) {
    auto intf = std::make_unique<TVantrelJTAGInterface>(dev);
    EXPECT_EQ(vsim_log_count(), 0) << "creation leaves the adapter closed";
    intf->Close();
    EXPECT_EQ(vsim_log_count(), 0);
    intf->Open();
    intf->Open();
    EXPECT_EQ(countRequests(FUNC_OPEN), 1);
    EXPECT_EQ(vsim_open_handle_count(), 1);
    intf.reset();
    EXPECT_EQ(countRequests(FUNC_CLOSE), 1);
    EXPECT_EQ(vsim_open_handle_count(), 0);
}

TEST_F(AdapterProtocol, SetTapStateSendsTheOrdinalAndJudgesTheReadBack) {
    TVantrelJTAGInterface intf(dev);
    intf.Open();
    vsim_log_clear();
    EXPECT_TRUE(intf.SetTapState(TAP_STATE_SHIFT_DR));
    const auto log = requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].request, FUNC_TAP_STATE);
    EXPECT_EQ(log[0].requesttype, 0xC0);
    EXPECT_EQ(log[0].value, 5);
    EXPECT_EQ(log[0].size, 0);
    EXPECT_EQ(log[1].request, FUNC_GET_TAP_STATE);
    EXPECT_EQ(log[1].size, 1);
    EXPECT_EQ(intf.TapState(), TAP_STATE_SHIFT_DR);

    // Another byte read back: false, and the byte is what the object believes.
    ASSERT_EQ(vsim_fault_tap_readback(adapter, TAP_STATE_PAUSE_DR, 0, 1), 0);
    EXPECT_FALSE(intf.SetTapState(TAP_STATE_SHIFT_IR));
    EXPECT_EQ(intf.TapState(), TAP_STATE_PAUSE_DR);

    // No byte at all: false and unknown.
    ASSERT_EQ(vsim_fault_error(adapter, FUNC_GET_TAP_STATE, VSIM_ANY, 0, 1, -5), 0);
    EXPECT_FALSE(intf.SetTapState(TAP_STATE_IDLE));
    EXPECT_EQ(intf.TapState(), TAP_STATE_UNKNOWN);
}

TEST_F(AdapterProtocol, ShortWriteSendsNoExecAndShortReadFails) {
    TVantrelJTAGInterface intf(dev);
    intf.Open();
    ASSERT_TRUE(intf.SetTapState(TAP_STATE_SHIFT_DR));
    std::uint8_t data[4] = {1, 2, 3, 4};

    vsim_log_clear();
    ASSERT_EQ(vsim_fault_short_transfer(adapter, FUNC_WRITE_CHAIN, 1, 0, 1), 0);
    EXPECT_FALSE(intf.ShiftInData(data, 4));
    EXPECT_EQ(countRequests(FUNC_WRITE_CHAIN), 1);
    EXPECT_EQ(countRequests(FUNC_EXECCHAIN), 0);

    vsim_log_clear();
    EXPECT_TRUE(intf.ShiftInData(data, 4));
    EXPECT_EQ(countRequests(FUNC_EXECCHAIN), 1);

    ASSERT_EQ(vsim_fault_short_transfer(adapter, FUNC_READ_CHAIN, 1, 0, 1), 0);
    EXPECT_FALSE(intf.ShiftOutData(data, 2));
    EXPECT_TRUE(intf.ShiftOutData(data, 2));
    // A failed exec counts as a failed shift even though every byte was taken.
    ASSERT_EQ(vsim_fault_error(adapter, FUNC_EXECCHAIN, VSIM_ANY, 0, 1, -5), 0);
    EXPECT_FALSE(intf.ShiftInData(data, 4));
}

TEST_F(AdapterProtocol, ClosedObjectSendsNothingAndFails) {
    TVantrelJTAGInterface intf(dev);
    std::uint8_t data[2] = {};
    EXPECT_FALSE(intf.SetTapState(TAP_STATE_RESET));
    EXPECT_FALSE(intf.ShiftInData(data, 2));
    EXPECT_FALSE(intf.ShiftOutData(data, 2));
    EXPECT_EQ(intf.GetChainSize(), -1);
    EXPECT_EQ(vsim_log_count(), 0);
}

TEST_F(AdapterProtocol, GetChainSizeReadsTwoBytes) {
    TVantrelJTAGInterface intf(dev);
    intf.Open();
    vsim_log_clear();
    EXPECT_GE(intf.GetChainSize(), 0);
    const auto log = requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].request, FUNC_CHAINSIZE);
    EXPECT_EQ(log[0].size, 2);
}

using AdapterScan = SimTest;

// Only devices with the adapter's IDs that answer 10 count, in bus and device order; the
// probe's handles are all closed again.
TEST_F(AdapterScan, KeepsJTAGAdaptersOnly) {
    loadScenario(
        "adapter bus=1 device=2\nchip a idcode=0x10000001 irlen=4\n"
        "adapter bus=1 device=5 firmware=11\nchip b idcode=0x10000001 irlen=4\n"
        "usbdevice vendor=0x16C0 product=0x05DD bus=1 device=6\n"
        "usbdevice vendor=0x046d product=0xc077 bus=1 device=3\n"
        "adapter bus=2 device=1\nchip c idcode=0x10000001 irlen=4\n");
    const auto adapters = ScanAdapters();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_NE(adapters[0], adapters[1]);
    EXPECT_EQ(vsim_open_handle_count(), 0);
    int probes = 0;
    for (const auto &r : requestLog())
        if (r.request == FUNC_TYPE) {
            ++probes;
            EXPECT_EQ(r.requesttype, 0xC0);
            EXPECT_EQ(r.size, 1);
        }
    EXPECT_EQ(probes, 3) << "every device with the adapter's IDs is asked";

    // The same records come back while the adapters stay plugged in.
    EXPECT_EQ(ScanAdapters(), adapters);
}

TEST_F(AdapterScan, NoByteOrUnpluggedMeansNoAdapter) {
    loadScenario("adapter bus=1 device=2\nchip a idcode=0x10000001 irlen=4\n");
    ASSERT_EQ(vsim_fault_error(0, FUNC_TYPE, VSIM_ANY, 0, 1, -110), 0);
    EXPECT_TRUE(ScanAdapters().empty());
    EXPECT_EQ(ScanAdapters().size(), 1u) << "asked again in the next scan";
    vsim_unplug(0);
    EXPECT_TRUE(ScanAdapters().empty());
}

}  // namespace
