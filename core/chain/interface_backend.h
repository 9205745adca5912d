// SPDX-License-Identifier: GPL-3.0-or-later
// The scan layer over a TJTAGInterface: a probe that walks to named TAP states itself and shifts
// whole bytes (the Vantrel adapter's request protocol, and the fakes of tests).
#pragma once

#include <memory>
#include <vector>

#include "chain/scan_backend.h"
#include "model/jtag_interface.h"

namespace vantrel {

class JtagInterfaceBackend : public ScanBackend {
public:
    // Shifts at most this many bytes per request, the adapter's buffer.
    static constexpr std::int32_t maxShiftBytes = 255;

    explicit JtagInterfaceBackend(TJTAGInterface &intf) : intf_(&intf) {}
    explicit JtagInterfaceBackend(std::unique_ptr<TJTAGInterface> intf)
        : owned_(std::move(intf)), intf_(owned_.get()) {}

    TJTAGInterface &jtagInterface() const { return *intf_; }

    void open() override { intf_->Open(); }
    void close() override { intf_->Close(); }
    ProbeCapabilities capabilities() const override;
    void execute(std::span<const ScanOp> ops) override;
    // The adapter sets its own clock.
    std::uint32_t setTckFrequency(std::uint32_t) override { return 0; }
    std::uint32_t tckFrequency() const override { return 0; }

private:
    void shift(const ScanOp &op);
    void shiftChunk(std::int64_t firstClock, std::int32_t bytes, const ScanOp &op, std::int64_t padding);

    std::unique_ptr<TJTAGInterface> owned_;
    TJTAGInterface *intf_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace vantrel
