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

const std::string udevHint =
    "Die udev-Regel packaging/60-vantrel-jtag.rules nach /etc/udev/rules.d kopieren, \"udevadm control --reload\" "
    "ausführen und die Sonde neu einstecken.";

std::string channelName(int channel) {
    return std::string("Kanal ") + channelLetter(channel);
}

// Why opening failed: its kind and the German words for it.
struct OpenFailure {
    ErrorKind kind = ErrorKind::ProbeOpenFailed;
    std::string text;
    std::string libusbName;  // libusb's name for an error it gave no kind of its own
};

// Why libftdi1 could not open or claim the channel, asked of libusb itself.
OpenFailure openFailure(libusb_device *dev, int channel) {
    libusb_device_handle *handle = nullptr;
    const int rc = libusb_open(dev, &handle);
    if (rc == LIBUSB_ERROR_ACCESS)
        return {ErrorKind::ProbeNoAccess, "keine Zugriffsrechte auf das USB-Gerät. " + udevHint, {}};
    if (rc == LIBUSB_ERROR_NO_DEVICE)
        return {ErrorKind::ProbeUnplugged, "die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.", {}};
    if (rc != 0)
        return {ErrorKind::ProbeOpenFailed,
                std::string("USB-Gerät lässt sich nicht öffnen (") + libusb_error_name(rc) + ").",
                libusb_error_name(rc)};
    OpenFailure why;
    if (libusb_kernel_driver_active(handle, channel) == 1) {
        why = {ErrorKind::ProbeSerialDriver,
               channelName(channel) +
                   " ist an den seriellen Treiber des Kernels (ftdi_sio) gebunden und lässt sich nicht lösen. Den "
                   "Treiber für diesen Kanal lösen (unbind von ftdi_sio) oder ihn mit einer udev-Regel fernhalten.",
               {}};
    } else {
        const int claim = libusb_claim_interface(handle, channel);
        if (claim == 0) libusb_release_interface(handle, channel);
        if (claim == LIBUSB_ERROR_BUSY)
            why = {ErrorKind::ProbeBusy,
                   "von einem anderen Programm belegt (Debugger, Programmiergerät, serielles Terminal). Das Programm "
                   "beenden und erneut versuchen.",
                   {}};
        else if (claim == LIBUSB_ERROR_ACCESS)
            why = {ErrorKind::ProbeNoAccess, "keine Zugriffsrechte auf das USB-Gerät. " + udevHint, {}};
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

// libftdi1's own words for the last failure go in brackets, when it has any; in the values, unless
// libusb already named the failure.
void FtdiUsb::fail(ErrorInfo info, const std::string &what) const {
    const char *detail = ctx_ ? ftdi_get_error_string(ctx_) : nullptr;
    const bool hasDetail = detail && *detail;
    if (hasDetail && info.detail.empty()) info.detail = detail;
    throw EAdapterError(withProbe(std::move(info)),
                        label_ + ": " + what + (hasDetail ? std::string(" (") + detail + ")" : std::string()));
}

ErrorInfo FtdiUsb::withProbe(ErrorInfo info) const {
    info.probeName = probe_.probeName;
    info.bus = probe_.bus;
    info.address = probe_.address;
    info.channel = probe_.channel;
    return info;
}

ErrorInfo FtdiUsb::transferInfo(Transfer transfer, std::int64_t bytes, std::int64_t got,
                                const std::string &what) const {
    ErrorInfo info;
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = transfer;
    info.bytes = bytes;
    info.got = got;
    info.step = what;
    return withProbe(std::move(info));
}

void FtdiUsb::open(const FtdiLocation &where, const std::string &label, const std::string &name) {
    close();
    label_ = label;
    probe_ = {};
    probe_.probeName = name;
    probe_.bus = where.bus;
    probe_.address = where.address;
    probe_.channel = channelLetter(where.channel);
    ctx_ = ftdi_new();
    if (!ctx_)
        throw EAdapterError(transferInfo(Transfer::Setup, -1, -1, {}),
                            label_ + ": libftdi1 lässt sich nicht einrichten");
    try {
        if (ftdi_set_interface(ctx_, static_cast<ftdi_interface>(INTERFACE_A + where.channel)) < 0)
            fail(kindOnly(ErrorKind::ProbeOpenFailed), channelName(where.channel) + " gibt es nicht");
        ftdi_device_list *list = nullptr;
        if (ftdi_usb_find_all(ctx_, &list, where.vid, where.pid) < 0)
            fail(kindOnly(ErrorKind::ProbeOpenFailed), "USB-Geräte lassen sich nicht auflisten");
        libusb_device *dev = deviceAt(list, where);
        const int rc = dev ? ftdi_usb_open_dev(ctx_, dev) : 0;
        const OpenFailure why = dev && rc < 0 ? openFailure(dev, where.channel) : OpenFailure{};
        ftdi_list_free(&list);
        if (!dev)
            fail(kindOnly(ErrorKind::ProbeUnplugged),
                 "die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.");
        if (rc < 0) {
            ErrorInfo info = kindOnly(why.kind);
            info.detail = why.libusbName;
            fail(std::move(info), why.text.empty() ? std::string("USB-Gerät lässt sich nicht öffnen") : why.text);
        }
        if (!chip())
            fail(kindOnly(ErrorKind::ProbeNotMpsse), "dieser FTDI-Chip hat kein MPSSE und taugt nicht für JTAG");
        prepare();
    } catch (...) {
        close();
        throw;
    }
}

// A clean start: no leftovers from an earlier program, then MPSSE mode.
void FtdiUsb::prepare() {
    const auto setup = [&](const char *what) { fail(transferInfo(Transfer::Setup, -1, -1, what), what); };
    if (ftdi_usb_reset(ctx_) < 0) setup("USB-Reset");
    if (ftdi_tcioflush(ctx_) < 0) setup("Puffer leeren");
    if (ftdi_set_latency_timer(ctx_, latencyMs) < 0) setup("Latenz-Timer setzen");
    if (ftdi_set_bitmode(ctx_, 0, BITMODE_RESET) < 0) setup("Bitmodus zurücksetzen");
    if (ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE) < 0) setup("MPSSE-Modus einschalten");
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

void FtdiUsb::write(std::span<const std::uint8_t> bytes, const std::string &what) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (!ctx_)
        throw EAdapterError(transferInfo(Transfer::Write, size, -1, what), label_ + ": nicht geöffnet (" + what + ")");
    const int n = ftdi_write_data(ctx_, bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0)
        fail(transferInfo(Transfer::Write, size, -1, what), std::to_string(bytes.size()) + " Bytes senden, " + what);
    if (static_cast<std::size_t>(n) != bytes.size())
        fail(transferInfo(Transfer::Write, size, n, what),
             std::to_string(n) + " von " + std::to_string(bytes.size()) + " Bytes gesendet, " + what);
}

void FtdiUsb::read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout, const std::string &what) {
    const std::size_t got = readSome(bytes, timeout, what);
    if (got != bytes.size())
        throw EAdapterError(
            transferInfo(Transfer::Read, static_cast<std::int64_t>(bytes.size()), static_cast<std::int64_t>(got), what),
            label_ + ": " + std::to_string(bytes.size()) + " Bytes erwartet, " + std::to_string(got) + " erhalten, " +
                what);
}

std::size_t FtdiUsb::readSome(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout,
                              const std::string &what) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (!ctx_)
        throw EAdapterError(transferInfo(Transfer::Read, size, -1, what), label_ + ": nicht geöffnet (" + what + ")");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const int n = ftdi_read_data(ctx_, bytes.data() + got, static_cast<int>(bytes.size() - got));
        if (n < 0)
            fail(transferInfo(Transfer::Read, size, static_cast<std::int64_t>(got), what),
                 std::to_string(bytes.size()) + " Bytes lesen, " + std::to_string(got) + " erhalten, " + what);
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
