// SPDX-License-Identifier: GPL-3.0-or-later
// The pin tree: one node per line of a package's pin map, its icons showing each pin's function,
// the level asked for and the level read, and a decoration others give each pin.
#pragma once

#include <QBrush>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "model/pin_conflict.h"
#include "tree_images.h"

namespace vantrel {

class PackageModel;
class TDrawableICPin;
class TJTAGPin;

// A node of the pin tree: the pin it shows (owned by the device's pins) and that pin's figure in the
// package picture, both possibly none, and its state image while nothing is sampled.
class PinNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    explicit PinNode(QTreeWidget *tree) : QTreeWidgetItem(tree, NodeType) {}
    explicit PinNode(QTreeWidgetItem *parent) : QTreeWidgetItem(parent, NodeType) {}

    TJTAGPin *pin = nullptr;
    TDrawableICPin *figure = nullptr;
    int firstStateIndex = -1;
    QString hint;  // the tool tip without the conflict
    PinConflict conflict = PinConflict::None;
};

// The node as a pin node, or null for any other node.
PinNode *pinNode(QTreeWidgetItem *item);
// The pin a pin-tree node shows, or null.
TJTAGPin *nodePin(const QTreeWidgetItem *item);

// How another part marks a pin's row (the recording: watched pins bold and blue, differing pins
// on red); a default brush leaves the tree's own colour.
struct PinDecoration {
    bool bold = false;
    QBrush text;
    QBrush background;
};

class PinTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit PinTree(QWidget *parent = nullptr);

    // The nodes of the model's entries (none for a null model); onlyBoundaryScan leaves out the
    // single pins without a boundary cell. The model must outlive the nodes (clear first).
    void build(const PackageModel *model, bool onlyBoundaryScan);
    void clearPins();
    // The nodes that show a pin, in tree order.
    const std::vector<PinNode *> &pinNodes() const { return nodes_; }
    bool shows(const TJTAGPin *pin) const;
    PinNode *nodeOf(const TJTAGPin *pin) const;
    TJTAGPin *currentPin() const { return nodePin(currentItem()); }

    // Icons for the levels asked for and, when captured, the levels read; the number of nodes
    // whose icons changed. underDrive: the capture was taken while the chip drove its pins as asked
    // now, so pins in conflict are marked (a warning icon in the conflict colour, their text in it
    // unless a decoration colours it, a line in the tool tip).
    int showLevels(bool captured, bool underDrive = false);
    // The pins marked as in conflict by the last showLevels.
    int conflictCount() const { return conflictCount_; }
    // Rows of drivable pins name their function and how to drive them; with a reason (why the
    // instruction in force drives nothing) they are greyed and the tool tip gives it.
    void showDriveHints(const QString &unavailableReason);

    // The decoration of every pin row, asked again by redecorate(); none: no decoration.
    using Decorator = std::function<PinDecoration(const TJTAGPin &)>;
    void setDecorator(Decorator decorator);
    void redecorate();

    // Keys pressed on a pin node (no modifier) go to the handler first; true: handled.
    using PinKeyHandler = std::function<bool(TJTAGPin *, int key)>;
    void setPinKeyHandler(PinKeyHandler handler) { keyHandler_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PinNode *addNode(QTreeWidgetItem *parent, const std::string &text, TJTAGPin *pin, TDrawableICPin *figure);
    void decorate(PinNode *node) const;
    void showToolTip(PinNode *node) const;

    TreeImages images_;
    std::vector<PinNode *> nodes_;
    QString driveReason_;
    int conflictCount_ = 0;
    Decorator decorator_;
    PinKeyHandler keyHandler_;
};

}  // namespace vantrel
