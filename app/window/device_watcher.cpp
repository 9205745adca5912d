// SPDX-License-Identifier: GPL-3.0-or-later
// Device-change notifications fed into the event loop.
#include "device_watcher.h"

#ifdef _WIN32
#include <windows.h>

#include <QCoreApplication>
#else
#include <libudev.h>

#include <QSocketNotifier>
#endif

namespace vantrel {

#ifdef _WIN32

TDeviceChangeWatcher::TDeviceChangeWatcher(QObject *parent) : QObject(parent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TDeviceChangeWatcher::~TDeviceChangeWatcher() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TDeviceChangeWatcher::Watching() const {
    return true;
}

// WM_DEVICECHANGE, whatever wParam and lParam say; the message then goes on unchanged.
bool TDeviceChangeWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == WM_DEVICECHANGE)
        Q_EMIT DeviceChange();
    return false;
}

#else

TDeviceChangeWatcher::TDeviceChangeWatcher(QObject *parent) : QObject(parent) {
    FUdev = udev_new();
    if (!FUdev) return;
    FMonitor = udev_monitor_new_from_netlink(FUdev, "udev");
    if (!FMonitor || udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "usb", nullptr) < 0 ||
        udev_monitor_enable_receiving(FMonitor) < 0) {
        if (FMonitor) FMonitor = udev_monitor_unref(FMonitor);
        return;
    }
    FNotifier = new QSocketNotifier(udev_monitor_get_fd(FMonitor), QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        drain();
        Q_EMIT DeviceChange();
    });
}

TDeviceChangeWatcher::~TDeviceChangeWatcher() {
    delete FNotifier;
    if (FMonitor) udev_monitor_unref(FMonitor);
    if (FUdev) udev_unref(FUdev);
}

bool TDeviceChangeWatcher::Watching() const {
    return FNotifier != nullptr;
}

// Takes every queued event off the socket: one scan answers them all.
void TDeviceChangeWatcher::drain() {
    while (udev_device *dev = udev_monitor_receive_device(FMonitor)) udev_device_unref(dev);
}

#endif

}  // namespace vantrel
