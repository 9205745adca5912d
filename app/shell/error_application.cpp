// Central error handling: exceptions that leave a handler end up here and are shown, never fatal.
#include "error_application.h"

#include <QMessageBox>
#include <exception>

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
    if (FErrorSink) {
        FErrorSink(message);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
}

void ShowError(const QString &message) {
    if (auto *app = qobject_cast<TApplication *>(QCoreApplication::instance()))
        app->ShowException(message);
    else
        qWarning("%s", qUtf8Printable(message));
}

}  // namespace vantrel
