// SPDX-License-Identifier: GPL-3.0-or-later
// Central error handling: exceptions that leave a handler end up here and are shown, never fatal.
#include "error_application.h"

#include <QMessageBox>
#include <exception>

#include "core_messages.h"

namespace vantrel {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(tr("Unbekannter Fehler"));
    }
    return false;
}

void TApplication::ShowException(const QString &message) {
    const QString shown = translatedCoreMessage(message);
    if (FErrorSink) {
        FErrorSink(shown);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), shown);
}

void ShowError(const QString &message) {
    if (auto *app = qobject_cast<TApplication *>(QCoreApplication::instance()))
        app->ShowException(message);
    else
        qWarning("%s", qUtf8Printable(message));
}

}  // namespace vantrel
