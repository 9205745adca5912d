// SPDX-License-Identifier: GPL-3.0-or-later
// Begin/end-update bracket of a tree as an RAII guard, so an exception never leaves a tree frozen.
#pragma once

#include <QTreeWidget>

namespace vantrel {

class TreeUpdateGuard {
public:
    explicit TreeUpdateGuard(QTreeWidget *tree) : tree_(tree), wasEnabled_(tree->updatesEnabled()) {
        tree_->setUpdatesEnabled(false);
    }
    ~TreeUpdateGuard() { tree_->setUpdatesEnabled(wasEnabled_); }
    TreeUpdateGuard(const TreeUpdateGuard &) = delete;
    TreeUpdateGuard &operator=(const TreeUpdateGuard &) = delete;

private:
    QTreeWidget *tree_;
    bool wasEnabled_;
};

}  // namespace vantrel
