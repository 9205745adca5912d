// SPDX-License-Identifier: GPL-3.0-or-later
// libftdi1 calls for one channel. When opening fails, libusb is asked directly why, so that the
// message can tell a missing access right from a busy device or a bound kernel driver.
#include "probe/ftdi/ftdi_usb.h"

#include <ftdi.h>
#include <libusb.h>

#include <thread>

#include "text/errors.h"

namespace vantrel {

namespace {

// A short latency keeps small replies quick; send-immediate does the rest.
constexpr unsigned char latencyMs = 1;
constexpr auto idleReadPause = std::chrono::microseconds(100);

// Why libftdi1 could not open or claim the channel, asked of libusb itself; libusb's name for an
// error that has no kind of its own goes into the detail.
ErrorInfo openFailure(libusb_device *dev, int channel) {
    ErrorInfo why;
    why.kind = ErrorKind::ProbeOpenFailed;
    libusb_device_handle *handle = nullptr;
    const int rc = libusb_open(dev, &handle);
    if (rc == LIBUSB_ERROR_ACCESS) {
        why.kind = ErrorKind::ProbeNoAccess;
        return why;
    }
    if (rc == LIBUSB_ERROR_NO_DEVICE) {
        why.kind = ErrorKind::ProbeUnplugged;
        return why;
    }
    if (rc != 0) {
        why.detail = libusb_error_name(rc);
        return why;
    }
    if (libusb_kernel_driver_active(handle, channel) == 1) {
        why.kind = ErrorKind::ProbeSerialDriver;
    } else {
        const int claim = libusb_claim_interface(handle, channel);
        if (claim == 0) libusb_release_interface(handle, channel);
        if (claim == LIBUSB_ERROR_BUSY) why.kind = ErrorKind::ProbeBusy;
        if (claim == LIBUSB_ERROR_ACCESS) why.kind = ErrorKind::ProbeNoAccess;
    }
    libusb_close(handle);
    return why;
}

std::optional<FtdiChip> chipOfType(ftdi_chip_type type) {
    switch (type) {
        case TYPE_2232C:
            return FtdiChip::FT2232D;
        case TYPE_2232H:
            return FtdiChip::FT2232H;
        case TYPE_4232H:
            return FtdiChip::FT4232H;
        case TYPE_232H:
            return FtdiChip::FT232H;
        default:
            return std::nullopt;
    }
}

// The device at bus and address among those with the VID:PID; null when it is gone.
libusb_device *deviceAt(ftdi_device_list *list, const FtdiLocation &where) {
    for (ftdi_device_list *at = list; at; at = at->next)
        if (libusb_get_bus_number(at->dev) == where.bus && libusb_get_device_address(at->dev) == where.address)
            return at->dev;
    return nullptr;
}

ErrorInfo kindOnly(ErrorKind kind) {
    ErrorInfo info;
    info.kind = kind;
    return info;
}

}  // namespace

FtdiUsb::~FtdiUsb() {
    close();
}

// libftdi1's own words for the last failure go into the values, unless libusb already named it.
void FtdiUsb::fail(ErrorInfo info) const {
    const char *detail = ctx_ ? ftdi_get_error_string(ctx_) : nullptr;
    if (detail && *detail && info.detail.empty()) info.detail = detail;
    throw EAdapterError(withProbe(std::move(info)));
}

ErrorInfo FtdiUsb::withProbe(ErrorInfo info) const {
    info.probeName = probe_.probeName;
    info.bus = probe_.bus;
    info.address = probe_.address;
    info.channel = probe_.channel;
    return info;
}

ErrorInfo FtdiUsb::transferInfo(Transfer transfer, std::int64_t bytes, std::int64_t got,
                                const RequestPurpose &what) const {
    ErrorInfo info;
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = transfer;
    info.bytes = bytes;
    info.got = got;
    setPurpose(info, what);
    return withProbe(std::move(info));
}

void FtdiUsb::open(const FtdiLocation &where, const std::string &name) {
    close();
    probe_ = {};
    probe_.probeName = name;
    probe_.bus = where.bus;
    probe_.address = where.address;
    probe_.channel = channelLetter(where.channel);
    ctx_ = ftdi_new();
    if (!ctx_) throw EAdapterError(transferInfo(Transfer::Setup, -1, -1, {}));
    try {
        if (ftdi_set_interface(ctx_, static_cast<ftdi_interface>(INTERFACE_A + where.channel)) < 0)
            fail(kindOnly(ErrorKind::ProbeOpenFailed));
        ftdi_device_list *list = nullptr;
        if (ftdi_usb_find_all(ctx_, &list, where.vid, where.pid) < 0) fail(kindOnly(ErrorKind::ProbeOpenFailed));
        libusb_device *dev = deviceAt(list, where);
        const int rc = dev ? ftdi_usb_open_dev(ctx_, dev) : 0;
        const ErrorInfo why = dev && rc < 0 ? openFailure(dev, where.channel) : ErrorInfo{};
        ftdi_list_free(&list);
        if (!dev) fail(kindOnly(ErrorKind::ProbeUnplugged));
        if (rc < 0) fail(why);
        if (!chip()) fail(kindOnly(ErrorKind::ProbeNotMpsse));
        prepare();
    } catch (...) {
        close();
        throw;
    }
}

// A clean start: no leftovers from an earlier program, then MPSSE mode.
void FtdiUsb::prepare() {
    const auto setup = [&](RequestStep step) { fail(transferInfo(Transfer::Setup, -1, -1, {step})); };
    if (ftdi_usb_reset(ctx_) < 0) setup(RequestStep::UsbReset);
    if (ftdi_tcioflush(ctx_) < 0) setup(RequestStep::FlushBuffers);
    if (ftdi_set_latency_timer(ctx_, latencyMs) < 0) setup(RequestStep::SetLatencyTimer);
    if (ftdi_set_bitmode(ctx_, 0, BITMODE_RESET) < 0) setup(RequestStep::ResetBitMode);
    if (ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE) < 0) setup(RequestStep::EnableMpsse);
}

