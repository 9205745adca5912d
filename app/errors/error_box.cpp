// SPDX-License-Identifier: GPL-3.0-or-later
// The error box and the sink that stands in for it.
#include "error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace vantrel {
namespace {

ErrorSink &sink() {
    static ErrorSink current;
    return current;
}

}  // namespace

void SetErrorSink(ErrorSink newSink) {
    sink() = std::move(newSink);
}

void ShowError(const QString &message) {
    if (sink()) {
        sink()(message);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s", qUtf8Printable(message));
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

}  // namespace vantrel
