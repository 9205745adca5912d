// SPDX-License-Identifier: GPL-3.0-or-later
// One simulated FTDI USB device: its channels' MPSSE engines, the chain on one channel, the
// vendor requests, the bulk endpoints with their modem-status bytes, counters and faults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "ftdi_chip.h"
#include "mpsse.h"
#include "usb_probe.h"

namespace vantrel::sim {

struct FtdiChannel {
    FtdiChannel(const FtdiChipInfo &chip, JtagChain *chain) : mpsse(chip, chain) {}
    Mpsse mpsse;
    int bitmode = 0;
    int latencyMs = 16;
};

class FtdiProbe : public UsbProbe {
public:
    FtdiProbe(Board &board, FtdiChip chip, int wiredChannel);

    const FtdiChipInfo &chip;
    std::string description;
    const int wiredChannel;  // 0 for A

    // Plugging in: chain in Test-Logic-Reset, every channel in reset mode with empty buffers.
    void powerUp() override;
    // A bus reset: every channel in reset mode with empty buffers; the chain keeps its state.
    void busReset() override { resetChannels(); }
    int control(int requestType, int request, int value, int index, std::uint8_t *data, int size) override;
    int transferOut(int endpoint, const std::uint8_t *data, int size) override { return bulkOut(endpoint, data, size); }
    // idle: the chip had nothing to send, so its status-only packet comes when the latency timer
    // runs out.
    int transferIn(int endpoint, std::uint8_t *data, int size, bool *idle) override {
        return bulkIn(endpoint, data, size, idle);
    }
    int idleWaitMs(int endpoint) const override { return latencyMs(endpoint); }
    std::size_t waiting(int endpoint) const override;
    std::vector<std::uint8_t> deviceDescriptor() const override;
    std::vector<std::uint8_t> configDescriptor() const override;
    int interfaceCount() const override { return chip.channels; }
    bool highSpeed() const override { return chip.highSpeed; }

    int bulkOut(int endpoint, const std::uint8_t *data, int size);
    int bulkIn(int endpoint, std::uint8_t *data, int size, bool *idle);
    int latencyMs(int endpoint) const;
    void resetChannels();
    int channelCount() const { return static_cast<int>(channels_.size()); }
    FtdiChannel &channel(int i) { return *channels_[static_cast<size_t>(i)]; }

private:
    int standardRequest(int requestType, int request, int value, int index, std::uint8_t *data, int size);
    int vendorRequest(int requestType, int request, int value, int index, std::uint8_t *data, int size);
    int channelOfEndpoint(int endpoint) const;
    bool mpsseActive(int channel) const;
    long long rawClocks() const override;

    std::vector<std::unique_ptr<FtdiChannel>> channels_;
};

}  // namespace vantrel::sim
