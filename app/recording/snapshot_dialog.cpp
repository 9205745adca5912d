// SPDX-License-Identifier: GPL-3.0-or-later
// The differences dialog: one row per differing pin or instruction.
#include "snapshot_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrel {

namespace {

QString levelName(const std::string &level) {
    if (level == "0") return QCoreApplication::translate("vantrel::TfSnapshotDifferences", "0 (aus)");
    if (level == "1") return QCoreApplication::translate("vantrel::TfSnapshotDifferences", "1 (an)");
    if (level == "z") return QCoreApplication::translate("vantrel::TfSnapshotDifferences", "Z (hochohmig)");
    if (level == "x") return QCoreApplication::translate("vantrel::TfSnapshotDifferences", "unbekannt");
    return QString::fromStdString(level);
}

}  // namespace

TfSnapshotDifferences::TfSnapshotDifferences(const TSnapshotComparison &comparison, const QString &file,
                                             QWidget *parent)
    : QDialog(parent) {
    const auto &differences = comparison.differences;
    setWindowTitle(tr("Vergleich mit Schnappschuss"));
    auto *layout = new QVBoxLayout(this);
    const QString name = QFileInfo(file).fileName();
    auto *summary =
        new QLabel(differences.empty() ? tr("Die Platine stimmt mit „%1“ überein.").arg(name)
                                       : tr("%1 Abweichung(en) von „%2“:").arg(differences.size()).arg(name),
                   this);
    layout->addWidget(summary);
    tvDifferences = new QTreeWidget(this);
    tvDifferences->setRootIsDecorated(false);
    tvDifferences->setHeaderLabels({tr("Baustein"), tr("Pin"), tr("Anschluss"), tr("Gespeichert"), tr("Jetzt")});
    for (const auto &d : differences) {
        const QString chip = QStringLiteral("U%1 %2").arg(d.chip + 1).arg(QString::fromStdString(d.chipName));
        auto *item = new QTreeWidgetItem(tvDifferences);
        item->setText(0, chip);
        if (d.port.empty()) {
            item->setText(1, d.package ? tr("(Gehäuse)") : tr("(Instruktion)"));
            item->setText(3, QString::fromStdString(d.saved));
            item->setText(4, QString::fromStdString(d.now));
        } else {
            item->setText(1, QString::fromStdString(d.port));
            item->setText(2, QString::fromStdString(d.designator));
            item->setText(3, levelName(d.saved));
            item->setText(4, levelName(d.now));
        }
    }
    // A chip read on one side only: one row, its pins not compared.
    for (const auto &chip : comparison.idcodeOnly) {
        auto *item = new QTreeWidgetItem(tvDifferences);
        item->setText(0, QStringLiteral("U%1 %2").arg(chip.chip + 1).arg(QString::fromStdString(chip.chipName)));
        item->setText(1, tr("(nur IDCODE verglichen)"));
        item->setText(3, QString::fromStdString(chip.savedInstruction));
        item->setText(4, QString::fromStdString(chip.nowInstruction));
        item->setToolTip(1, tr("Nicht unter einer Boundary-Instruktion gelesen: die Pegel sagen nichts."));
    }
    const int rows = static_cast<int>(differences.size() + comparison.idcodeOnly.size());
    tvDifferences->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvDifferences->setVisible(rows > 0);
    layout->addWidget(tvDifferences);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(tr("Schließen"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, rows == 0 ? 120 : std::min(420, 110 + 22 * rows));
}

}  // namespace vantrel
