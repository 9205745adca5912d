// SPDX-License-Identifier: GPL-3.0-or-later
// Readable GoogleTest failure messages for Qt strings.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Found by argument-dependent lookup: QString lives in the global namespace.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &lines, std::ostream *out) {
    *out << '{';
    for (const QString &line : lines) *out << '"' << line.toStdString() << "\",";
    *out << '}';
}
