// SPDX-License-Identifier: GPL-3.0-or-later
// A CMSIS-DAP probe as a backend of the scan layer: version 2 over bulk endpoints or version 1
// over HID reports, JTAG through DAP_JTAG_Sequence.
#pragma once

#include <memory>
#include <vector>

#include "chain/scan_backend.h"
#include "probe/cmsisdap/dap_encoder.h"
#include "probe/cmsisdap/dap_transport.h"

namespace vantrel {

class CmsisDapProbe : public ScanBackend {
public:
    static constexpr std::uint32_t defaultTck = 1'000'000;
    // What a probe is asked for at most; it sets the nearest it can make.
    static constexpr std::uint32_t highestTck = 10'000'000;

    explicit CmsisDapProbe(DapLocation where);
    ~CmsisDapProbe() override;
    CmsisDapProbe(const CmsisDapProbe &) = delete;
    CmsisDapProbe &operator=(const CmsisDapProbe &) = delete;

    const DapLocation &location() const { return where_; }
    // From DAP_Info once open: the packet size and how many packets the probe buffers.
    int packetSize() const { return encoder_.packetSize(); }
    int packetCount() const { return packetCount_; }

    // Opens the USB side, reads the probe's information (a probe without JTAG is refused, named
    // as such), connects in JTAG mode, sets TCK, releases nTRST and nRESET and lights the connect LED.
    void open() override;
    // LED off, DAP_Disconnect, and the probe let go.
    void close() override;
    ProbeCapabilities capabilities() const override;
    // The batch's packets, up to the packet count in flight before their answers are read.
    void execute(std::span<const ScanOp> ops) override;
    std::uint32_t setTckFrequency(std::uint32_t hz) override;
    std::uint32_t tckFrequency() const override { return tck_; }

private:
    DapLocation where_;
    std::unique_ptr<DapTransport> usb_;
    DapEncoder encoder_;
    int packetCount_ = 1;
    std::uint32_t tck_ = defaultTck;
    std::vector<std::uint8_t> answer_;
    bool open_ = false;
    bool inStep_ = true;  // false after a failure: answers still on their way are dropped first

    // One command and its answer, checked; the answer's bytes.
    std::span<const std::uint8_t> exchange(const std::vector<std::uint8_t> &command, std::size_t needs,
                                           const RequestPurpose &what, bool hasStatus = true);
    // Checks an answer: its command byte, its status (where it has one), its length.
    void check(std::uint8_t command, std::size_t got, std::size_t needs, bool hasStatus,
               const RequestPurpose &what) const;
    [[noreturn]] void noJtag(std::uint8_t command) const;
    std::vector<std::uint8_t> infoItem(std::uint8_t id, const RequestPurpose &what);
    const RequestPurpose &packetWhat(std::span<const ScanOp> ops, const DapPacket &packet) const;
};

}  // namespace vantrel
