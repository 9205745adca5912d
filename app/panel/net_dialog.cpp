// SPDX-License-Identifier: GPL-3.0-or-later
// The list of a net's pins and the chips that were not looked at.
#include "net_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int chipRole = Qt::UserRole;
constexpr int pinRole = Qt::UserRole + 1;

QString skipReason(NetSkip why) {
    switch (why) {
        case NetSkip::NoBoundaryRegister:
            return NetDialog::tr("kein Boundary-Register");
        case NetSkip::NoExtest:
            return NetDialog::tr("kein EXTEST");
        case NetSkip::NoPackage:
            return NetDialog::tr("kein Gehäuse gewählt");
    }
    return {};
}

}  // namespace

QString NetDialog::entryText(const NetPin &pin) {
    QString text = QString::fromStdString(pin.chipName) + QLatin1Char('.') + QString::fromStdString(pin.pin);
    if (!pin.designator.empty()) text += QStringLiteral(" [%1]").arg(QString::fromStdString(pin.designator));
    return text;
}

NetDialog::NetDialog(const QString &pinName, const NetCheckResult &result, QWidget *parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(tr("Netz von %1").arg(pinName));
    QStringList entries;
    for (const NetPin &pin : result.following) {
        auto *item = new QListWidgetItem(entryText(pin), list_);
        item->setData(chipRole, pin.chip);
        item->setData(pinRole, QString::fromStdString(pin.pin));
        entries << item->text();
    }
    summary_ = entries.isEmpty() ? tr("Netz von %1: kein anderer Pin folgt.").arg(pinName)
                                 : tr("Netz von %1: %2").arg(pinName, entries.join(QStringLiteral(", ")));
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        Q_EMIT pinChosen(item->data(chipRole).toInt(), item->data(pinRole).toString());
    });

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(summary_, this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(list_);
    QStringList skipped;
    for (const NetSkippedChip &chip : result.skipped)
        skipped << QStringLiteral("%1 (%2)").arg(QString::fromStdString(chip.chipName), skipReason(chip.why));
    if (!skipped.isEmpty()) {
        auto *note = new QLabel(tr("Nicht geprüft: %1").arg(skipped.join(QStringLiteral(", "))), this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto *after = new QLabel(tr("Alle Bausteine bleiben in EXTEST, alle Ausgänge aus."), this);
    after->setWordWrap(true);
    layout->addWidget(after);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace vantrel
