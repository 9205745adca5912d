// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's world: chips on a board, adapters on busses, handles and the request log.
#include "world.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantrel::sim {

namespace {

constexpr int kOtherDeviceStall = -EPIPE;

void fillRecord(usb_device &record, usb_bus *bus, int devnum, int vendor, int product) {
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.filename, sizeof record.filename, "%03d", devnum);
    record.bus = bus;
    record.descriptor.bLength = 18;
    record.descriptor.bDescriptorType = 1;
    record.descriptor.bcdUSB = 0x0110;
    record.descriptor.bMaxPacketSize0 = 8;
    record.descriptor.idVendor = static_cast<std::uint16_t>(vendor);
    record.descriptor.idProduct = static_cast<std::uint16_t>(product);
    record.descriptor.bNumConfigurations = 1;
    record.devnum = static_cast<std::uint8_t>(devnum);
}

}  // namespace

SimChip *World::addChip(ChipDefinition def, JtagChain &chain) {
    for (auto &port : def.ports) port.boardId = board.addNode();
    chips.push_back(std::make_unique<SimChip>(std::move(def)));
    SimChip *chip = chips.back().get();
    FChipByName[chip->name()] = chip;
    board.attach(chip);
    chain.chips.push_back(chip);
    return chip;
}

SimChip *World::chip(const std::string &name) const {
    const auto it = FChipByName.find(name);
    return it == FChipByName.end() ? nullptr : it->second;
}

int World::node(const std::string &chipName, const std::string &port) const {
    const SimChip *c = chip(chipName);
    if (!c) return -1;
    for (const auto &p : c->definition().ports)
        if (p.name == port) return p.boardId;
    return -1;
}

bool World::liftPort(const std::string &chipName, const std::string &port) {
    SimChip *c = chip(chipName);
    if (!c) return false;
    const auto &ports = c->definition().ports;
    for (size_t p = 0; p < ports.size(); ++p)
        if (ports[p].name == port) {
            c->setBoardId(p, board.addNode());
            return true;
        }
    return false;
}

int World::nextDevnum(int bus) const {
    int highest = 1;  // address 1 is the root hub's
    for (const auto &a : adapters)
        if (a->Bus == bus) highest = std::max(highest, a->DevNum);
    for (const auto &o : others)
        if (o.bus == bus) highest = std::max(highest, o.devnum);
    for (const UsbProbe *p : usbProbes)
        if (p->bus == bus) highest = std::max(highest, p->devNum);
    return highest + 1;
}

int World::addAdapter(int firmwareType, int bus, int devnum) {
    adapters.push_back(std::make_unique<Adapter>(board, firmwareType));
    Adapter &a = *adapters.back();
    a.Bus = bus;
    a.DevNum = devnum > 0 ? devnum : nextDevnum(bus);
    return static_cast<int>(adapters.size()) - 1;
}

int World::addOther(int vendor, int product, int bus, int devnum) {
    others.push_back(OtherDevice{vendor, product, bus, devnum > 0 ? devnum : nextDevnum(bus)});
    return static_cast<int>(others.size()) - 1;
}

int World::addFtdi(FtdiChip chip, int channel, int bus, int devnum) {
    auto probe = std::make_unique<FtdiProbe>(board, chip, channel);
    probe->bus = bus;
    probe->devNum = devnum > 0 ? devnum : nextDevnum(bus);
    probe->powerUp();
    usbProbes.push_back(probe.get());
    ftdiProbes.push_back(std::move(probe));
    return static_cast<int>(ftdiProbes.size()) - 1;
}

int World::addDap(DapSettings settings, int bus, int devnum) {
    auto probe = std::make_unique<DapProbe>(board, std::move(settings));
    probe->bus = bus;
    probe->devNum = devnum > 0 ? devnum : nextDevnum(bus);
    probe->powerUp();
    usbProbes.push_back(probe.get());
    dapProbes.push_back(std::move(probe));
    return static_cast<int>(usbProbes.size()) - 1;
}

void World::plugUsbProbe(int probe) {
    UsbProbe &p = *usbProbes[static_cast<size_t>(probe)];
    if (p.plugged) return;
    p.devNum = nextDevnum(p.bus);
    p.plugged = true;
    ++p.generation;
    p.powerUp();
}

void World::unplugUsbProbe(int probe) {
    UsbProbe &p = *usbProbes[static_cast<size_t>(probe)];
    if (!p.plugged) return;
    p.plugged = false;
    ++p.generation;
}

void World::plug(int adapter) {
    Adapter &a = *adapters[static_cast<size_t>(adapter)];
    if (a.Plugged) return;
    a.DevNum = nextDevnum(a.Bus);  // the host gives a re-plugged device a new address
    a.Plugged = true;
    ++a.Generation;
    a.powerUp();
}

void World::unplug(int adapter) {
    Adapter &a = *adapters[static_cast<size_t>(adapter)];
    if (!a.Plugged) return;
    a.Plugged = false;
    ++a.Generation;
}

