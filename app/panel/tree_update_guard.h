// SPDX-License-Identifier: GPL-3.0-or-later
// Begin/end-update bracket of a tree as an RAII guard, so an exception never leaves a tree frozen.
#pragma once

#include <QTreeWidget>

namespace vantrel {

class TTreeUpdateGuard {
public:
    explicit TTreeUpdateGuard(QTreeWidget *tree) : FTree(tree), FWasEnabled(tree->updatesEnabled()) {
        FTree->setUpdatesEnabled(false);
    }
    ~TTreeUpdateGuard() { FTree->setUpdatesEnabled(FWasEnabled); }
    TTreeUpdateGuard(const TTreeUpdateGuard &) = delete;
    TTreeUpdateGuard &operator=(const TTreeUpdateGuard &) = delete;

private:
    QTreeWidget *FTree;
    bool FWasEnabled;
};

}  // namespace vantrel
