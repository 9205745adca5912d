// SPDX-License-Identifier: GPL-3.0-or-later
// The installation's change log, "Changes.txt" beside the program.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

inline constexpr const char *ChangeLogFileName = "Changes.txt";

// The lines of folder/Changes.txt (UTF-8); empty when there is no such file.
QStringList ReadChangeLog(const QString &folder);

}  // namespace vantrel
