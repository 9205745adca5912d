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

// Why libftdi1 could not open or claim the channel, asked of libusb itself.
std::string openFailure(libusb_device *dev, int channel) {
    libusb_device_handle *handle = nullptr;
    const int rc = libusb_open(dev, &handle);
    if (rc == LIBUSB_ERROR_ACCESS) return "keine Zugriffsrechte auf das USB-Gerät. " + udevHint;
    if (rc == LIBUSB_ERROR_NO_DEVICE) return "die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.";
    if (rc != 0) return std::string("USB-Gerät lässt sich nicht öffnen (") + libusb_error_name(rc) + ").";
    std::string why;
    if (libusb_kernel_driver_active(handle, channel) == 1) {
        why = channelName(channel) +
              " ist an den seriellen Treiber des Kernels (ftdi_sio) gebunden und lässt sich nicht lösen. Den Treiber "
              "für diesen Kanal lösen (unbind von ftdi_sio) oder ihn mit einer udev-Regel fernhalten.";
    } else {
        const int claim = libusb_claim_interface(handle, channel);
        if (claim == 0) libusb_release_interface(handle, channel);
        if (claim == LIBUSB_ERROR_BUSY)
            why =
                "von einem anderen Programm belegt (Debugger, Programmiergerät, serielles Terminal). Das Programm "
                "beenden und erneut versuchen.";
        else if (claim == LIBUSB_ERROR_ACCESS)
            why = "keine Zugriffsrechte auf das USB-Gerät. " + udevHint;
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

}  // namespace

FtdiUsb::~FtdiUsb() {
    close();
}

// libftdi1's own words for the last failure go in brackets, when it has any.
void FtdiUsb::fail(const std::string &what) const {
    const char *detail = ctx_ ? ftdi_get_error_string(ctx_) : nullptr;
    const bool hasDetail = detail && *detail;
    throw EAdapterError(label_ + ": " + what + (hasDetail ? std::string(" (") + detail + ")" : std::string()));
}

void FtdiUsb::open(const FtdiLocation &where, const std::string &label) {
    close();
    label_ = label;
    ctx_ = ftdi_new();
    if (!ctx_) throw EAdapterError(label_ + ": libftdi1 lässt sich nicht einrichten");
    try {
        if (ftdi_set_interface(ctx_, static_cast<ftdi_interface>(INTERFACE_A + where.channel)) < 0)
            fail(channelName(where.channel) + " gibt es nicht");
        ftdi_device_list *list = nullptr;
        if (ftdi_usb_find_all(ctx_, &list, where.vid, where.pid) < 0) fail("USB-Geräte lassen sich nicht auflisten");
        libusb_device *dev = deviceAt(list, where);
        const int rc = dev ? ftdi_usb_open_dev(ctx_, dev) : 0;
        const std::string why = dev && rc < 0 ? openFailure(dev, where.channel) : std::string();
        ftdi_list_free(&list);
        if (!dev) fail("die Sonde ist nicht mehr am USB-Bus. Einstecken und neu suchen.");
        if (rc < 0) fail(why.empty() ? std::string("USB-Gerät lässt sich nicht öffnen") : why);
        if (!chip()) fail("dieser FTDI-Chip hat kein MPSSE und taugt nicht für JTAG");
        prepare();
    } catch (...) {
        close();
        throw;
    }
}

// A clean start: no leftovers from an earlier program, then MPSSE mode.
void FtdiUsb::prepare() {
    if (ftdi_usb_reset(ctx_) < 0) fail("USB-Reset");
    if (ftdi_tcioflush(ctx_) < 0) fail("Puffer leeren");
    if (ftdi_set_latency_timer(ctx_, latencyMs) < 0) fail("Latenz-Timer setzen");
    if (ftdi_set_bitmode(ctx_, 0, BITMODE_RESET) < 0) fail("Bitmodus zurücksetzen");
    if (ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE) < 0) fail("MPSSE-Modus einschalten");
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
    if (!ctx_) throw EAdapterError(label_ + ": nicht geöffnet (" + what + ")");
    const int n = ftdi_write_data(ctx_, bytes.data(), static_cast<int>(bytes.size()));
    if (n < 0) fail(std::to_string(bytes.size()) + " Bytes senden, " + what);
    if (static_cast<std::size_t>(n) != bytes.size())
        fail(std::to_string(n) + " von " + std::to_string(bytes.size()) + " Bytes gesendet, " + what);
}

void FtdiUsb::read(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout, const std::string &what) {
    const std::size_t got = readSome(bytes, timeout, what);
    if (got != bytes.size())
        throw EAdapterError(label_ + ": " + std::to_string(bytes.size()) + " Bytes erwartet, " + std::to_string(got) +
                            " erhalten, " + what);
}

std::size_t FtdiUsb::readSome(std::span<std::uint8_t> bytes, std::chrono::milliseconds timeout,
                              const std::string &what) {
    if (!ctx_) throw EAdapterError(label_ + ": nicht geöffnet (" + what + ")");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const int n = ftdi_read_data(ctx_, bytes.data() + got, static_cast<int>(bytes.size() - got));
        if (n < 0) fail(std::to_string(bytes.size()) + " Bytes lesen, " + std::to_string(got) + " erhalten, " + what);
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
