// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI device's control endpoint: standard requests (descriptors, configuration) and the
// chip's vendor requests (reset and purge, latency timer, bit mode, modem status, EEPROM).
#include <algorithm>
#include <cstring>

#include "ftdi_probe.h"
#include "usb_descriptors.h"

namespace vantrel::sim {

namespace {

constexpr int kRequestTypeMask = 0x60;
constexpr int kStandardRequest = 0x00;
constexpr int kVendorRequest = 0x40;
constexpr int kDeviceToHost = 0x80;

// Standard requests (USB 2.0, 9.4).
constexpr int kGetStatus = 0x00;
constexpr int kClearFeature = 0x01;
constexpr int kGetDescriptor = 0x06;
constexpr int kGetConfiguration = 0x08;
constexpr int kSetConfiguration = 0x09;
constexpr int kSetInterface = 0x0B;

// The chip's vendor requests.
constexpr int kSioReset = 0x00;
constexpr int kSioModemCtrl = 0x01;
constexpr int kSioSetFlowCtrl = 0x02;
constexpr int kSioSetBaudRate = 0x03;
constexpr int kSioSetData = 0x04;
constexpr int kSioPollModemStatus = 0x05;
constexpr int kSioSetEventChar = 0x06;
constexpr int kSioSetErrorChar = 0x07;
constexpr int kSioSetLatencyTimer = 0x09;
constexpr int kSioGetLatencyTimer = 0x0A;
constexpr int kSioSetBitmode = 0x0B;
constexpr int kSioReadPins = 0x0C;
constexpr int kSioReadEeprom = 0x90;
// Values of kSioReset: the whole channel, or the data from the host, or the data to the host.
constexpr int kResetChannel = 0;
constexpr int kPurgeFromHost = 1;
constexpr int kPurgeToHost = 2;
constexpr int kBitmodeReset = 0x00;
constexpr int kBitmodeMpsse = 0x02;

constexpr std::uint8_t kModemStatus = 0x32;
constexpr std::uint8_t kLineStatus = 0x60;
constexpr std::uint8_t kBlankEeprom = 0xFF;

constexpr int kManufacturerString = 1;
constexpr int kProductString = 2;
constexpr int kSerialString = 3;
constexpr int kVendorClass = 0xFF;
constexpr int kBulk = 2;
constexpr int kBusPowered = 0x80;
constexpr int kMaxPowerMa = 100;

int answer(std::uint8_t *data, int size, const std::vector<std::uint8_t> &bytes) {
    const int n = std::min(size, static_cast<int>(bytes.size()));
    if (n > 0) std::memcpy(data, bytes.data(), static_cast<size_t>(n));
    return n;
}

}  // namespace

std::vector<std::uint8_t> FtdiProbe::deviceDescriptor() const {
    DeviceFields f;
    f.maxPacket0 = chip.highSpeed ? 64 : 8;
    f.vendor = vendor;
    f.product = product;
    f.bcdDevice = chip.bcdDevice;
    f.manufacturer = kManufacturerString;
    f.productString = kProductString;
    f.serial = serial.empty() ? 0 : kSerialString;
    return sim::deviceDescriptor(f);
}

std::vector<std::uint8_t> FtdiProbe::configDescriptor() const {
    std::vector<InterfaceFields> interfaces;
    interfaces.reserve(static_cast<std::size_t>(chip.channels));
    for (int c = 0; c < chip.channels; ++c)
        interfaces.push_back({c,
                              kVendorClass,
                              kVendorClass,
                              kVendorClass,
                              kProductString,
                              {{0x81 + 2 * c, kBulk, chip.maxPacket, 0}, {0x02 + 2 * c, kBulk, chip.maxPacket, 0}}});
    return sim::configDescriptor(interfaces, kBusPowered, kMaxPowerMa);
}

int FtdiProbe::control(int requestType, int request, int value, int index, std::uint8_t *data, int size) {
    if (!plugged) return kUsbErrorNoDevice;
    if (size < 0 || (size > 0 && !data)) return kUsbErrorInvalidParam;
    ++counters.control;
    if (const FaultRule *error = faults.hit(FaultKind::Error, kTransferControl, request)) return finish(error->param);
    int result = kUsbErrorPipe;
    if ((requestType & kRequestTypeMask) == kStandardRequest)
        result = standardRequest(requestType, request, value, index, data, size);
    else if ((requestType & kRequestTypeMask) == kVendorRequest)
        result = vendorRequest(requestType, request, value, index, data, size);
    return finish(result);
}

int FtdiProbe::standardRequest(int requestType, int request, int value, int index, std::uint8_t *data, int size) {
    const bool toHost = (requestType & kDeviceToHost) != 0;
    switch (request) {
        case kGetDescriptor: {
            if (!toHost) return kUsbErrorPipe;
            const int type = value >> 8, which = value & 0xFF;
            if (type == kDescriptorDevice) return answer(data, size, deviceDescriptor());
            if (type == kDescriptorConfig && which == 0) return answer(data, size, configDescriptor());
            if (type != kDescriptorString) return kUsbErrorPipe;
            if (which == 0) return answer(data, size, languageDescriptor());
            if (index != kLanguageEnglishUs) return kUsbErrorPipe;
            if (which == kManufacturerString) return answer(data, size, stringDescriptor(kFtdiManufacturer));
            if (which == kProductString) return answer(data, size, stringDescriptor(description));
            if (which == kSerialString && !serial.empty()) return answer(data, size, stringDescriptor(serial));
            return kUsbErrorPipe;
        }
        case kGetStatus:
            return toHost ? answer(data, size, {0, 0}) : kUsbErrorPipe;
        case kGetConfiguration:
            return toHost ? answer(data, size, {1}) : kUsbErrorPipe;
        case kSetConfiguration:
            return value == 0 || value == 1 ? 0 : kUsbErrorPipe;
        case kSetInterface:
            return value == 0 && index < chip.channels ? 0 : kUsbErrorPipe;
        case kClearFeature:
            return 0;
        default:
            return kUsbErrorPipe;
    }
}

// wIndex names the channel: 1 for A (0 too on a one-channel chip), 2 for B, ...; the baud rate
// request keeps part of its divisor in the high byte.
int FtdiProbe::vendorRequest(int requestType, int request, int value, int index, std::uint8_t *data, int size) {
    const bool toHost = (requestType & kDeviceToHost) != 0;
    if (request == kSioReadEeprom) return toHost ? answer(data, size, {kBlankEeprom, kBlankEeprom}) : kUsbErrorPipe;
    const int c = std::max((index & 0xFF) - 1, 0);
    if (c >= channelCount()) return kUsbErrorPipe;
    FtdiChannel &ch = channel(c);
    switch (request) {
        case kSioPollModemStatus:
            return toHost ? answer(data, size, {kModemStatus, kLineStatus}) : kUsbErrorPipe;
        case kSioGetLatencyTimer:
            return toHost ? answer(data, size, {static_cast<std::uint8_t>(ch.latencyMs)}) : kUsbErrorPipe;
        case kSioReadPins:
            return toHost ? answer(data, size, {ch.mpsse.lowPins()}) : kUsbErrorPipe;
        default:
            break;
    }
    if (toHost) return kUsbErrorPipe;
    switch (request) {
        case kSioReset:
            if (value == kResetChannel || value == kPurgeFromHost) ch.mpsse.purgeCommands();
            if (value == kResetChannel || value == kPurgeToHost) ch.mpsse.output().clear();
            return 0;
        case kSioSetLatencyTimer:
            if ((value & 0xFF) == 0) return kUsbErrorPipe;
            ch.latencyMs = value & 0xFF;
            return 0;
        case kSioSetBitmode: {
            const int mode = (value >> 8) & 0xFF;
            // Entering MPSSE mode starts the engine afresh; so does the reset mode.
            if (mode == kBitmodeReset || (mode == kBitmodeMpsse && ch.bitmode != kBitmodeMpsse)) ch.mpsse.reset();
            ch.bitmode = mode;
            return 0;
        }
        case kSioModemCtrl:
        case kSioSetFlowCtrl:
        case kSioSetBaudRate:
        case kSioSetData:
        case kSioSetEventChar:
        case kSioSetErrorChar:
            return 0;  // serial-port settings: accepted, and of no use to the MPSSE
        default:
            return kUsbErrorPipe;  // EEPROM writes and erases among them: no EEPROM to change
    }
}

}  // namespace vantrel::sim
