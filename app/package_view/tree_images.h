// SPDX-License-Identifier: GPL-3.0-or-later
// Image, selected image and state image of a tree node, kept as item data and shown as one icon
// (state image left of the image, as the tree views of the original toolkit draw them).
#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <QVector>

namespace vantrel {

class TreeImages {
public:
    // stateImages may be empty for a tree without state images.
    TreeImages(QVector<QPixmap> images, QVector<QPixmap> stateImages);

    // The icon size a tree needs for these lists.
    QSize IconSize() const;

    static int ImageIndex(const QTreeWidgetItem *item);
    static int SelectedIndex(const QTreeWidgetItem *item);
    static int StateIndex(const QTreeWidgetItem *item);
    // Setters repaint the node's icon only when the index changes (cheap in tight refresh loops).
    void SetImageIndex(QTreeWidgetItem *item, int index) const;
    void SetSelectedIndex(QTreeWidgetItem *item, int index) const;
    void SetStateIndex(QTreeWidgetItem *item, int index) const;

private:
    void refresh(QTreeWidgetItem *item) const;
    QIcon icon(int image, int selected, int state) const;

    QVector<QPixmap> images_;
    QVector<QPixmap> states_;
    mutable QHash<quint64, QIcon> cache_;
};

}  // namespace vantrel
