// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated CMSIS-DAP probes as libusb-1.0 (version 2, bulk) and hidapi's libusb backend
// (version 1, HID) see them: descriptors, DAP_Info, JTAG sequences on the chain, the packet count.
#include <gtest/gtest.h>
#include <hidapi/hidapi.h>
#include <libusb-1.0/libusb.h>

#include <string>
#include <vector>

#include "vantrel_usb1sim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void load(const std::string &text) {
    ASSERT_EQ(usb1sim_load_scenario_text(text.c_str(), "."), 0) << usb1sim_last_error();
}

// The first device of the list, opened, its interface 0 claimed.
class BulkLink {
public:
    BulkLink() {
        libusb_init(&ctx_);
        libusb_device **list = nullptr;
        if (libusb_get_device_list(ctx_, &list) > 0 && libusb_open(list[0], &handle_) == 0)
            libusb_claim_interface(handle_, 0);
        libusb_free_device_list(list, 1);
    }
    ~BulkLink() {
        if (handle_) libusb_close(handle_);
        libusb_exit(ctx_);
    }
    BulkLink(const BulkLink &) = delete;
    BulkLink &operator=(const BulkLink &) = delete;

    int send(const Bytes &command) {
        Bytes copy = command;
        int done = 0;
        const int rc = libusb_bulk_transfer(handle_, 0x01, copy.data(), static_cast<int>(copy.size()), &done, 100);
        return rc == 0 ? done : rc;
    }
    Bytes receive() {
        Bytes answer(1024);
        int got = 0;
        const int rc = libusb_bulk_transfer(handle_, 0x81, answer.data(), 1024, &got, 100);
        answer.resize(rc == 0 ? static_cast<size_t>(got) : 0);
        return answer;
    }
    Bytes exchange(const Bytes &command) {
        send(command);
        return receive();
    }
    libusb_device_handle *handle() { return handle_; }

private:
    libusb_context *ctx_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
};

std::string infoText(const Bytes &answer) {
    return answer.size() > 2 && answer[1] > 0 ? std::string(answer.begin() + 2, answer.begin() + 1 + answer[1]) : "";
}

// From power-up: connect, five clocks with TMS 1, then 0 1 0 0 to Shift-DR, then 32 bits of TDO.
const Bytes kConnectJtag{0x02, 0x02};
const Bytes kReadIdcode{0x14, 5, 0x45, 0xFF, 0x01, 0x00, 0x41, 0x00, 0x02, 0x00, 0x80 | 0x20, 0, 0, 0, 0};

std::uint32_t idcodeOf(const Bytes &answer) {
    if (answer.size() < 6) return 0;
    return answer[2] | answer[3] << 8 | answer[4] << 16 | static_cast<std::uint32_t>(answer[5]) << 24;
}

TEST(DapDevice, VersionTwoIsAVendorInterfaceWithBulkEndpointsNamedCmsisDap) {
    load("cmsisdap version=2 serial=D2 packet_size=1024\nchip A idcode=0x0970203F irlen=4\n");
    BulkLink link;
    ASSERT_NE(link.handle(), nullptr);
    libusb_config_descriptor *config = nullptr;
    ASSERT_EQ(libusb_get_active_config_descriptor(libusb_get_device(link.handle()), &config), 0);
    const libusb_interface_descriptor &i = config->interface[0].altsetting[0];
    EXPECT_EQ(i.bInterfaceClass, 0xFF);
    ASSERT_EQ(i.bNumEndpoints, 2);
    EXPECT_EQ(i.endpoint[0].bmAttributes & 3, LIBUSB_TRANSFER_TYPE_BULK);
    EXPECT_EQ(i.endpoint[0].wMaxPacketSize, 512);  // a 1024-byte command is two USB packets
    unsigned char text[64] = {};
    ASSERT_GT(libusb_get_string_descriptor_ascii(link.handle(), i.iInterface, text, sizeof text), 0);
    libusb_free_config_descriptor(config);
    EXPECT_NE(std::string(reinterpret_cast<char *>(text)).find("CMSIS-DAP"), std::string::npos);

    EXPECT_EQ(infoText(link.exchange({0x00, 0x03})), "D2");
    EXPECT_EQ(link.exchange({0x00, 0xFF}), (Bytes{0x00, 2, 0x00, 0x04}));  // packet size 1024
    EXPECT_EQ(link.exchange({0x00, 0xF0}), (Bytes{0x00, 1, 0x03}));        // SWD and JTAG
    EXPECT_EQ(link.exchange({0x05, 0x00}), (Bytes{0xFF}));                 // DAP_Transfer: DAP_Invalid
}

