// The differences dialog: one row per differing pin or instruction.
#include "snapshot_dialog.h"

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
    if (level == "0") return QStringLiteral("0 (aus)");
    if (level == "1") return QStringLiteral("1 (an)");
    if (level == "z") return QStringLiteral("Z (hochohmig)");
    if (level == "x") return QStringLiteral("unbekannt");
    return QString::fromStdString(level);
}

}  // namespace

TfSnapshotDifferences::TfSnapshotDifferences(const std::vector<TSnapshotDifference> &differences, const QString &file,
                                             QWidget *parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vergleich mit Schnappschuss"));
    auto *layout = new QVBoxLayout(this);
    const QString name = QFileInfo(file).fileName();
    auto *summary = new QLabel(differences.empty()
                                   ? QStringLiteral("Die Platine stimmt mit „%1“ überein.").arg(name)
                                   : QStringLiteral("%1 Abweichung(en) von „%2“:").arg(differences.size()).arg(name),
                               this);
    layout->addWidget(summary);
    tvDifferences = new QTreeWidget(this);
    tvDifferences->setRootIsDecorated(false);
    tvDifferences->setHeaderLabels({QStringLiteral("Baustein"), QStringLiteral("Pin"), QStringLiteral("Anschluss"),
                                    QStringLiteral("Gespeichert"), QStringLiteral("Jetzt")});
    for (const auto &d : differences) {
        const QString chip = QStringLiteral("U%1 %2").arg(d.chip + 1).arg(QString::fromStdString(d.chipName));
        auto *item = new QTreeWidgetItem(tvDifferences);
        item->setText(0, chip);
        if (d.port.empty()) {
            item->setText(1, QStringLiteral("(Instruktion)"));
            item->setText(3, QString::fromStdString(d.saved));
            item->setText(4, QString::fromStdString(d.now));
        } else {
            item->setText(1, QString::fromStdString(d.port));
            item->setText(2, QString::fromStdString(d.designator));
            item->setText(3, levelName(d.saved));
            item->setText(4, levelName(d.now));
        }
    }
    tvDifferences->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvDifferences->setVisible(!differences.empty());
    layout->addWidget(tvDifferences);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, differences.empty() ? 120 : std::min(420, 110 + 22 * static_cast<int>(differences.size())));
}

}  // namespace vantrel
