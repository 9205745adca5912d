// The bus walk and firmware-type probe of an adapter scan.
#include "link/adapter_scan.h"

#include "link/libusb_binding.h"
#include "link/vantrel_jtag_interface.h"

namespace vantrel {

bool AnswersAsJTAGAdapter(PUSBDevice dev) {
    PUSBDevHandle handle = usb_open(dev);
    if (!handle) return false;
    std::uint8_t type = 0;
    const int result =
        usb_control_msg(handle, usbRequestIn, FUNC_TYPE, 0, 0, reinterpret_cast<char *>(&type), 1, usbRequestTimeout);
    usb_close(handle);
    return result >= 1 && type == firmwareTypeJTAG;
}

std::vector<PUSBDevice> ScanAdapters() {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<PUSBDevice> adapters;
    for (PUSBBus bus = usb_get_busses(); bus; bus = bus->next)
        for (PUSBDevice dev = bus->devices; dev; dev = dev->next) {
            if (dev->descriptor.idVendor != adapterVendorID || dev->descriptor.idProduct != adapterProductID) continue;
            if (AnswersAsJTAGAdapter(dev)) adapters.push_back(dev);
        }
    return adapters;
}

}  // namespace vantrel
