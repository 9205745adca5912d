// SPDX-License-Identifier: GPL-3.0-or-later
// The BSDL-folder dialog: a list of the folders, a button to add one and one to remove the chosen.
#include "bsdl_folders_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vantrel {

TfBSDLFolders::TfBSDLFolders(const QStringList &folders, QWidget *parent) : QDialog(parent) {
    setWindowTitle(tr("BSDL-Ordner"));
    auto *layout = new QVBoxLayout(this);
    lHint = new QLabel(tr("Bausteine werden zuerst im Datenordner des Programms gesucht, dann in diesen "
                          "Ordnern und ihren Unterordnern:"),
                       this);
    lHint->setWordWrap(true);
    layout->addWidget(lHint);
    auto *row = new QHBoxLayout;
    lbFolders = new QListWidget(this);
    lbFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QString &folder : folders) {
        auto *item = new QListWidgetItem(QDir::toNativeSeparators(folder), lbFolders);
        item->setData(Qt::UserRole, folder);
        item->setToolTip(QDir::toNativeSeparators(folder));
    }
    row->addWidget(lbFolders, 1);
    auto *side = new QVBoxLayout;
    btAdd = new QPushButton(tr("Hinzufügen…"), this);
    btAdd->setToolTip(tr("Einen Ordner mit BSDL-Dateien zur Bibliothek hinzufügen"));
    btRemove = new QPushButton(tr("Entfernen"), this);
    btRemove->setToolTip(tr("Die gewählten Ordner aus der Bibliothek nehmen (die Dateien bleiben, wo sie sind)"));
    side->addWidget(btAdd);
    side->addWidget(btRemove);
    side->addStretch(1);
    row->addLayout(side);
    layout->addLayout(row, 1);
    bbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbButtons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    bbButtons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    layout->addWidget(bbButtons);
    connect(bbButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bbButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btAdd, &QPushButton::clicked, this, &TfBSDLFolders::btAddClick);
    connect(btRemove, &QPushButton::clicked, this, &TfBSDLFolders::btRemoveClick);
    connect(lbFolders, &QListWidget::itemSelectionChanged, this, &TfBSDLFolders::updateButtons);
    ChooseFolder = [this](QWidget *owner) {
        return QFileDialog::getExistingDirectory(owner, tr("BSDL-Ordner hinzufügen"));
    };
    updateButtons();
    resize(560, 300);
}

QStringList TfBSDLFolders::Folders() const {
    QStringList folders;
    for (int i = 0; i < lbFolders->count(); ++i) folders << lbFolders->item(i)->data(Qt::UserRole).toString();
    return folders;
}

// A folder already in the list is chosen again instead of added twice.
void TfBSDLFolders::btAddClick() {
    const QString folder = ChooseFolder ? ChooseFolder(this) : QString();
    if (folder.isEmpty()) return;
    const QString clean = QDir::cleanPath(folder);
    for (int i = 0; i < lbFolders->count(); ++i) {
        QListWidgetItem *item = lbFolders->item(i);
        if (QDir::cleanPath(item->data(Qt::UserRole).toString()) != clean) continue;
        lbFolders->clearSelection();
        lbFolders->setCurrentItem(item);
        return;
    }
    auto *item = new QListWidgetItem(QDir::toNativeSeparators(clean), lbFolders);
    item->setData(Qt::UserRole, clean);
    item->setToolTip(QDir::toNativeSeparators(clean));
    lbFolders->clearSelection();
    lbFolders->setCurrentItem(item);
}

void TfBSDLFolders::btRemoveClick() {
    const QList<QListWidgetItem *> chosen = lbFolders->selectedItems();
    for (QListWidgetItem *item : chosen) delete lbFolders->takeItem(lbFolders->row(item));
    updateButtons();
}

void TfBSDLFolders::updateButtons() {
    btRemove->setEnabled(!lbFolders->selectedItems().isEmpty());
}

}  // namespace vantrel