TEST(DapDevice, JtagSequencesReadTheIdcodeOnlyOnceConnected) {
    load("cmsisdap version=2\nchip A idcode=0x0970203F irlen=4\n");
    BulkLink link;
    usb1sim_reset_counters(0);
    // Not connected, the pins are not driven: TDO reads high, no clock reaches the chain.
    EXPECT_EQ(idcodeOf(link.exchange(kReadIdcode)), 0xFFFFFFFFu);
    EXPECT_EQ(link.exchange(kConnectJtag), (Bytes{0x02, 0x02}));
    EXPECT_EQ(idcodeOf(link.exchange(kReadIdcode)), 0x0970203Fu);
    usb1sim_counters c{};
    ASSERT_EQ(usb1sim_get_counters(0, &c), 0);
    EXPECT_EQ(c.tck, 5 + 4 + 32);
    EXPECT_EQ(c.round_trips, 3);
}

TEST(DapDevice, WithoutJtagConnectFailsAndJtagCommandsAreInvalid) {
    load("cmsisdap version=2 jtag=no\nchip A idcode=0x0970203F irlen=4\n");
    BulkLink link;
    EXPECT_EQ(link.exchange({0x00, 0xF0}), (Bytes{0x00, 1, 0x01}));
    EXPECT_EQ(link.exchange(kConnectJtag), (Bytes{0x02, 0x00}));
    EXPECT_EQ(link.exchange(kReadIdcode), (Bytes{0xFF}));
}

TEST(DapDevice, MoreCommandsThanThePacketCountWaitUntilAnAnswerIsRead) {
    load("cmsisdap version=2 packet_count=2\nchip A idcode=0x0970203F irlen=4\n");
    BulkLink link;
    EXPECT_EQ(link.send({0x01, 0, 1}), 3);
    EXPECT_EQ(link.send({0x01, 0, 0}), 3);
    EXPECT_EQ(link.send({0x03}), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(link.receive(), (Bytes{0x01, 0x00}));
    EXPECT_EQ(link.send({0x03}), 1);
}

TEST(DapDevice, VersionOneAnswersHidReportsThroughHidapi) {
    load("cmsisdap version=1 serial=H1 product=\"Bench DAP\"\nchip A idcode=0x0970203F irlen=4\n");
    ASSERT_EQ(hid_init(), 0);
    hid_device_info *found = hid_enumerate(0x2E8A, 0x000C);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::wstring(found->product_string), L"Bench DAP");
    hid_device *dev = hid_open_path(found->path);
    hid_free_enumeration(found);
    ASSERT_NE(dev, nullptr);
    const auto exchange = [&](const Bytes &command) {
        Bytes report(65, 0);
        std::copy(command.begin(), command.end(), report.begin() + 1);
        EXPECT_EQ(hid_write(dev, report.data(), report.size()), 65);
        Bytes answer(64, 0);
        answer.resize(static_cast<size_t>(std::max(0, hid_read_timeout(dev, answer.data(), 64, 1000))));
        return answer;
    };
    const Bytes size = exchange({0x00, 0xFF});
    ASSERT_EQ(size.size(), 64u);  // whole reports
    EXPECT_EQ(size[2] | size[3] << 8, 64);
    exchange(kConnectJtag);
    EXPECT_EQ(idcodeOf(exchange(kReadIdcode)), 0x0970203Fu);
    hid_close(dev);
    hid_exit();
    EXPECT_EQ(usb1sim_open_handle_count(), 0);
    EXPECT_EQ(usb1sim_transfers_in_flight(), 0);
}

}  // namespace
