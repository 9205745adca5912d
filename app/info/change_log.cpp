// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the change log shown on the info dialog's Changes page.
#include "change_log.h"

#include <QDir>
#include <QFile>

namespace vantrel {

QStringList ReadChangeLog(const QString &folder) {
    QFile file(QDir(folder).filePath(QString::fromUtf8(ChangeLogFileName)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // the final line break
    return lines;
}

}  // namespace vantrel
