// SPDX-License-Identifier: GPL-3.0-or-later
// The search box above the pin tree: finds a pin by port name or package designator and selects
// it in the tree and in the package view (outlined, scrolled into a zoomed view).
#pragma once

#include <QLineEdit>
#include <QTreeWidget>

namespace vantrel {

class PaintBox;

class PinSearch : public QLineEdit {
    Q_OBJECT
public:
    // The box also keeps the view's selected-pin outline on the tree's current pin.
    PinSearch(QTreeWidget *tree, PaintBox *picture, QWidget *parent = nullptr);

    // The first node after `after` (from the top when null, wrapping around) that matches text:
    // an exact name or designator before a name or designator that starts with it, before one
    // that contains it; case does not matter. Null when none matches or text is blank.
    QTreeWidgetItem *Find(const QString &text, QTreeWidgetItem *after = nullptr) const;
    // Selects the match (the next one after the current node when next is true); false when
    // nothing matches, which the box shows in red.
    bool Search(bool next);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showFound(bool found);

    QTreeWidget *tree_;
    PaintBox *picture_;
};

}  // namespace vantrel
