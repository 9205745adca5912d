// SPDX-License-Identifier: GPL-3.0-or-later
// Listing CMSIS-DAP probes through libusb-1.0: every device's interfaces and their strings.
#include "probe/cmsisdap/dap_discovery.h"

#include <libusb.h>

#include <array>
#include <optional>

#include "text/errors.h"

namespace vantrel {

namespace {

constexpr int stringBytes = 128;
constexpr int hidClass = LIBUSB_CLASS_HID;
constexpr int vendorClass = LIBUSB_CLASS_VENDOR_SPEC;

std::string stringOf(libusb_device_handle *handle, int index) {
    std::array<unsigned char, stringBytes> text{};
    if (index == 0 ||
        libusb_get_string_descriptor_ascii(handle, static_cast<std::uint8_t>(index), text.data(), stringBytes) <= 0)
        return {};
    return reinterpret_cast<const char *>(text.data());
}

bool namesDap(const std::string &text) {
    return text.find("CMSIS-DAP") != std::string::npos;
}

bool hasBulkPair(const libusb_interface_descriptor &s) {
    bool in = false, out = false;
    for (int e = 0; e < s.bNumEndpoints; ++e) {
        if ((s.endpoint[e].bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
        ((s.endpoint[e].bEndpointAddress & LIBUSB_ENDPOINT_IN) ? in : out) = true;
    }
    return in && out;
}

// The device's CMSIS-DAP interface, version 2 before version 1; none when it has none.
std::optional<DapLocation> describe(libusb_device *dev) {
    libusb_device_descriptor descriptor{};
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_device_descriptor(dev, &descriptor) != 0) return std::nullopt;
    if (libusb_get_active_config_descriptor(dev, &config) != 0) return std::nullopt;
    libusb_device_handle *handle = nullptr;
    std::optional<DapLocation> found;
    if (libusb_open(dev, &handle) == 0) {
        const std::string product = stringOf(handle, descriptor.iProduct);
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface_descriptor &s = config->interface[i].altsetting[0];
            const bool dapNamed = namesDap(stringOf(handle, s.iInterface));
            int version = 0;
            if (s.bInterfaceClass == vendorClass && hasBulkPair(s) && dapNamed) version = 2;
            if (s.bInterfaceClass == hidClass && (dapNamed || namesDap(product))) version = 1;
            if (version == 0 || (found && found->version >= version)) continue;
            DapLocation where;
            where.vid = descriptor.idVendor;
            where.pid = descriptor.idProduct;
            where.bus = libusb_get_bus_number(dev);
            where.address = libusb_get_device_address(dev);
            where.interfaceNumber = s.bInterfaceNumber;
            where.version = version;
            where.product = product;
            where.serial = stringOf(handle, descriptor.iSerialNumber);
            found = where;
        }
        libusb_close(handle);
    }
    libusb_free_config_descriptor(config);
    return found;
}

}  // namespace

std::string DapProbeEntry::displayName() const {
    std::string name = (location.product.empty() ? std::string("CMSIS-DAP") : location.product) + " (CMSIS-DAP v" +
                       std::to_string(location.version) + ")";
    if (!location.serial.empty()) name += ", Seriennummer " + location.serial;
    return name;
}

std::unique_ptr<CmsisDapProbe> DapProbeEntry::makeProbe() const {
    return std::make_unique<CmsisDapProbe>(location);
}

std::vector<DapProbeEntry> discoverDapProbes() {
    libusb_context *ctx = nullptr;
    ErrorInfo info;
    info.kind = ErrorKind::ProbeSearchFailed;
    info.probeFamily = ProbeFamily::CmsisDap;
    if (libusb_init(&ctx) != 0) throw EAdapterError(info);
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    if (n < 0) {
        info.detail = libusb_error_name(static_cast<int>(n));
        libusb_exit(ctx);
        throw EAdapterError(info);
    }
    std::vector<DapProbeEntry> entries;
    for (ssize_t i = 0; i < n; ++i)
        if (auto where = describe(list[i])) entries.push_back({*where});
    libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    return entries;
}

}  // namespace vantrel
