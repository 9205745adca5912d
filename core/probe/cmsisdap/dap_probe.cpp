// SPDX-License-Identifier: GPL-3.0-or-later
// The CMSIS-DAP probe backend: DAP_Info and DAP_Connect on opening, then batches of JTAG
// sequences with several packets in flight.
#include "probe/cmsisdap/dap_probe.h"

#include <algorithm>
#include <cstdio>

#include "probe/cmsisdap/dap_protocol.h"
#include "text/errors.h"

namespace vantrel {

namespace {

constexpr std::size_t infoHeader = 2;  // command and length
constexpr int bulkDefaultPacket = 64;
constexpr int largestPacket = 1024;

std::string hex(std::uint8_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

std::vector<std::uint8_t> clockCommand(std::uint32_t hz) {
    return {dap::swjClock, static_cast<std::uint8_t>(hz), static_cast<std::uint8_t>(hz >> 8),
            static_cast<std::uint8_t>(hz >> 16), static_cast<std::uint8_t>(hz >> 24)};
}

const RequestPurpose sequencesWhat{RequestStep::JtagSequences};

// A failed transfer names the command it carried, or whose answer it waited for.
template <class Transfer>
auto naming(std::uint8_t command, Transfer &&transfer) {
    try {
        return transfer();
    } catch (const EAdapterError &e) {
        ErrorInfo info = e.info();
        if (!info.dapCommand.empty()) throw;
        info.dapCommand = dap::commandName(command);
        throw EAdapterError(info);
    }
}

}  // namespace

CmsisDapProbe::CmsisDapProbe(DapLocation where)
    : where_(std::move(where)),
      usb_(where_.version == 1 ? makeHidTransport(where_) : makeBulkTransport(where_)),
      encoder_(bulkDefaultPacket) {}

CmsisDapProbe::~CmsisDapProbe() {
    close();
}

void CmsisDapProbe::check(std::uint8_t command, std::size_t got, std::size_t needs, bool hasStatus,
                          const RequestPurpose &what) const {
    const auto fail = [&](ErrorKind kind) {
        ErrorInfo info = dapProbeInfo(where_, kind);
        info.dapCommand = dap::commandName(command);
        info.bytes = static_cast<std::int64_t>(needs);
        info.got = static_cast<std::int64_t>(got);
        setPurpose(info, what);
        if (kind == ErrorKind::DapWrongAnswer)
            info.detail = answer_[0] == dap::invalid ? hex(answer_[0]) + ", DAP_Invalid" : hex(answer_[0]);
        throw EAdapterError(info);
    };
    if (got == 0) fail(ErrorKind::DapShortAnswer);
    if (answer_[0] != command) fail(ErrorKind::DapWrongAnswer);
    if (got < std::min<std::size_t>(needs, 2)) fail(ErrorKind::DapShortAnswer);
    if (hasStatus && answer_[1] == dap::error) fail(ErrorKind::DapCommandFailed);
    if (got < needs) fail(ErrorKind::DapShortAnswer);
}

std::span<const std::uint8_t> CmsisDapProbe::exchange(const std::vector<std::uint8_t> &command, std::size_t needs,
                                                      const RequestPurpose &what, bool hasStatus) {
    naming(command[0], [&] { usb_->send(command, what); });
    const std::size_t got = naming(command[0], [&] { return usb_->receive(answer_, what); });
    check(command[0], got, needs, hasStatus, what);
    return {answer_.data(), got};
}

std::vector<std::uint8_t> CmsisDapProbe::infoItem(std::uint8_t id, const RequestPurpose &what) {
    const auto answer = exchange({dap::info, id}, infoHeader, what, false);
    // An answer cut short of the length it gives is short, not an item with less in it (a probe
    // "without JTAG").
    const std::size_t length = answer[1];
    check(dap::info, answer.size(), infoHeader + length, false, what);
    return {answer.begin() + infoHeader, answer.begin() + static_cast<std::ptrdiff_t>(infoHeader + length)};
}

// The probe refuses JTAG: in its capabilities, or when asked to connect.
void CmsisDapProbe::noJtag(std::uint8_t command) const {
    ErrorInfo info = dapProbeInfo(where_, ErrorKind::ProbeNoJtag);
    info.dapCommand = dap::commandName(command);
    throw EAdapterError(info);
}

void CmsisDapProbe::open() {
    if (open_) return;
    usb_->open();
    // Room for any answer until DAP_Info tells the packet size.
    answer_.assign(static_cast<std::size_t>(std::min(usb_->maxPacketSize(), largestPacket)), 0);
    try {
        usb_->drain();
        const RequestPurpose info{RequestStep::ReadProbeInfo};
        const auto caps = infoItem(dap::infoCapabilities, info);
        if (caps.empty() || !(caps[0] & dap::capabilityJtag)) noJtag(dap::info);
        const auto size = infoItem(dap::infoPacketSize, info);
        int packetSize = size.size() >= 2 ? size[0] | size[1] << 8 : bulkDefaultPacket;
        packetSize = std::clamp(packetSize, bulkDefaultPacket, usb_->maxPacketSize());
        encoder_.setPacketSize(packetSize);
        answer_.assign(static_cast<std::size_t>(packetSize), 0);
        const auto count = infoItem(dap::infoPacketCount, info);
        packetCount_ = count.empty() || count[0] == 0 ? 1 : count[0];

        const RequestPurpose connect{RequestStep::ConnectJtag};
        if (exchange({dap::connect, dap::portJtag}, 2, connect, false)[1] != dap::portJtag) noJtag(dap::connect);
        exchange(clockCommand(tck_), 2, {RequestStep::SetTck, tck_});
        // nTRST and nRESET released: the probe drives nothing else of the board.
        exchange({dap::swjPins, dap::pinTrst | dap::pinSrst, dap::pinTrst | dap::pinSrst, 0, 0, 0, 0}, 2, connect,
                 false);
        exchange({dap::hostStatus, dap::connectLed, 1}, 2, connect);
    } catch (...) {
        usb_->close();
        throw;
    }
    open_ = true;
    inStep_ = true;
}

void CmsisDapProbe::close() {
    if (open_) {
        try {
            const RequestPurpose release{RequestStep::ReleaseProbe};
            if (!inStep_) usb_->drain();
            exchange({dap::hostStatus, dap::connectLed, 0}, 2, release);
            exchange({dap::disconnect}, 2, release);
        } catch (const EAdapterError &) {
            // The probe is let go either way; nothing more can be done for it.
        }
    }
    usb_->close();
    open_ = false;
}

ProbeCapabilities CmsisDapProbe::capabilities() const {
    ProbeCapabilities caps;
    caps.clocksBits = true;
    caps.hasTrst = true;
    caps.hasSrst = true;
    caps.maxTck = highestTck;
    return caps;
}

// A packet that holds a scan is named by it (an instruction load, a data pass), not by the walk
// before it; else by its first named operation.
const RequestPurpose &CmsisDapProbe::packetWhat(std::span<const ScanOp> ops, const DapPacket &packet) const {
    const RequestPurpose *named = nullptr;
    for (std::size_t i = packet.firstOp; i <= packet.lastOp && i < ops.size(); ++i) {
        if (ops[i].what.step == RequestStep::None) continue;
        if (ops[i].kind == ScanOpKind::Shift) return ops[i].what;
        if (!named) named = &ops[i].what;
    }
    return named ? *named : sequencesWhat;
}

void CmsisDapProbe::execute(std::span<const ScanOp> ops) {
    open();
    if (!inStep_) {
        usb_->drain();
        inStep_ = true;
    }
    encoder_.encode(ops);
    const auto &packets = encoder_.packets();
    inStep_ = false;
    const auto inFlight = static_cast<std::size_t>(packetCount_);
    for (std::size_t first = 0; first < packets.size(); first += inFlight) {
        const std::size_t end = std::min(packets.size(), first + inFlight);
        for (std::size_t p = first; p < end; ++p)
            naming(packets[p].bytes[0], [&] { usb_->send(packets[p].bytes, packetWhat(ops, packets[p])); });
        for (std::size_t p = first; p < end; ++p) {
            const RequestPurpose &what = packetWhat(ops, packets[p]);
            const std::size_t got = naming(packets[p].bytes[0], [&] { return usb_->receive(answer_, what); });
            const bool hasStatus = packets[p].bytes[0] == dap::jtagSequence;
            check(packets[p].bytes[0], got, packets[p].answerBytes, hasStatus, what);
            DapEncoder::decode(packets[p], {answer_.data(), got}, ops);
        }
    }
    inStep_ = true;
}

std::uint32_t CmsisDapProbe::setTckFrequency(std::uint32_t hz) {
    const std::uint32_t wanted = std::clamp<std::uint32_t>(hz, 1, highestTck);
    if (open_) exchange(clockCommand(wanted), 2, {RequestStep::SetTck, wanted});
    tck_ = wanted;
    return tck_;
}

}  // namespace vantrel
