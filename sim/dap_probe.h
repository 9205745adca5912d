// SPDX-License-Identifier: GPL-3.0-or-later
// One simulated CMSIS-DAP probe: version 2 with a vendor-class interface and bulk endpoints, or
// version 1 with a HID interface and 64-byte reports over interrupt endpoints. Its commands drive
// the JTAG pins of one chain; answers wait in order until the host reads them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "usb_probe.h"

namespace vantrel::sim {

constexpr int kDapDefaultVendor = 0x2E8A;
constexpr int kDapDefaultProduct = 0x000C;

struct DapSettings {
    int version = 2;       // 1: HID, 2: bulk
    int packetSize = 512;  // DAP_Info's packet size; the HID report size for version 1
    int packetCount = 4;   // commands the probe buffers before it takes no more
    bool jtag = true;      // the JTAG bit of the capabilities, and the JTAG commands
    std::string product;   // the product string; empty: the default of the version
};

class DapProbe : public UsbProbe {
public:
    DapProbe(Board &board, DapSettings settings);

    const DapSettings settings;
    std::string productString;

    void powerUp() override;
    // A bus reset drops the answers not yet read; the probe stays connected or not.
    void busReset() override { answers_.clear(); }
    int control(int requestType, int request, int value, int index, std::uint8_t *data, int size) override;
    // A command packet (an OUT transfer longer than the packet size is several packets); every
    // command is carried out at once and its answer waits for an IN transfer.
    int transferOut(int endpoint, const std::uint8_t *data, int size) override;
    // The oldest answer: as long as the command made it (version 2), a whole report (version 1).
    int transferIn(int endpoint, std::uint8_t *data, int size, bool *idle) override;
    // An IN transfer with no answer waiting ends in a timeout after this long.
    int idleWaitMs(int) const override { return kIdleWaitMs; }
    bool idleInWaitsForAnswer() const override { return true; }
    std::size_t waiting(int endpoint) const override;
    std::vector<std::uint8_t> deviceDescriptor() const override;
    std::vector<std::uint8_t> configDescriptor() const override;
    int interfaceCount() const override { return 1; }
    bool highSpeed() const override { return settings.version == 2 && settings.packetSize >= 512; }

    // What the probe did with a command packet: its answer.
    std::vector<std::uint8_t> command(const std::uint8_t *data, std::size_t size);
    bool connected() const { return connected_; }
    std::uint32_t clockHz() const { return clockHz_; }

private:
    static constexpr int kIdleWaitMs = 1000;

    long long rawClocks() const override { return chain.clocks(); }
    bool isOutEndpoint(int endpoint) const;
    bool isInEndpoint(int endpoint) const;
    // One command at `data`: appends its answer, returns the bytes it took (0: cut short).
    std::size_t one(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer);
    std::size_t info(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer) const;
    std::size_t pins(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer);
    std::size_t swjSequence(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer);
    std::size_t jtagSequence(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer);
    std::size_t execute(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &answer);
    // One TCK period on the pins when the probe drives them: TDO sampled before the rising edge.
    bool clock(bool tms, bool tdi);

    std::deque<std::vector<std::uint8_t>> answers_;
    bool connected_ = false;
    std::uint32_t clockHz_ = 1'000'000;
    bool tdi_ = true, tms_ = true, trst_ = true, srst_ = true, tck_ = false;
    std::vector<std::uint8_t> runIn_, runOut_;
};

}  // namespace vantrel::sim
