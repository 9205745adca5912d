// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the one place where an exception leaving an event handler is shown
// to the user in an error box, after which the program goes on.
#pragma once

#include <QApplication>
#include <functional>

namespace vantrel {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the message of an exception (the default shows QMessageBox::critical);
    // tests replace it to see what would have been shown without a modal box.
    using ErrorSink = std::function<void(const QString &message)>;
    void SetErrorSink(ErrorSink sink) { FErrorSink = std::move(sink); }
    void ShowException(const QString &message);

private:
    ErrorSink FErrorSink;
};

// Shows a message the way the application shows exceptions (a warning on stderr without a TApplication).
void ShowError(const QString &message);

}  // namespace vantrel
