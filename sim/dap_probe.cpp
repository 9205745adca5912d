// SPDX-License-Identifier: GPL-3.0-or-later
// The CMSIS-DAP probe's USB side: descriptors, the control endpoint, and command packets in and
// answers out on its two endpoints.
#include "dap_probe.h"

#include <algorithm>
#include <cstring>

#include "usb_descriptors.h"

namespace vantrel::sim {

namespace {

constexpr int kEndpointOut = 0x01;
constexpr int kEndpointIn = 0x81;
constexpr int kRequestTypeMask = 0x60;
constexpr int kStandardRequest = 0x00;
constexpr int kDeviceToHost = 0x80;
constexpr int kRecipientInterface = 0x01;
constexpr int kGetStatus = 0x00;
constexpr int kClearFeature = 0x01;
constexpr int kGetDescriptor = 0x06;
constexpr int kGetConfiguration = 0x08;
constexpr int kSetConfiguration = 0x09;
constexpr int kSetInterface = 0x0B;
constexpr int kDescriptorReport = 0x22;

constexpr int kManufacturerString = 1;
constexpr int kProductString = 2;
constexpr int kSerialString = 3;
constexpr int kInterfaceString = 4;
constexpr int kVendorClass = 0xFF;
constexpr int kHidClass = 0x03;
constexpr int kBulk = 2;
constexpr int kInterrupt = 3;
constexpr int kBusPowered = 0x80;
constexpr int kMaxPowerMa = 100;
constexpr int kHighSpeedPacket = 512;
constexpr int kFullSpeedPacket = 64;

constexpr const char *kManufacturer = "Vantrel";
constexpr const char *kDefaultProduct = "Vantrel CMSIS-DAP";

// A vendor-defined report of 64 bytes each way, as CMSIS-DAP v1 probes describe theirs.
const std::vector<std::uint8_t> kReportDescriptor = {
    0x06, 0x00, 0xFF,                                                              // usage page (vendor)
    0x09, 0x01,                                                                    // usage 1
    0xA1, 0x01,                                                                    // collection (application)
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01, 0x81, 0x02,  // input: 64 bytes
    0x95, 0x40, 0x09, 0x01, 0x91, 0x02,                                            // output: 64 bytes
    0xC0,
};

int answer(std::uint8_t *data, int size, const std::vector<std::uint8_t> &bytes) {
    const int n = std::min(size, static_cast<int>(bytes.size()));
    if (n > 0) std::memcpy(data, bytes.data(), static_cast<size_t>(n));
    return n;
}

}  // namespace

DapProbe::DapProbe(Board &board, DapSettings s)
    : UsbProbe(board),
      settings(std::move(s)),
      productString(settings.product.empty() ? kDefaultProduct : settings.product) {
    vendor = kDapDefaultVendor;
    product = kDapDefaultProduct;
}

void DapProbe::powerUp() {
    chain.powerUp();
    answers_.clear();
    connected_ = false;
    tdi_ = tms_ = trst_ = srst_ = true;
    tck_ = false;
}

bool DapProbe::isOutEndpoint(int endpoint) const {
    return endpoint == kEndpointOut;
}

bool DapProbe::isInEndpoint(int endpoint) const {
    return endpoint == kEndpointIn;
}

std::size_t DapProbe::waiting(int endpoint) const {
    return isInEndpoint(endpoint) ? answers_.size() : 1;
}

std::vector<std::uint8_t> DapProbe::deviceDescriptor() const {
    DeviceFields f;
    f.maxPacket0 = 64;
    f.vendor = vendor;
    f.product = product;
    f.bcdDevice = 0x0100;
    f.manufacturer = kManufacturerString;
    f.productString = kProductString;
    f.serial = serial.empty() ? 0 : kSerialString;
    return sim::deviceDescriptor(f);
}

std::vector<std::uint8_t> DapProbe::configDescriptor() const {
    const int usbPacket = highSpeed() ? kHighSpeedPacket : std::min(settings.packetSize, kFullSpeedPacket);
    InterfaceFields i{0, kVendorClass, 0, 0, kInterfaceString, {}};
    if (settings.version == 1) {
        i.interfaceClass = kHidClass;
        i.endpoints = {{kEndpointIn, kInterrupt, settings.packetSize, 1},
                       {kEndpointOut, kInterrupt, settings.packetSize, 1}};
    } else {
        i.endpoints = {{kEndpointOut, kBulk, usbPacket, 0}, {kEndpointIn, kBulk, usbPacket, 0}};
    }
    return sim::configDescriptor({i}, kBusPowered, kMaxPowerMa);
}

int DapProbe::control(int requestType, int request, int value, int index, std::uint8_t *data, int size) {
    if (!plugged) return kUsbErrorNoDevice;
    if (size < 0 || (size > 0 && !data)) return kUsbErrorInvalidParam;
    ++counters.control;
    if (const FaultRule *error = faults.hit(FaultKind::Error, kTransferControl, request)) return finish(error->param);
    if ((requestType & kRequestTypeMask) != kStandardRequest) return finish(kUsbErrorPipe);
    const bool toHost = (requestType & kDeviceToHost) != 0;
    int result = kUsbErrorPipe;
    switch (request) {
        case kGetDescriptor: {
            const int type = value >> 8, which = value & 0xFF;
            if (!toHost) break;
            if ((requestType & 0x1F) == kRecipientInterface) {
                if (type == kDescriptorReport && settings.version == 1 && index == 0)
                    result = answer(data, size, kReportDescriptor);
                break;
            }
            if (type == kDescriptorDevice) result = answer(data, size, deviceDescriptor());
            if (type == kDescriptorConfig && which == 0) result = answer(data, size, configDescriptor());
            if (type != kDescriptorString) break;
            if (which == 0) result = answer(data, size, languageDescriptor());
            if (which == 0 || index != kLanguageEnglishUs) break;
            if (which == kManufacturerString) result = answer(data, size, stringDescriptor(kManufacturer));
            if (which == kProductString) result = answer(data, size, stringDescriptor(productString));
            if (which == kSerialString && !serial.empty()) result = answer(data, size, stringDescriptor(serial));
            if (which == kInterfaceString)
                result = answer(data, size, stringDescriptor(settings.version == 1 ? "CMSIS-DAP v1" : "CMSIS-DAP v2"));
            break;
        }
        case kGetStatus:
            if (toHost) result = answer(data, size, {0, 0});
            break;
        case kGetConfiguration:
            if (toHost) result = answer(data, size, {1});
            break;
        case kSetConfiguration:
            if (value == 0 || value == 1) result = 0;
            break;
        case kSetInterface:
            if (value == 0 && index == 0) result = 0;
            break;
        case kClearFeature:
            result = 0;
            break;
        default:
            break;
    }
    return finish(result);
}

// A probe buffers packetCount commands; one more is not taken (the host's transfer times out)
// until an answer has been read.
int DapProbe::transferOut(int endpoint, const std::uint8_t *data, int size) {
    if (!plugged) return kUsbErrorNoDevice;
    if (!isOutEndpoint(endpoint)) return kUsbErrorNotFound;
    countOut();
    if (const FaultRule *error = faults.hit(FaultKind::Error, kTransferBulkOut, -1)) return finish(error->param);
    if (const FaultRule *cut = faults.hit(FaultKind::Short, kTransferBulkOut, -1))
        return finish(std::max(0, std::max(size, 0) - cut->param));  // the packet never came whole
    int at = 0;
    while (at < size) {
        if (static_cast<int>(answers_.size()) >= settings.packetCount) return finish(at > 0 ? at : kUsbErrorTimeout);
        const int packet = std::min(size - at, settings.packetSize);
        answers_.push_back(command(data + at, static_cast<std::size_t>(packet)));
        at += packet;
    }
    counters.outBytes += at;
    return finish(at);
}

int DapProbe::transferIn(int endpoint, std::uint8_t *data, int size, bool *idle) {
    if (!plugged) return kUsbErrorNoDevice;
    if (!isInEndpoint(endpoint)) return kUsbErrorNotFound;
    countIn();
    if (idle) *idle = answers_.empty();
    if (const FaultRule *error = faults.hit(FaultKind::Error, kTransferBulkIn, -1)) return finish(error->param);
    if (answers_.empty()) return finish(kUsbErrorTimeout);
    std::vector<std::uint8_t> bytes = std::move(answers_.front());
    answers_.pop_front();
    if (settings.version == 1) bytes.resize(static_cast<std::size_t>(settings.packetSize), 0);
    if (static_cast<int>(bytes.size()) > size) return finish(kUsbErrorOverflow);
    int n = static_cast<int>(bytes.size());
    if (const FaultRule *cut = faults.hit(FaultKind::Short, kTransferBulkIn, -1)) n = std::max(0, n - cut->param);
    std::copy_n(bytes.begin(), n, data);
    counters.inBytes += n;
    return finish(n);
}

}  // namespace vantrel::sim
