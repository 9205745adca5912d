// SPDX-License-Identifier: GPL-3.0-or-later
// The list of a snapshot comparison's differences: chip, pin, designator, saved and present level.
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <vector>

#include "record/snapshot.h"

namespace vantrel {

class TfSnapshotDifferences : public QDialog {
    Q_OBJECT
public:
    TfSnapshotDifferences(const std::vector<TSnapshotDifference> &differences, const QString &file,
                          QWidget *parent = nullptr);
    QTreeWidget *tvDifferences;
};

}  // namespace vantrel
