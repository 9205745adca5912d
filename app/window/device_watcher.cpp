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

DeviceChangeWatcher::DeviceChangeWatcher(QObject *parent) : QObject(parent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DeviceChangeWatcher::~DeviceChangeWatcher() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DeviceChangeWatcher::Watching() const {
    return true;
}

// WM_DEVICECHANGE, whatever wParam and lParam say; the message then goes on unchanged.
bool DeviceChangeWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == WM_DEVICECHANGE)
        Q_EMIT DeviceChange();
    return false;
}

#else

DeviceChangeWatcher::DeviceChangeWatcher(QObject *parent) : QObject(parent) {
    udev_ = udev_new();
    if (!udev_) return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        if (monitor_) monitor_ = udev_monitor_unref(monitor_);
        return;
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        drain();
        Q_EMIT DeviceChange();
    });
}

DeviceChangeWatcher::~DeviceChangeWatcher() {
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

bool DeviceChangeWatcher::Watching() const {
    return notifier_ != nullptr;
}

// Takes every queued event off the socket: one scan answers them all.
void DeviceChangeWatcher::drain() {
    while (udev_device *dev = udev_monitor_receive_device(monitor_)) udev_device_unref(dev);
}

#endif

}  // namespace vantrel
