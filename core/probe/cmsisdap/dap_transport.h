// SPDX-License-Identifier: GPL-3.0-or-later
// The USB side of a CMSIS-DAP probe: command packets out and answers in, over bulk endpoints
// (version 2, libusb-1.0) or HID reports (version 1, hidapi's libusb backend). The libraries'
// types stay in the .cpp files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "text/error_info.h"

namespace vantrel {

// Where a probe sits on the bus and how it talks.
struct DapLocation {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    int interfaceNumber = 0;
    int version = 2;      // 2: bulk endpoints, 1: HID
    std::string serial;   // empty: none, or not read
    std::string product;  // the product string, which names the probe
};

class DapTransport {
public:
    virtual ~DapTransport() = default;
    // Throws EAdapterError saying why (ProbeUnplugged, ProbeNoAccess, ProbeBusy, ProbeOpenFailed).
    virtual void open() = 0;
    virtual void close() = 0;
    // The most bytes one packet carries over this transport (a HID report: 64).
    virtual int maxPacketSize() const = 0;
    // One command packet; throws EAdapterError naming `what` unless all of it went out.
    virtual void send(std::span<const std::uint8_t> packet, const RequestPurpose &what) = 0;
    // One answer into `answer` (at least one packet long); the bytes that came. Throws
    // EAdapterError naming `what` when none came.
    virtual std::size_t receive(std::span<std::uint8_t> answer, const RequestPurpose &what) = 0;
    // Drops answers still on their way, after a failure left commands and answers out of step.
    virtual void drain() = 0;
};

// The values every error of this probe carries: its name and place on the bus.
ErrorInfo dapProbeInfo(const DapLocation &where, ErrorKind kind);

std::unique_ptr<DapTransport> makeBulkTransport(const DapLocation &where);
std::unique_ptr<DapTransport> makeHidTransport(const DapLocation &where);

}  // namespace vantrel
