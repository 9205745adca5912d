// SPDX-License-Identifier: GPL-3.0-or-later
// Composite node icons: the pictures of both lists side by side, cached per index triple.
#include "tree_images.h"

#include <QPainter>

namespace vantrel {
namespace {

// Item data roles; -1 (none) is what a node holds before anything sets them.
constexpr int RoleImage = Qt::UserRole + 10;
constexpr int RoleSelected = Qt::UserRole + 11;
constexpr int RoleState = Qt::UserRole + 12;
constexpr int kImage = 16;

int roleIndex(const QTreeWidgetItem *item, int role) {
    const QVariant v = item->data(0, role);
    return v.isValid() ? v.toInt() : -1;
}

bool setRole(QTreeWidgetItem *item, int role, int index) {
    if (roleIndex(item, role) == index) return false;
    item->setData(0, role, index);
    return true;
}

}  // namespace

TreeImages::TreeImages(QVector<QPixmap> images, QVector<QPixmap> stateImages)
    : images_(std::move(images)), states_(std::move(stateImages)) {}

QSize TreeImages::IconSize() const {
    return {states_.isEmpty() ? kImage : 2 * kImage + 2, kImage};
}

int TreeImages::ImageIndex(const QTreeWidgetItem *item) {
    return roleIndex(item, RoleImage);
}
int TreeImages::SelectedIndex(const QTreeWidgetItem *item) {
    return roleIndex(item, RoleSelected);
}
int TreeImages::StateIndex(const QTreeWidgetItem *item) {
    return roleIndex(item, RoleState);
}

void TreeImages::SetImageIndex(QTreeWidgetItem *item, int index) const {
    if (setRole(item, RoleImage, index)) refresh(item);
}
void TreeImages::SetSelectedIndex(QTreeWidgetItem *item, int index) const {
    if (setRole(item, RoleSelected, index)) refresh(item);
}
void TreeImages::SetStateIndex(QTreeWidgetItem *item, int index) const {
    if (setRole(item, RoleState, index)) refresh(item);
}

void TreeImages::refresh(QTreeWidgetItem *item) const {
    item->setIcon(0, icon(ImageIndex(item), SelectedIndex(item), StateIndex(item)));
}

QIcon TreeImages::icon(int image, int selected, int state) const {
    const quint64 key = (quint64(quint16(image)) << 32) | (quint64(quint16(selected)) << 16) | quint16(state);
    if (auto it = cache_.constFind(key); it != cache_.cend()) return *it;
    const QSize size = IconSize();
    auto compose = [&](int img) {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        const int imageLeft = states_.isEmpty() ? 0 : kImage + 2;
        if (state >= 0 && state < states_.size()) p.drawPixmap(0, 0, states_[state]);
        if (img >= 0 && img < images_.size()) p.drawPixmap(imageLeft, 0, images_[img]);
        return pm;
    };
    QIcon result;
    result.addPixmap(compose(image), QIcon::Normal);
    result.addPixmap(compose(selected), QIcon::Selected);
    cache_.insert(key, result);
    return result;
}

}  // namespace vantrel
