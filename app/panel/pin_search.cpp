// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a pin of the tree by name or designator.
#include "pin_search.h"

#include <QEvent>
#include <QTreeWidgetItemIterator>

#include "drawing/drawable_ic_pinout.h"
#include "model/jtag_pins.h"
#include "paint_box.h"
#include "pin_tree.h"

namespace vantrel {

namespace {

// The enumerators' numeric order is the ranking that std::max and the > comparison in Find rely
// on: Exact over Prefix over Contains.
enum Match { None = 0, Contains = 1, Prefix = 2, Exact = 3 };

// An empty candidate never matches, so a pin without a designator adds nothing. Worked example for
// text "pb": "PB" is Exact, "PB3" is Prefix, "APB1" is Contains, and "GND" is None.
Match matchOf(const QString &candidate, const QString &text) {
    if (candidate.isEmpty()) return None;
    if (candidate.compare(text, Qt::CaseInsensitive) == 0) return Exact;
    if (candidate.startsWith(text, Qt::CaseInsensitive)) return Prefix;
    return candidate.contains(text, Qt::CaseInsensitive) ? Contains : None;
}

// How well a node answers text: by its port name, its label and its pin's designator.
Match nodeMatch(const QTreeWidgetItem *item, const QString &text) {
    // A node text such as "PB3 [12]" yields two candidates. "PB3" is the part before " [", and
    // "12" is what follows it with the closing bracket chopped off and spaces trimmed.
    const QString nodeText = item->text(0);
    const qsizetype bracket = nodeText.indexOf(QStringLiteral(" ["));
    QStringList candidates{bracket < 0 ? nodeText : nodeText.left(bracket)};
    if (bracket >= 0) candidates << nodeText.mid(bracket + 2).chopped(1).trimmed();
    if (const TJTAGPin *pin = nodePin(item)) {
        candidates << QString::fromStdString(pin->FName);
        if (pin->FDrawable) {
            candidates << QString::fromStdString(pin->FDrawable->FName);
            candidates << QString::fromStdString(pinDesignator(*pin->FDrawable));
        }
    }
    Match best = None;
    for (const QString &c : candidates) best = std::max(best, matchOf(c, text));
    return best;
}

}  // namespace

PinSearch::PinSearch(QTreeWidget *tree, PaintBox *picture, QWidget *parent)
    : QLineEdit(parent), tree_(tree), picture_(picture) {
    setClearButtonEnabled(true);
    retranslate();
    connect(this, &QLineEdit::textEdited, this, [this] { Search(false); });
    connect(this, &QLineEdit::returnPressed, this, [this] { Search(true); });
    // Keeps the picture's outlined pin on the tree's current node. Moving to a node without a pin
    // clears the outline.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const TJTAGPin *pin = nodePin(item);
        picture_->SetSelectedPin(pin ? pin->FDrawable : nullptr);
    });
}

// Works in two modes. With after, the first match of any strength wins. Without after, the
// strongest match wins and ties go to the earlier node, because the comparison is strict; the walk
// stops at the first Exact. If after is not in the tree, indexOf gives -1 and the walk starts at
// the top.
QTreeWidgetItem *PinSearch::Find(const QString &textIn, QTreeWidgetItem *after) const {
    const QString text = textIn.trimmed();
    if (text.isEmpty()) return nullptr;
    // All nodes in tree order, the walk starting behind `after`.
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) nodes << *it;
    const qsizetype start = after ? nodes.indexOf(after) + 1 : 0;
    QTreeWidgetItem *best = nullptr;
    Match bestMatch = None;
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        // The modulo wraps around the tree. When k is the last index, the walk reaches after
        // itself, so a lone match is found again rather than lost.
        QTreeWidgetItem *node = nodes[(start + k) % nodes.size()];
        const Match m = nodeMatch(node, text);
        if (after && m != None) return node;  // going on: the next match of any kind
        if (m > bestMatch) {
            best = node;
            bestMatch = m;
            if (m == Exact) break;
        }
    }
    return best;
}

// A blank box is never shown as failed, even though Find returns null for it.
bool PinSearch::Search(bool next) {
    QTreeWidgetItem *found = Find(text(), next ? tree_->currentItem() : nullptr);
    showFound(found || text().trimmed().isEmpty());
    if (!found) return false;
    tree_->setCurrentItem(found);
    tree_->scrollToItem(found);
    if (const TJTAGPin *pin = nodePin(found); pin && pin->FDrawable) {
        picture_->SetSelectedPin(pin->FDrawable);
        picture_->ShowPin(pin->FDrawable);
    }
    return true;
}

// An empty style sheet restores the box's normal look. A non-empty one paints it red.
void PinSearch::showFound(bool found) {
    setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
}

void PinSearch::retranslate() {
    setPlaceholderText(tr("Pin suchen (Name oder Nummer)"));
    setToolTip(
        tr("Findet einen Pin nach Portname oder Gehäuse-Bezeichnung (z. B. PB3, 12, AC17); Eingabe springt zum "
           "nächsten Treffer"));
}

// Texts are re-set on LanguageChange before the base class handles the event.
void PinSearch::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QLineEdit::changeEvent(event);
}

}  // namespace vantrel
