// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI probe backend: libftdi1 for the USB side, the MPSSE encoder for the commands.
#include "probe/ftdi/ftdi_probe.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "probe/ftdi/mpsse_commands.h"
#include "text/errors.h"

namespace vantrel {

namespace {

constexpr auto syncTimeout = std::chrono::milliseconds(500);
// A round may take its clocks twice over, and a second more, before its reply counts as missing.
constexpr std::int64_t baseTimeoutMs = 1000;
constexpr std::int64_t clockAllowance = 2;
constexpr std::int64_t msPerSecond = 1000;

std::string hex(std::uint8_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

std::string chipName(FtdiChip chip) {
    return std::string(chipInfo(chip).displayName);
}

const RequestPurpose genericWhat{RequestStep::MpsseCommands};

}  // namespace

FtdiProbe::FtdiProbe(ProbeLayout layout, FtdiLocation where)
    : layout_(std::move(layout)),
      where_(std::move(where)),
      encoder_(layout_),
      tck_(tckSetting(layout_.chip, defaultTck, layout_.highestTck())) {}

FtdiProbe::~FtdiProbe() {
    close();
}

void FtdiProbe::open() {
    if (open_) return;
    usb_.open(where_, layout_.name);
    try {
        if (usb_.chip() != layout_.chip) throw EAdapterError(wrongChipInfo(chipName(*usb_.chip()), {}, {}));
        synchronise(RequestStep::SyncOnOpen);
        usb_.write(setupCommands(layout_, tck_.divisor), {RequestStep::SetUpClockAndPins});
        synchronise(RequestStep::SyncAfterSetup);
    } catch (...) {
        usb_.close();
        throw;
    }
    encoder_.resetPins();
    open_ = true;
    inStep_ = true;
}

// A bad opcode must come back as 0xFA and the opcode: then the channel runs the MPSSE and every
// reply before it has been read. A command the chip rejected shows up as 0xFA and that command.
void FtdiProbe::synchronise(RequestStep when) {
    const RequestPurpose what{when};
    usb_.write(std::array{mpsse::syncOpcode}, what);
    std::array<std::uint8_t, 2> answer{};
    const std::size_t got = usb_.readSome(answer, syncTimeout, what);
    if (got == answer.size() && answer[0] == mpsse::badCommandReply && answer[1] == mpsse::syncOpcode) return;
    if (got == answer.size() && answer[0] == mpsse::badCommandReply)
        throw EAdapterError(wrongChipInfo({}, hex(answer[1]), when));
    ErrorInfo info = probeInfo(ErrorKind::ProbeNotMpsse);
    info.step = when;
    if (got > 0) info.detail = hex(answer[0]) + (got > 1 ? " " + hex(answer[1]) : std::string());
    throw EAdapterError(info);
}

ErrorInfo FtdiProbe::probeInfo(ErrorKind kind) const {
    ErrorInfo info;
    info.kind = kind;
    info.probeName = layout_.name;
    info.bus = where_.bus;
    info.address = where_.address;
    info.channel = channelLetter(where_.channel);
    return info;
}

ErrorInfo FtdiProbe::wrongChipInfo(const std::string &probeChip, const std::string &rejected, RequestStep when) const {
    ErrorInfo info = probeInfo(ErrorKind::ProbeWrongChip);
    info.layoutChip = chipName(layout_.chip);
    info.layoutFile = layout_.file;
    info.probeChip = probeChip;
    info.detail = rejected;
    info.step = when;
    return info;
}

void FtdiProbe::close() {
    if (open_) {
        try {
            usb_.write(shutdownCommands(layout_), {RequestStep::ReleaseProbe});
        } catch (const EAdapterError &) {
            // The channel is let go either way; nothing more can be done for it.
        }
    }
    usb_.close();
    open_ = false;
}

ProbeCapabilities FtdiProbe::capabilities() const {
    ProbeCapabilities caps;
    caps.clocksBits = true;
    caps.hasTrst = layout_.trst.has_value();
    caps.hasSrst = layout_.srst.has_value();
    caps.maxTck = layout_.highestTck();
    return caps;
}

// A round that holds a scan is named by it (an instruction load, a data pass), not by the walk to
// the shift state queued before it; else by its first named operation.
const RequestPurpose &FtdiProbe::roundWhat(std::span<const ScanOp> ops, const MpsseEncoder::Round &round) const {
    const RequestPurpose *named = nullptr;
    for (std::size_t i = round.firstOp; i <= round.lastOp && i < ops.size(); ++i) {
        if (ops[i].what.step == RequestStep::None) continue;
        if (ops[i].kind == ScanOpKind::Shift) return ops[i].what;
        if (!named) named = &ops[i].what;
    }
    return named ? *named : genericWhat;
}

void FtdiProbe::execute(std::span<const ScanOp> ops) {
    open();
    if (!inStep_) {
        usb_.purge();
        synchronise(RequestStep::SyncAfterError);
        inStep_ = true;
    }
    encoder_.encode(ops);
    inStep_ = false;
    for (const auto &round : encoder_.rounds()) {
        const RequestPurpose &what = roundWhat(ops, round);
        usb_.write(encoder_.commands(round), what);
        if (round.replyBytes == 0) continue;
        reply_.resize(static_cast<std::size_t>(round.replyBytes));
        const std::int64_t clockMs = round.clocks * clockAllowance * msPerSecond / std::max<std::int64_t>(tck_.hz, 1);
        usb_.read(reply_, std::chrono::milliseconds(baseTimeoutMs + clockMs), what);
        encoder_.decode(round, reply_);
    }
    inStep_ = true;
}

std::uint32_t FtdiProbe::setTckFrequency(std::uint32_t hz) {
    const TckSetting wanted = tckSetting(layout_.chip, hz, layout_.highestTck());
    if (open_) {
        std::vector<std::uint8_t> command;
        appendDivisor(command, wanted.divisor);
        usb_.write(command, {RequestStep::SetTck, wanted.hz});
    }
    tck_ = wanted;
    return tck_.hz;
}

}  // namespace vantrel
