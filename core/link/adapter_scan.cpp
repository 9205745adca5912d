// SPDX-License-Identifier: GPL-3.0-or-later
// The bus walk and firmware-type probe of an adapter scan.
#include "link/adapter_scan.h"

#include "link/libusb_binding.h"
#include "link/vantrel_jtag_interface.h"

namespace vantrel {

namespace {

// The firmware type into `adapter`, or why none came.
void askFirmware(AdapterFound &adapter) {
    PUSBDevHandle handle = usb_open(adapter.Device);
    adapter.Opened = handle != nullptr;
    if (!handle) return;
    std::uint8_t type = 0;
    const int result =
        usb_control_msg(handle, usbRequestIn, FUNC_TYPE, 0, 0, reinterpret_cast<char *>(&type), 1, usbRequestTimeout);
    usb_close(handle);
    if (result >= 1)
        adapter.FirmwareType = type;
    else
        adapter.FirmwareResult = result;
}

}  // namespace

int AdapterFirmwareType(PUSBDevice dev) {
    AdapterFound adapter;
    adapter.Device = dev;
    askFirmware(adapter);
    return adapter.FirmwareType;
}

bool AnswersAsJTAGAdapter(PUSBDevice dev) {
    return AdapterFirmwareType(dev) == firmwareTypeJTAG;
}

namespace {

// The decimal number a bus or device file name stands for ("001" is 1); 0 when it is none.
int fileNumber(const char *name, std::size_t size) {
    int number = 0;
    for (std::size_t i = 0; i < size && name[i]; ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 100000) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}  // namespace

std::vector<AdapterFound> ScanAllAdapters() {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<AdapterFound> found;
    for (PUSBBus bus = usb_get_busses(); bus; bus = bus->next)
        for (PUSBDevice dev = bus->devices; dev; dev = dev->next) {
            if (dev->descriptor.idVendor != adapterVendorID || dev->descriptor.idProduct != adapterProductID) continue;
            AdapterFound adapter;
            adapter.Device = dev;
            askFirmware(adapter);
            adapter.Bus = fileNumber(bus->dirname, sizeof bus->dirname);
            adapter.Address = dev->devnum ? dev->devnum : fileNumber(dev->filename, sizeof dev->filename);
            found.push_back(adapter);
        }
    return found;
}

std::vector<PUSBDevice> ScanAdapters() {
    std::vector<PUSBDevice> adapters;
    for (const AdapterFound &adapter : ScanAllAdapters())
        if (adapter.IsJTAG()) adapters.push_back(adapter.Device);
    return adapters;
}

}  // namespace vantrel
