// SPDX-License-Identifier: GPL-3.0-or-later
// An FTDI MPSSE probe as a backend of the scan layer: one channel of an FT2232D, FT2232H,
// FT4232H or FT232H, wired as its layout says.
#pragma once

#include <string>
#include <vector>

#include "chain/scan_backend.h"
#include "probe/ftdi/ftdi_usb.h"
#include "probe/ftdi/mpsse_clock.h"
#include "probe/ftdi/mpsse_encoder.h"
#include "probe/ftdi/probe_layout.h"

namespace vantrel {

class FtdiProbe : public ScanBackend {
public:
    // TCK until one is asked for, or the layout's highest when that is lower.
    static constexpr std::uint32_t defaultTck = 1'000'000;

    FtdiProbe(ProbeLayout layout, FtdiLocation where);
    ~FtdiProbe() override;
    // The encoder refers to the layout held here.
    FtdiProbe(const FtdiProbe &) = delete;
    FtdiProbe &operator=(const FtdiProbe &) = delete;

    const ProbeLayout &layout() const { return layout_; }
    const FtdiLocation &location() const { return where_; }

    // Opens the channel, checks that it answers MPSSE commands (a wrong channel or a chip
    // without MPSSE is named), then sets clock and pins, the buffers last.
    void open() override;
    // Buffers off, reset lines released, and the channel let go.
    void close() override;
    ProbeCapabilities capabilities() const override;
    // One write of the whole batch and one read of its TDO bytes, more only when the replies would
    // not fit the chip's buffer.
    void execute(std::span<const ScanOp> ops) override;
    std::uint32_t setTckFrequency(std::uint32_t hz) override;
    std::uint32_t tckFrequency() const override { return tck_.hz; }

private:
    ProbeLayout layout_;
    FtdiLocation where_;
    FtdiUsb usb_;
    MpsseEncoder encoder_;
    TckSetting tck_;
    std::vector<std::uint8_t> reply_;
    bool open_ = false;
    bool inStep_ = true;  // false after a failure: the reply stream is synchronised again first

    // Checks that the channel echoes a bad command as an MPSSE does; `when` names the moment.
    void synchronise(RequestStep when);
    // The values of an error of this probe: its layout's name and where it sits.
    ErrorInfo probeInfo(ErrorKind kind) const;
    // ProbeWrongChip: the chip the probe has (when known) or the command it rejected, and when.
    ErrorInfo wrongChipInfo(const std::string &probeChip, const std::string &rejected, RequestStep when) const;
    const RequestPurpose &roundWhat(std::span<const ScanOp> ops, const MpsseEncoder::Round &round) const;
};

}  // namespace vantrel
