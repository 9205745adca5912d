// SPDX-License-Identifier: GPL-3.0-or-later
// A CMSIS-DAP v1 probe through hidapi's libusb backend: one 64-byte report per command packet and
// per answer, so that both versions go through the same USB library.
#include <hidapi.h>

#include <array>
#include <cwchar>

#include "probe/cmsisdap/dap_transport.h"
#include "text/errors.h"

namespace vantrel {

namespace {

constexpr int reportBytes = 64;
constexpr int readTimeoutMs = 1000;
constexpr int drainTimeoutMs = 20;
constexpr int drainLimit = 256;

std::string narrow(const wchar_t *text) {
    std::string result;
    for (; text && *text; ++text) result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}

class HidTransport : public DapTransport {
public:
    explicit HidTransport(DapLocation where) : where_(std::move(where)) {}
    ~HidTransport() override { close(); }
    HidTransport(const HidTransport &) = delete;
    HidTransport &operator=(const HidTransport &) = delete;

    void open() override;
    void close() override;
    int maxPacketSize() const override { return reportBytes; }
    void send(std::span<const std::uint8_t> packet, const RequestPurpose &what) override;
    std::size_t receive(std::span<std::uint8_t> answer, const RequestPurpose &what) override;
    void drain() override {
        std::array<unsigned char, reportBytes> rest{};
        for (int i = 0; device_ && i < drainLimit; ++i)
            if (hid_read_timeout(device_, rest.data(), rest.size(), drainTimeoutMs) <= 0) break;
    }

private:
    DapLocation where_;
    hid_device *device_ = nullptr;

    std::string path() const;
    bool listed() const { return !path().empty(); }

    // hidapi has one error for every failure: a probe no longer listed is gone from the bus.
    [[noreturn]] void transferFailed(Transfer transfer, std::size_t bytes, int got, const RequestPurpose &what) const {
        const bool gone = device_ && !listed();
        ErrorInfo info = dapProbeInfo(where_, gone ? ErrorKind::ProbeUnplugged : ErrorKind::AdapterNoAnswer);
        info.transfer = transfer;
        info.bytes = static_cast<std::int64_t>(bytes);
        info.got = got;
        if (device_ && !gone) info.detail = narrow(hid_error(device_));
        setPurpose(info, what);
        throw EAdapterError(info);
    }
};

// The probe's HID interface among those of its IDs: by serial number where it has one (hidapi
// does not tell bus and address apart). Empty when it is not there.
std::string HidTransport::path() const {
    hid_device_info *all = hid_enumerate(where_.vid, where_.pid);
    std::string found;
    for (hid_device_info *d = all; d && found.empty(); d = d->next)
        if (d->interface_number == where_.interfaceNumber && narrow(d->serial_number) == where_.serial) found = d->path;
    hid_free_enumeration(all);
    return found;
}

void HidTransport::open() {
    if (device_) return;
    if (hid_init() != 0) throw EAdapterError(dapProbeInfo(where_, ErrorKind::ProbeOpenFailed));
    const std::string path = this->path();
    if (path.empty()) throw EAdapterError(dapProbeInfo(where_, ErrorKind::ProbeUnplugged));
    device_ = hid_open_path(path.c_str());
    if (!device_) {
        ErrorInfo info = dapProbeInfo(where_, ErrorKind::ProbeOpenFailed);
        info.detail = narrow(hid_error(nullptr));
        throw EAdapterError(info);
    }
}

void HidTransport::close() {
    if (device_) hid_close(device_);
    device_ = nullptr;
}

// A report starts with its number, 0 for a device that has none; the rest is padded.
void HidTransport::send(std::span<const std::uint8_t> packet, const RequestPurpose &what) {
    if (!device_ || packet.size() > reportBytes) transferFailed(Transfer::Write, packet.size(), -1, what);
    std::array<unsigned char, reportBytes + 1> report{};
    std::copy(packet.begin(), packet.end(), report.begin() + 1);
    const int sent = hid_write(device_, report.data(), report.size());
    if (sent != static_cast<int>(report.size())) transferFailed(Transfer::Write, packet.size(), sent, what);
}

std::size_t HidTransport::receive(std::span<std::uint8_t> answer, const RequestPurpose &what) {
    if (!device_) transferFailed(Transfer::Read, answer.size(), -1, what);
    const int got = hid_read_timeout(device_, answer.data(), answer.size(), readTimeoutMs);
    if (got <= 0) transferFailed(Transfer::Read, answer.size(), got < 0 ? 0 : got, what);
    return static_cast<std::size_t>(got);
}

}  // namespace

std::unique_ptr<DapTransport> makeHidTransport(const DapLocation &where) {
    return std::make_unique<HidTransport>(where);
}

}  // namespace vantrel
