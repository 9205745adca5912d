// SPDX-License-Identifier: GPL-3.0-or-later
// The pins found on a pin's net, listed in a small dialog: "U2.PB(0) [12]"; a double-click on an
// entry asks for that pin to be shown.
#pragma once

#include <QDialog>
#include <QString>

#include "chain/net_check.h"

class QLabel;
class QListWidget;

namespace vantrel {

class NetDialog : public QDialog {
    Q_OBJECT
public:
    // pinName: the driven pin as "chip.pin".
    NetDialog(const QString &pinName, const NetCheckResult &result, QWidget *parent = nullptr);

    QListWidget *list() const { return list_; }
    // "Netz von U1.PA(3): U2.PB(0) [12], U3.IO7 [A4]" (or that none follows).
    QString summary() const { return summary_; }
    // One entry: "U2.PB(0) [12]".
    static QString entryText(const NetPin &pin);

Q_SIGNALS:
    // The entry was double-clicked: show the chip at that chain position and select the pin.
    void pinChosen(int chip, const QString &pin);

private:
    QListWidget *list_;
    QString summary_;
};

}  // namespace vantrel
