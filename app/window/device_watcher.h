// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's device-change notification as a Qt signal: a libudev monitor on the "usb"
// subsystem on Linux, WM_DEVICECHANGE through a native event filter on Windows.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace vantrel {

class DeviceChangeWatcher : public QObject
#ifdef _WIN32
    ,
                            public QAbstractNativeEventFilter
#endif
{
    Q_OBJECT
public:
    explicit DeviceChangeWatcher(QObject *parent = nullptr);
    ~DeviceChangeWatcher() override;

    // False when the platform gave no notification channel (the tree then changes only on start).
    bool Watching() const;

#ifdef _WIN32
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

Q_SIGNALS:
    void DeviceChange();

private:
#ifndef _WIN32
    void drain();
    udev *udev_ = nullptr;
    udev_monitor *monitor_ = nullptr;
    QSocketNotifier *notifier_ = nullptr;
#endif
};

}  // namespace vantrel
