// SPDX-License-Identifier: GPL-3.0-or-later
// The pin tree: its nodes from the package model, their icons, hints and decorations.
#include "pin_tree.h"

#include <QKeyEvent>
#include <algorithm>

#include "drawing/package_model.h"
#include "image_lists.h"
#include "model/jtag_pins.h"
#include "package_picture.h"
#include "tree_update_guard.h"

namespace vantrel {
namespace {

// Images of the pin tree (see pinTypeImages and pinStateImages).
constexpr int kImageNoCell = 0, kImageInput = 1, kImageOutput = 2, kImageBidir = 3, kImageControl = 4, kImageClock = 5,
              kImageObserve = 6, kImageHigh = 7, kImageLow = 8, kImageOpen = 9;
constexpr int kStateHigh = 0, kStateLow = 1, kStateUnknown = 3, kStateConflict = 6;

// The function icon and, for pins that read, the "not yet read" state icon.
std::pair<int, int> functionImages(const TJTAGPin &pin) {
    // Returns the function image and the starting state image; -1 means leave that index unset.
    // Bidirectional pins are caught before the first cell is consulted. Otherwise cell 0 alone
    // decides. Only pins that read (input, bidir, observe-only) get the unknown-state icon.
    // BFINTERNAL leaves both unset.
    if (pin.CellCount() == 0) return {kImageNoCell, -1};
    if (pin.isBidirectional()) return {kImageBidir, kStateUnknown};
    switch (pin.GetCells(0).CELLFUNCTION) {
        case BFINPUT:
            return {kImageInput, kStateUnknown};
        case BFCONTROL:
        case BFCONTROLR:
            return {kImageControl, -1};
        case BFOUTPUT2:
        case BFOUTPUT3:
            return {kImageOutput, -1};
        case BFBIDIR:
            return {kImageBidir, kStateUnknown};
        case BFCLOCK:
            return {kImageClock, -1};
        case BFOBSERVEONLY:
            return {kImageObserve, kStateUnknown};
        case BFINTERNAL:
            break;
    }
    return {-1, -1};
}

}  // namespace

// The type check keeps the static_cast from being applied to items that were not created as
// PinNode.
PinNode *pinNode(QTreeWidgetItem *item) {
    return item && item->type() == PinNode::NodeType ? static_cast<PinNode *>(item) : nullptr;
}

TJTAGPin *nodePin(const QTreeWidgetItem *item) {
    return item && item->type() == PinNode::NodeType ? static_cast<const PinNode *>(item)->pin : nullptr;
}

// Double-click does not expand, so it can drive the pin instead. The custom menu policy makes the
// tree emit customContextMenuRequested.
PinTree::PinTree(QWidget *parent) : QTreeWidget(parent), images_(pinTypeImages(), pinStateImages()) {
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(images_.IconSize());
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// nodes_ is emptied before clear() deletes the items, so it never holds pointers to deleted nodes.
void PinTree::clearPins() {
    nodes_.clear();
    conflictCount_ = 0;
    clear();
}

// When filtering, a single port with no boundary cell is skipped. A list is kept if any of its
// elements has one, and only those elements become children. Example: a list whose elements are
// all supply pins disappears. The last drive reason is applied again so the new rows get their
// hints and greying.
void PinTree::build(const PackageModel *model, bool onlyBoundaryScan) {
    TreeUpdateGuard guard(this);
    clearPins();
    if (!model) return;
    // Filtered, a pin without a boundary cell (supply, ground, no-connect: a linkage port) is left
    // out, and so is a list none of whose elements has one.
    auto hasCells = [](const PackagePin &shown) { return shown.pin && shown.pin->CellCount() > 0; };
    for (const PackageEntry &entry : model->entries()) {
        if (onlyBoundaryScan && !entry.isList() && !hasCells(entry.port)) continue;
        if (onlyBoundaryScan && entry.isList() && std::none_of(entry.elements.begin(), entry.elements.end(), hasCells))
            continue;
        PinNode *node = addNode(nullptr, entry.port.text, entry.port.pin, entry.port.figure);
        for (const PackagePin &element : entry.elements)
            if (!onlyBoundaryScan || hasCells(element)) addNode(node, element.text, element.pin, element.figure);
        node->setExpanded(true);
    }
    showDriveHints(driveReason_);
}

// Only nodes with a pin join nodes_, so every entry there has a non-null pin. The selected icon is
// set equal to the image so that selecting a row does not change its icon. firstStateIndex keeps
// the starting state icon for showLevels to restore when nothing is captured.
PinNode *PinTree::addNode(QTreeWidgetItem *parent, const std::string &text, TJTAGPin *pin, TDrawableICPin *figure) {
    auto *node = parent ? new PinNode(parent) : new PinNode(this);
    node->setText(0, QString::fromStdString(text));
    node->pin = pin;
    if (pin) {
        nodes_.push_back(node);
        node->figure = figure;
        const auto [image, state] = functionImages(*pin);
        if (image >= 0) images_.SetImageIndex(node, image);
        if (state >= 0) images_.SetStateIndex(node, state);
    }
    images_.SetSelectedIndex(node, TreeImages::ImageIndex(node));
    node->firstStateIndex = TreeImages::StateIndex(node);
    decorate(node);
    return node;
}

bool PinTree::shows(const TJTAGPin *pin) const {
    return nodeOf(pin) != nullptr;
}

// This is a linear search. A null pin yields null even though nodes_ holds only non-null pins.
PinNode *PinTree::nodeOf(const TJTAGPin *pin) const {
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [pin](const PinNode *n) { return n->pin == pin; });
    return pin && it != nodes_.end() ? *it : nullptr;
}

// conflictCount_ is reset and recounted on every call. Decoration and tool tip are redone only for
// nodes whose conflict changed. A node counts as changed when its image or state index differs
// from before. Example: three pins switching from unknown to read high return 3.
int PinTree::showLevels(bool captured, bool underDrive) {
    int changed = 0;
    conflictCount_ = 0;
    for (PinNode *node : nodes_) {
        const TJTAGPin *pin = node->pin;
        const int imageBefore = TreeImages::ImageIndex(node);
        const int stateBefore = TreeImages::StateIndex(node);
        if (pin->CanDrive()) {
            const TJTAGPinState asked = pin->GetState();
            images_.SetImageIndex(node, asked == JSON ? kImageHigh : asked == JSOFF ? kImageLow : kImageOpen);
        }
        images_.SetSelectedIndex(node, TreeImages::ImageIndex(node));
        const TJTAGPinState read = captured ? pin->GetInState() : JSUNKNOWN;
        // Conflicts are judged only for a capture taken under the current drive.
        const PinConflict conflict = pinConflict(*pin, captured && underDrive);
        if (conflict != PinConflict::None) ++conflictCount_;
        if (conflict != node->conflict) {
            node->conflict = conflict;
            decorate(node);
            showToolTip(node);
        }
        // State icon precedence: no capture restores the start icon, then conflict, then high,
        // then low. A captured Z or unknown read leaves the previous state icon.
        if (!captured)
            images_.SetStateIndex(node, node->firstStateIndex);
        else if (conflict != PinConflict::None)
            images_.SetStateIndex(node, kStateConflict);
        else if (read == JSON)
            images_.SetStateIndex(node, kStateHigh);
        else if (read == JSOFF)
            images_.SetStateIndex(node, kStateLow);
        if (TreeImages::ImageIndex(node) != imageBefore || TreeImages::StateIndex(node) != stateBefore) ++changed;
    }
    return changed;
}

// The reason is stored so that build and decorate can reuse it. Pins without cells are skipped and
// keep no hint. The tip is the pin name and the function keyword, with a drive line added for pins
// that can drive.
void PinTree::showDriveHints(const QString &unavailableReason) {
    driveReason_ = unavailableReason;
    for (PinNode *node : nodes_) {
        const TJTAGPin *pin = node->pin;
        if (pin->CellCount() == 0) continue;
        const std::string_view function = cellFunctionKeyword(pin->GetType());
        QString tip = QString::fromStdString(pin->FName) + QStringLiteral(": ") +
                      QString::fromLatin1(function.data(), static_cast<qsizetype>(function.size()));
        if (pin->CanDrive())
            tip += QLatin1Char('\n') + (unavailableReason.isEmpty()
                                            ? tr("Doppelklick, Tasten 1, 0, Z oder Rechtsklick: Pegel vorgeben")
                                            : unavailableReason);
        node->hint = tip;
        showToolTip(node);
        decorate(node);
    }
}

// hint holds the tip without the conflict, so the conflict line can be added or dropped without
// piling up.
void PinTree::showToolTip(PinNode *node) const {
    if (node->conflict == PinConflict::None)
        node->setToolTip(0, node->hint);
    else
        node->setToolTip(0, node->hint + QLatin1Char('\n') + tr("Konflikt: %1").arg(conflictText(node->conflict)));
}

void PinTree::setDecorator(Decorator decorator) {
    decorator_ = std::move(decorator);
    redecorate();
}

void PinTree::redecorate() {
    for (PinNode *node : nodes_) decorate(node);
}

// The decoration's colour wins over the greying of pins that cannot be driven now.
void PinTree::decorate(PinNode *node) const {
    // Nodes without a pin are never decorated.
    const TJTAGPin *pin = node->pin;
    if (!pin) return;
    const PinDecoration look = decorator_ ? decorator_(*pin) : PinDecoration{};
    QFont font = node->font(0);
    // The font is replaced only when boldness changes.
    if (font.bold() != look.bold) {
        font.setBold(look.bold);
        node->setFont(0, font);
    }
    QBrush text = look.text;
    // Text colour precedence: the decoration's brush, then the conflict colour, then for drivable
    // pins the palette's normal or disabled text depending on whether a drive reason is set. Other
    // pins get NoBrush, which leaves the default colour.
    if (text.style() == Qt::NoBrush && node->conflict != PinConflict::None)
        text = QBrush(kConflictColour);
    else if (text.style() == Qt::NoBrush && pin->CanDrive())
        text = palette().brush(driveReason_.isEmpty() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    node->setForeground(0, text);
    node->setBackground(0, look.background);
}

// Only unmodified keys on a pin row go to the handler. A key the handler declines, such as an
// arrow key, still reaches the tree's own navigation.
void PinTree::keyPressEvent(QKeyEvent *event) {
    if (TJTAGPin *pin = currentPin();
        pin && event->modifiers() == Qt::NoModifier && keyHandler_ && keyHandler_(pin, event->key()))
        return;
    QTreeWidget::keyPressEvent(event);
}

}  // namespace vantrel
