// SPDX-License-Identifier: GPL-3.0-or-later
// A CMSIS-DAP v2 probe over libusb-1.0: its vendor interface claimed, packets out on its bulk OUT
// endpoint, answers in on its bulk IN endpoint.
#include <libusb.h>

#include <vector>

#include "probe/cmsisdap/dap_transport.h"
#include "text/errors.h"

namespace vantrel {

namespace {

constexpr unsigned transferTimeoutMs = 1000;
constexpr int highSpeedPacket = 512;
constexpr unsigned drainTimeoutMs = 20;
constexpr int drainLimit = 256;

class BulkTransport : public DapTransport {
public:
    explicit BulkTransport(DapLocation where) : where_(std::move(where)) {}
    ~BulkTransport() override { close(); }
    BulkTransport(const BulkTransport &) = delete;
    BulkTransport &operator=(const BulkTransport &) = delete;

    void open() override;
    void close() override;
    int maxPacketSize() const override { return 1 << 16; }
    void send(std::span<const std::uint8_t> packet, const RequestPurpose &what) override;
    std::size_t receive(std::span<std::uint8_t> answer, const RequestPurpose &what) override;
    void drain() override;

private:
    DapLocation where_;
    libusb_context *ctx_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
    unsigned char out_ = 0, in_ = 0;
    int usbPacket_ = highSpeedPacket;

    [[noreturn]] void fail(ErrorKind kind, const std::string &detail = {}) const {
        ErrorInfo info = dapProbeInfo(where_, kind);
        info.detail = detail;
        throw EAdapterError(info);
    }
    [[noreturn]] void transferFailed(Transfer transfer, std::size_t bytes, int got, int rc,
                                     const RequestPurpose &what) const {
        // A probe gone from the bus says so, with the transfer it was in.
        ErrorInfo info =
            dapProbeInfo(where_, rc == LIBUSB_ERROR_NO_DEVICE ? ErrorKind::ProbeUnplugged : ErrorKind::AdapterNoAnswer);
        info.transfer = transfer;
        info.bytes = static_cast<std::int64_t>(bytes);
        info.got = got;
        if (rc != 0 && rc != LIBUSB_ERROR_NO_DEVICE) info.detail = libusb_error_name(rc);
        setPurpose(info, what);
        throw EAdapterError(info);
    }
    libusb_device *find(libusb_device **list) const;
    void findEndpoints(libusb_device *dev);
};

libusb_device *BulkTransport::find(libusb_device **list) const {
    for (libusb_device **d = list; *d; ++d)
        if (libusb_get_bus_number(*d) == where_.bus && libusb_get_device_address(*d) == where_.address) return *d;
    return nullptr;
}

void BulkTransport::findEndpoints(libusb_device *dev) {
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0) return;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface_descriptor &s = config->interface[i].altsetting[0];
        if (s.bInterfaceNumber != where_.interfaceNumber) continue;
        for (int e = 0; e < s.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor &ep = s.endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
            // The first pair: a third endpoint (the trace output) comes after them.
            if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) && !in_) {
                in_ = ep.bEndpointAddress;
                usbPacket_ = ep.wMaxPacketSize > 0 ? ep.wMaxPacketSize : highSpeedPacket;
            } else if (!(ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) && !out_) {
                out_ = ep.bEndpointAddress;
            }
        }
    }
    libusb_free_config_descriptor(config);
}

void BulkTransport::open() {
    if (handle_) return;
    if (libusb_init(&ctx_) != 0) {
        ctx_ = nullptr;
        fail(ErrorKind::ProbeOpenFailed, "libusb_init");
    }
    libusb_device **list = nullptr;
    if (libusb_get_device_list(ctx_, &list) < 0) list = nullptr;
    libusb_device *dev = list ? find(list) : nullptr;
    int rc = dev ? libusb_open(dev, &handle_) : LIBUSB_ERROR_NO_DEVICE;
    if (rc == 0) findEndpoints(dev);
    if (list) libusb_free_device_list(list, 1);
    if (rc == 0 && (!in_ || !out_)) rc = LIBUSB_ERROR_NOT_FOUND;
    if (rc == 0) rc = libusb_claim_interface(handle_, where_.interfaceNumber);
    if (rc == 0) return;
    close();
    switch (rc) {
        case LIBUSB_ERROR_ACCESS:
            fail(ErrorKind::ProbeNoAccess);
        case LIBUSB_ERROR_NO_DEVICE:
            fail(ErrorKind::ProbeUnplugged);
        case LIBUSB_ERROR_BUSY:
            fail(ErrorKind::ProbeBusy);
        default:
            fail(ErrorKind::ProbeOpenFailed, libusb_error_name(rc));
    }
}

void BulkTransport::close() {
    if (handle_) {
        libusb_release_interface(handle_, where_.interfaceNumber);
        libusb_close(handle_);
        handle_ = nullptr;
    }
    if (ctx_) libusb_exit(ctx_);
    ctx_ = nullptr;
    in_ = out_ = 0;
}

void BulkTransport::send(std::span<const std::uint8_t> packet, const RequestPurpose &what) {
    if (!handle_) transferFailed(Transfer::Write, packet.size(), -1, 0, what);
    int done = 0;
    const int rc = libusb_bulk_transfer(handle_, out_, const_cast<unsigned char *>(packet.data()),
                                        static_cast<int>(packet.size()), &done, transferTimeoutMs);
    if (rc != 0 || done != static_cast<int>(packet.size()))
        transferFailed(Transfer::Write, packet.size(), done, rc, what);
}

// The buffer is a whole number of USB packets, so that an answer never overflows it.
std::size_t BulkTransport::receive(std::span<std::uint8_t> answer, const RequestPurpose &what) {
    if (!handle_) transferFailed(Transfer::Read, answer.size(), -1, 0, what);
    int got = 0;
    const int length = static_cast<int>(answer.size()) / usbPacket_ * usbPacket_;
    const int rc = libusb_bulk_transfer(handle_, in_, answer.data(),
                                        length > 0 ? length : static_cast<int>(answer.size()), &got, transferTimeoutMs);
    if (rc != 0) transferFailed(Transfer::Read, answer.size(), got, rc, what);
    return static_cast<std::size_t>(got);
}

void BulkTransport::drain() {
    if (!handle_) return;
    std::vector<unsigned char> rest(static_cast<std::size_t>(usbPacket_) * 2);
    int got = 0;
    for (int i = 0; i < drainLimit; ++i)
        if (libusb_bulk_transfer(handle_, in_, rest.data(), static_cast<int>(rest.size()), &got, drainTimeoutMs) != 0)
            break;
}

}  // namespace

ErrorInfo dapProbeInfo(const DapLocation &where, ErrorKind kind) {
    ErrorInfo info;
    info.kind = kind;
    info.probeFamily = ProbeFamily::CmsisDap;
    info.probeName = where.product.empty() ? std::string("CMSIS-DAP") : where.product;
    info.bus = where.bus;
    info.address = where.address;
    return info;
}

std::unique_ptr<DapTransport> makeBulkTransport(const DapLocation &where) {
    return std::make_unique<BulkTransport>(where);
}

}  // namespace vantrel
