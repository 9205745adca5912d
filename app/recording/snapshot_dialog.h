// SPDX-License-Identifier: GPL-3.0-or-later
// The list of a snapshot comparison's differences: chip, pin, designator, saved and present level;
// chips that differ in instruction or package, and those compared by IDCODE only.
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <vector>

#include "record/snapshot.h"

namespace vantrel {

class TfSnapshotDifferences : public QDialog {
    Q_OBJECT
public:
    TfSnapshotDifferences(const TSnapshotComparison &comparison, const QString &file, QWidget *parent = nullptr);
    QTreeWidget *tvDifferences;
};

}  // namespace vantrel
