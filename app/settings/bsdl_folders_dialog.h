// SPDX-License-Identifier: GPL-3.0-or-later
// The folders the user added to the BSDL library: seen in a list, added and removed.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <functional>

namespace vantrel {

class TfBSDLFolders : public QDialog {
    Q_OBJECT
public:
    explicit TfBSDLFolders(const QStringList &folders, QWidget *parent = nullptr);

    // The folders as the list shows them, in order.
    QStringList Folders() const;
    // Asks for a folder to add; empty: none chosen. The folder dialog of the platform by default.
    std::function<QString(QWidget *parent)> ChooseFolder;

    QLabel *lHint;
    QListWidget *lbFolders;
    QPushButton *btAdd;
    QPushButton *btRemove;
    QDialogButtonBox *bbButtons;

    void btAddClick();
    void btRemoveClick();

private:
    void updateButtons();
};

}  // namespace vantrel
