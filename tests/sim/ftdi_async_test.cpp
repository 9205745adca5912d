// SPDX-License-Identifier: GPL-3.0-or-later
// Asynchronous transfers on the libusb-1.0 stand-in, the way openocd drives an FTDI probe: a
// write and a read submitted together and completed by event handling.
#include <gtest/gtest.h>
#include <libusb-1.0/libusb.h>

#include "ftdi_link.h"

namespace vantrel::sim::test {
namespace {

struct Done {
    bool done = false;
};

void LIBUSB_CALL markDone(libusb_transfer *t) {
    static_cast<Done *>(t->user_data)->done = true;
}

class FtdiAsync : public ::testing::Test {
protected:
    void SetUp() override {
        loadFtdiScenario("ftdi chip=ft2232h\n");
        link_ = std::make_unique<FtdiLink>();
        ASSERT_TRUE(link_->isOpen());
    }
    void TearDown() override {
        for (libusb_transfer *t : transfers_) libusb_free_transfer(t);
    }
    libusb_transfer *transfer(unsigned char endpoint, std::vector<std::uint8_t> &buffer, Done &done) {
        libusb_transfer *t = libusb_alloc_transfer(0);
        transfers_.push_back(t);
        libusb_fill_bulk_transfer(t, link_->context()->usb_dev, endpoint, buffer.data(),
                                  static_cast<int>(buffer.size()), markDone, &done, 1000);
        return t;
    }
    // Handles events until both are done or a few rounds passed.
    static void handle(Done &a, Done &b) {
        for (int round = 0; round < 20 && !(a.done && b.done); ++round) {
            timeval tv{0, 100000};
            ASSERT_EQ(libusb_handle_events_timeout_completed(nullptr, &tv, nullptr), 0);
        }
    }

    std::unique_ptr<FtdiLink> link_;
    std::vector<libusb_transfer *> transfers_;
};

TEST_F(FtdiAsync, ReadSubmittedBeforeItsWriteGetsTheAnswer) {
    std::vector<std::uint8_t> out{kSetLow, 0x00, 0x0B, kLoopbackOn, kBytesOutInLsb, 3, 0, 9, 8, 7, 6, kSendImmediate};
    std::vector<std::uint8_t> in(512);
    Done wrote, read;
    libusb_transfer *r = transfer(0x81, in, read);
    libusb_transfer *w = transfer(0x02, out, wrote);
    ASSERT_EQ(libusb_submit_transfer(r), 0);
    ASSERT_EQ(libusb_submit_transfer(w), 0);
    EXPECT_EQ(libusb_submit_transfer(w), LIBUSB_ERROR_BUSY) << "already in flight";
    EXPECT_FALSE(wrote.done) << "nothing completes outside event handling";
    handle(wrote, read);
    ASSERT_TRUE(wrote.done && read.done);
    EXPECT_EQ(w->status, LIBUSB_TRANSFER_COMPLETED);
    EXPECT_EQ(w->actual_length, static_cast<int>(out.size()));
    ASSERT_EQ(r->actual_length, 2 + 4);
    EXPECT_EQ(std::vector<std::uint8_t>(in.begin() + 2, in.begin() + 6), (std::vector<std::uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(usb1sim_transfers_in_flight(), 0);
}

// With nothing to send, the chip answers with its status bytes when the latency timer runs out.
TEST_F(FtdiAsync, AnIdleReadEndsWithTheStatusBytesAfterTheLatencyTimer) {
    ASSERT_EQ(ftdi_set_latency_timer(link_->context(), 2), 0);
    std::vector<std::uint8_t> in(512);
    Done read, none;
    libusb_transfer *r = transfer(0x81, in, read);
    ASSERT_EQ(libusb_submit_transfer(r), 0);
    none.done = true;
    handle(read, none);
    ASSERT_TRUE(read.done);
    EXPECT_EQ(r->status, LIBUSB_TRANSFER_COMPLETED);
    EXPECT_EQ(r->actual_length, 2);
}

TEST_F(FtdiAsync, CancelledFailedAndUnpluggedTransfersReportTheirStatus) {
    std::vector<std::uint8_t> in(512), out{kReadLow};
    Done cancelled, failed;
    libusb_transfer *c = transfer(0x81, in, cancelled);
    ASSERT_EQ(libusb_submit_transfer(c), 0);
    ASSERT_EQ(libusb_cancel_transfer(c), 0);
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_OUT, USB1SIM_ANY, 0, 1, LIBUSB_ERROR_IO), 0);
    libusb_transfer *f = transfer(0x02, out, failed);
    ASSERT_EQ(libusb_submit_transfer(f), 0);
    handle(cancelled, failed);
    EXPECT_EQ(c->status, LIBUSB_TRANSFER_CANCELLED);
    EXPECT_EQ(f->status, LIBUSB_TRANSFER_ERROR);
    EXPECT_EQ(libusb_cancel_transfer(c), LIBUSB_ERROR_NOT_FOUND) << "no longer in flight";

    Done gone, none;
    libusb_transfer *g = transfer(0x81, in, gone);
    ASSERT_EQ(libusb_submit_transfer(g), 0);
    ASSERT_EQ(usb1sim_unplug(0), 0);
    none.done = true;
    handle(gone, none);
    EXPECT_EQ(g->status, LIBUSB_TRANSFER_NO_DEVICE);
    EXPECT_EQ(libusb_submit_transfer(g), LIBUSB_ERROR_NO_DEVICE);
}

}  // namespace
}  // namespace vantrel::sim::test