bool World::live(const UsbEntry &entry) const {
    if (entry.adapter < 0) return true;
    const Adapter &a = *adapters[static_cast<size_t>(entry.adapter)];
    return a.Plugged && a.Generation == entry.generation;
}

UsbEntry *World::entryOf(const usb_device *device) const {
    for (const auto &e : FEntries)
        if (e->record.get() == device) return e.get();
    return nullptr;
}

usb_bus *World::busRecord(int number) {
    for (const auto &b : FBusRecords)
        if (std::atoi(b->dirname) == number) return b.get();
    FBusRecords.push_back(std::make_unique<usb_bus>());
    usb_bus *bus = FBusRecords.back().get();
    std::memset(bus, 0, sizeof *bus);
    std::snprintf(bus->dirname, sizeof bus->dirname, "%03d", number);
    bus->location = static_cast<std::uint32_t>(number);
    return bus;
}

int World::findBusses() {
    const size_t before = FBusRecords.size();
    for (const auto &a : adapters) busRecord(a->Bus);
    for (const auto &o : others) busRecord(o.bus);
    std::vector<usb_bus *> sorted;
    for (const auto &b : FBusRecords) sorted.push_back(b.get());
    std::sort(sorted.begin(), sorted.end(),
              [](usb_bus *x, usb_bus *y) { return std::atoi(x->dirname) < std::atoi(y->dirname); });
    FBusList = sorted.empty() ? nullptr : sorted.front();
    for (size_t i = 0; i < sorted.size(); ++i) {
        sorted[i]->prev = i > 0 ? sorted[i - 1] : nullptr;
        sorted[i]->next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
    }
    return static_cast<int>(FBusRecords.size() - before);
}

int World::findDevices() {
    int changes = 0;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const Adapter &a = *adapters[i];
        if (!a.Plugged) continue;
        const bool known = std::any_of(FEntries.begin(), FEntries.end(), [&](const auto &e) {
            return e->adapter == static_cast<int>(i) && e->generation == a.Generation;
        });
        if (known) continue;
        auto entry =
            std::make_unique<UsbEntry>(UsbEntry{std::make_unique<usb_device>(), static_cast<int>(i), a.Generation});
        fillRecord(*entry->record, busRecord(a.Bus), a.DevNum, VSIM_ADAPTER_VENDOR, VSIM_ADAPTER_PRODUCT);
        FEntries.push_back(std::move(entry));
        ++changes;
    }
    for (auto &o : others) {
        if (o.listed) continue;
        auto entry = std::make_unique<UsbEntry>(UsbEntry{std::make_unique<usb_device>(), -1, 0});
        fillRecord(*entry->record, busRecord(o.bus), o.devnum, o.vendor, o.product);
        FEntries.push_back(std::move(entry));
        o.listed = true;
        ++changes;
    }
    findBusses();
    // Relink every bus's list from the live records, in address order.
    for (const auto &b : FBusRecords) {
        std::vector<usb_device *> list;
        for (const auto &e : FEntries)
            if (e->record->bus == b.get() && live(*e)) list.push_back(e->record.get());
        std::sort(list.begin(), list.end(), [](usb_device *x, usb_device *y) { return x->devnum < y->devnum; });
        b->devices = list.empty() ? nullptr : list.front();
        for (size_t i = 0; i < list.size(); ++i) {
            list[i]->prev = i > 0 ? list[i - 1] : nullptr;
            list[i]->next = i + 1 < list.size() ? list[i + 1] : nullptr;
        }
    }
    return changes;
}

usb_dev_handle *World::open(usb_device *device) {
    const UsbEntry *entry = entryOf(device);
    if (!entry || !live(*entry)) return nullptr;
    auto handle = std::make_unique<usb_dev_handle>();
    *handle = usb_dev_handle{static_cast<int>(FHandles.size()) + 3, device->bus, device, -1, -1, -1, nullptr};
    usb_dev_handle *raw = handle.get();
    FHandles.emplace(raw, std::move(handle));
    return raw;
}

int World::close(usb_dev_handle *handle) {
    return FHandles.erase(handle) ? 0 : -EINVAL;
}

int World::control(usb_dev_handle *handle, int requestType, int request, int value, int index, char *bytes, int size) {
    int adapterIndex = -1;
    int result = -EINVAL;
    if (FHandles.count(handle)) {
        const UsbEntry *entry = entryOf(handle->device);
        adapterIndex = entry ? entry->adapter : -1;
        if (!entry) {  // NOLINT(bugprone-branch-clone): gone and unplugged answer alike
            result = -ENODEV;
        } else if (entry->adapter < 0) {
            result = kOtherDeviceStall;
        } else if (!live(*entry)) {
            result = -ENODEV;
        } else {
            result = adapters[static_cast<size_t>(entry->adapter)]->control(
                requestType, request, value, reinterpret_cast<unsigned char *>(bytes), size);
        }
    }
    log.push_back(vsim_request{adapterIndex, requestType, request, value, index, size, result});
    if (log.size() > kLogLimit) log.pop_front();
    return result;
}

}  // namespace vantrel::sim
