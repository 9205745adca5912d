// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI device's bulk endpoints: commands into a channel's MPSSE, its answers back in packets
// that each start with the two modem-status bytes, as the chips send them.
#include "ftdi_probe.h"

#include <algorithm>

namespace vantrel::sim {

namespace {

constexpr int kEndpointIn = 0x80;
constexpr int kBitmodeMpsse = 0x02;
// Modem status (CTS and DSR high) and line status (transmitter empty) of an idle channel.
constexpr std::uint8_t kModemStatus = 0x32;
constexpr std::uint8_t kLineStatus = 0x60;
constexpr int kStatusBytes = 2;

}  // namespace

FtdiProbe::FtdiProbe(Board &board, FtdiChip type, int wired)
    : UsbProbe(board), chip(ftdiChipInfo(type)), description(chip.product), wiredChannel(wired) {
    vendor = kFtdiVendor;
    product = chip.productId;
    for (int i = 0; i < chip.channels; ++i)
        channels_.push_back(std::make_unique<FtdiChannel>(chip, i == wiredChannel ? &chain : nullptr));
}

void FtdiProbe::powerUp() {
    chain.powerUp();
    resetChannels();
}

void FtdiProbe::resetChannels() {
    for (auto &c : channels_) {
        c->mpsse.reset();
        c->mpsse.output().clear();
        c->bitmode = 0;
        c->latencyMs = 16;
    }
}

// Channel c has its IN endpoint at 0x81 + 2c and its OUT endpoint at 0x02 + 2c.
int FtdiProbe::channelOfEndpoint(int endpoint) const {
    const int number = endpoint & 0x0F;
    const bool in = (endpoint & kEndpointIn) != 0;
    if ((endpoint & 0x70) || number == 0 || (number % 2 == 1) != in) return -1;
    const int c = in ? (number - 1) / 2 : (number - 2) / 2;
    return c < channelCount() ? c : -1;
}

bool FtdiProbe::mpsseActive(int c) const {
    return c < chip.mpsseChannels && channels_[static_cast<size_t>(c)]->bitmode == kBitmodeMpsse;
}

int FtdiProbe::latencyMs(int endpoint) const {
    const int c = channelOfEndpoint(endpoint);
    return c < 0 ? 16 : channels_[static_cast<size_t>(c)]->latencyMs;
}

std::size_t FtdiProbe::waiting(int endpoint) const {
    const int c = channelOfEndpoint(endpoint);
    if (c < 0 || !(endpoint & kEndpointIn)) return 1;
    return channels_[static_cast<size_t>(c)]->mpsse.output().size();
}

long long FtdiProbe::rawClocks() const {
    long long sum = 0;
    for (const auto &c : channels_) sum += c->mpsse.clocks();
    return sum;
}

int FtdiProbe::bulkOut(int endpoint, const std::uint8_t *data, int size) {
    if (!plugged) return kUsbErrorNoDevice;
    const int c = channelOfEndpoint(endpoint);
    if (c < 0 || (endpoint & kEndpointIn)) return kUsbErrorNotFound;
    countOut();
    if (const FaultRule *error = faults.hit(FaultKind::Error, kTransferBulkOut, -1)) return finish(error->param);
    int taken = std::max(size, 0);
    if (const FaultRule *cut = faults.hit(FaultKind::Short, kTransferBulkOut, -1))
        taken = std::max(0, taken - cut->param);
    // Outside MPSSE mode the bytes go out of the serial port, which nothing listens to.
    if (mpsseActive(c)) channels_[static_cast<size_t>(c)]->mpsse.write(data, static_cast<size_t>(taken));
    counters.outBytes += taken;
    return finish(taken);
}

// Packets of up to the endpoint's size, each starting with the status bytes; a packet shorter
// than that ends the transfer. Bytes a short-transfer fault holds back stay for the next one.
int FtdiProbe::bulkIn(int endpoint, std::uint8_t *data, int size, bool *idle) {
    if (!plugged) return kUsbErrorNoDevice;
    const int c = channelOfEndpoint(endpoint);
    if (c < 0 || !(endpoint & kEndpointIn)) return kUsbErrorNotFound;
    countIn();
    if (const FaultRule *error = faults.hit(FaultKind::Error, kTransferBulkIn, -1)) return finish(error->param);
    if (size < kStatusBytes) return finish(kUsbErrorOverflow);
    std::deque<std::uint8_t> &fifo = channels_[static_cast<size_t>(c)]->mpsse.output();
    size_t available = fifo.size();
    if (const FaultRule *cut = faults.hit(FaultKind::Short, kTransferBulkIn, -1))
        available -= std::min(available, static_cast<size_t>(std::max(cut->param, 0)));
    if (idle) *idle = fifo.empty();
    int at = 0;
    while (size - at >= kStatusBytes) {
        const int packet = std::min(chip.maxPacket, size - at);
        const auto take = std::min(static_cast<size_t>(packet - kStatusBytes), available);
        data[at] = kModemStatus;
        data[at + 1] = kLineStatus;
        std::copy_n(fifo.begin(), take, data + at + kStatusBytes);
        fifo.erase(fifo.begin(), fifo.begin() + static_cast<std::ptrdiff_t>(take));
        available -= take;
        counters.inBytes += static_cast<long long>(take);
        at += kStatusBytes + static_cast<int>(take);
        if (kStatusBytes + static_cast<int>(take) < chip.maxPacket) break;
    }
    return finish(at);
}

}  // namespace vantrel::sim