void FtdiUsb::close() {
    if (!ctx_) return;
    if (ctx_->usb_dev) {
        ftdi_set_bitmode(ctx_, 0, BITMODE_RESET);
        ftdi_usb_close(ctx_);
    }
    ftdi_free(ctx_);
    ctx_ = nullptr;
}

std::optional<FtdiChip> FtdiUsb::chip() const {
    if (!ctx_) return std::nullopt;
    return chipOfType(ctx_->type);
}

void FtdiUsb::write(std::span<const std::uint8_t> bytes, const RequestPurpose &what) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (!ctx_) throw EAdapterError(transferInfo(Transfer::Write, size, -1, what));
    const int n = ftdi_write_data(ctx_, bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0) fail(transferInfo(Transfer::Write, size, -1, what));
    if (static_cast<std::size_t>(n) != bytes.size()) fail(transferInfo(Transfer::Write, size, n, what));
}

void FtdiUsb::read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout, const RequestPurpose &what) {
    const std::size_t got = readSome(bytes, timeout, what);
    if (got != bytes.size())
        throw EAdapterError(transferInfo(Transfer::Read, static_cast<std::int64_t>(bytes.size()),
                                         static_cast<std::int64_t>(got), what));
}

std::size_t FtdiUsb::readSome(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout,
                              const RequestPurpose &what) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (!ctx_) throw EAdapterError(transferInfo(Transfer::Read, size, -1, what));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const int n = ftdi_read_data(ctx_, bytes.data() + got, static_cast<int>(bytes.size() - got));
        if (n < 0) fail(transferInfo(Transfer::Read, size, static_cast<std::int64_t>(got), what));
        got += static_cast<std::size_t>(n);
        if (got == bytes.size() || std::chrono::steady_clock::now() > deadline) break;
        if (n == 0) std::this_thread::sleep_for(idleReadPause);
    }
    return got;
}

void FtdiUsb::purge() {
    if (ctx_) ftdi_tcioflush(ctx_);
}

}  // namespace vantrel
