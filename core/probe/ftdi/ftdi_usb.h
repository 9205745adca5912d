// SPDX-License-Identifier: GPL-3.0-or-later
// One FTDI channel opened through libftdi1 in MPSSE mode: opening with errors that say what to
// do, and writes and exact reads that fail loudly. libftdi1's types stay inside ftdi_usb.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "probe/ftdi/ftdi_chip.h"
#include "text/error_info.h"

struct ftdi_context;

namespace vantrel {

// Where a probe channel sits on the bus.
struct FtdiLocation {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    std::string serial;  // empty: none, or not read
    int channel = 0;     // 0 = A
};

class FtdiUsb {
public:
    FtdiUsb() = default;
    ~FtdiUsb();
    FtdiUsb(const FtdiUsb &) = delete;
    FtdiUsb &operator=(const FtdiUsb &) = delete;

    // Opens the channel and switches it to MPSSE mode. `name` (the layout's) names the probe in
    // errors' values. Throws EAdapterError saying why, its kind one of ProbeUnplugged, ProbeNoAccess,
    // ProbeBusy, ProbeSerialDriver, ProbeNotMpsse, ProbeOpenFailed (AdapterNoAnswer when preparing
    // the channel fails).
    void open(const FtdiLocation &where, const std::string &name = {});
    // Leaves MPSSE mode and lets the channel go; harmless when closed.
    void close();
    bool isOpen() const { return ctx_ != nullptr; }
    // The chip libftdi1 found; none for chips without an MPSSE.
    std::optional<FtdiChip> chip() const;

    // Throws EAdapterError naming `what` unless every byte went out.
    void write(std::span<const std::uint8_t> bytes, const RequestPurpose &what);
    // Reads exactly bytes.size() bytes; throws EAdapterError naming `what`, and how many came,
    // when the chip fails or sends fewer within `timeout`.
    void read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout, const RequestPurpose &what);
    // Reads what comes within `timeout`, up to bytes.size(); the count. Throws EAdapterError only
    // when libftdi1 fails.
    std::size_t readSome(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout, const RequestPurpose &what);
    // Drops what is buffered either way, after a failure left the streams out of step.
    void purge();

private:
    ftdi_context *ctx_ = nullptr;
    ErrorInfo probe_;  // the probe's values every error carries
    // Throws info, with the probe's values and libftdi1's words for the failure added.
    [[noreturn]] void fail(ErrorInfo info) const;
    ErrorInfo withProbe(ErrorInfo info) const;
    ErrorInfo transferInfo(Transfer transfer, std::int64_t bytes, std::int64_t got, const RequestPurpose &what) const;
    void prepare();
};

}  // namespace vantrel
