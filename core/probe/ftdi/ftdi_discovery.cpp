// SPDX-License-Identifier: GPL-3.0-or-later
// Listing FTDI probes through libftdi1; the bus number and address come from libusb's device.
#include "probe/ftdi/ftdi_discovery.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>

#include "text/errors.h"

namespace vantrel {

namespace {

constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 3> ftdiOwnIds = {{
    {ftdiVendorId, ft2232ProductId},
    {ftdiVendorId, ft4232hProductId},
    {ftdiVendorId, ft232hProductId},
}};
constexpr int stringBytes = 128;

const std::string noStringsNote =
    "Die USB-Texte der Sonde sind nicht lesbar: keine Zugriffsrechte. Die udev-Regel "
    "packaging/60-vantrel-jtag.rules installieren und die Sonde neu einstecken.";

// Owns one libftdi1 context for listing.
struct Context {
    ftdi_context *ctx = ftdi_new();
    ~Context() {
        if (ctx) ftdi_free(ctx);
    }
};

FoundFtdiDevice describe(ftdi_context *ctx, libusb_device *dev, std::uint16_t vid, std::uint16_t pid) {
    FoundFtdiDevice found;
    found.identity.vid = vid;
    found.identity.pid = pid;
    found.bus = libusb_get_bus_number(dev);
    found.address = libusb_get_device_address(dev);
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(dev, &descriptor) == 0)
        found.identity.chip = chipByBcdDevice(descriptor.bcdDevice);
    std::array<char, stringBytes> manufacturer{}, product{}, serial{};
    found.stringsRead = ftdi_usb_get_strings2(ctx, dev, manufacturer.data(), stringBytes, product.data(), stringBytes,
                                              serial.data(), stringBytes) == 0;
    if (found.stringsRead) {
        found.manufacturer = manufacturer.data();
        found.identity.product = product.data();
        found.serial = serial.data();
    }
    return found;
}

}  // namespace

std::string FtdiProbeEntry::displayName() const {
    std::string name = layout.description + ", Kanal " + channelLetter(location.channel);
    if (!location.serial.empty()) name += ", Seriennummer " + location.serial;
    return name;
}

std::unique_ptr<FtdiProbe> FtdiProbeEntry::makeProbe() const {
    return makeProbe(layout);
}

std::unique_ptr<FtdiProbe> FtdiProbeEntry::makeProbe(const ProbeLayout &chosen) const {
    return std::make_unique<FtdiProbe>(chosen, location);
}

std::vector<FtdiProbeEntry> probeEntries(const std::vector<FoundFtdiDevice> &devices, const ProbeLayoutSet &layouts) {
    std::vector<FtdiProbeEntry> entries;
    for (const auto &device : devices) {
        const LayoutMatch match = layouts.match(device.identity);
        if (!match.layout) continue;
        for (const int channel : match.layout->channels) {
            FtdiProbeEntry entry;
            entry.layout = *match.layout;
            for (const ProbeLayout *other : match.alternatives) entry.alternatives.push_back(other->name);
            entry.location = {device.identity.vid, device.identity.pid, device.bus,
                              device.address,      device.serial,       channel};
            entry.manufacturer = device.manufacturer;
            entry.product = device.identity.product;
            if (!device.stringsRead) entry.note = noStringsNote;
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::vector<FoundFtdiDevice> findFtdiDevices(const std::vector<std::pair<std::uint16_t, std::uint16_t>> &ids) {
    Context context;
    ErrorInfo info;
    info.kind = ErrorKind::ProbeSearchFailed;
    if (!context.ctx) throw EAdapterError(info);
    std::vector<FoundFtdiDevice> found;
    for (const auto &[vid, pid] : ids) {
        ftdi_device_list *list = nullptr;
        if (ftdi_usb_find_all(context.ctx, &list, vid, pid) < 0) {
            info.detail = ftdi_get_error_string(context.ctx);
            throw EAdapterError(info);
        }
        for (ftdi_device_list *at = list; at; at = at->next) {
            const auto bus = libusb_get_bus_number(at->dev);
            const auto address = libusb_get_device_address(at->dev);
            const bool seen = std::any_of(found.begin(), found.end(), [&](const FoundFtdiDevice &d) {
                return d.bus == bus && d.address == address;
            });
            if (!seen) found.push_back(describe(context.ctx, at->dev, vid, pid));
        }
        ftdi_list_free(&list);
    }
    return found;
}

std::vector<FtdiProbeEntry> discoverFtdiProbes(const ProbeLayoutSet &layouts) {
    auto ids = layouts.usbIds();
    for (const auto &id : ftdiOwnIds)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return probeEntries(findFtdiDevices(ids), layouts);
}

}  // namespace vantrel
