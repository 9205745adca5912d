// SPDX-License-Identifier: GPL-3.0-or-later
// The application object. Every action catches its own errors where its work starts
// (guarded_action.h); an exception that still leaves an event handler, which Qt does not take
// through its event loop, is the last resort here: shown in the error box, counted, and the program
// goes on.
#pragma once

#include <QApplication>

#include "error_box.h"

namespace vantrel {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box's sink (error_box.h): tests see what would have been shown without a modal box.
    void SetErrorSink(ErrorSink sink) { vantrel::SetErrorSink(std::move(sink)); }
    // How many exceptions reached notify: none while every action catches its own.
    int UncaughtCount() const { return uncaught_; }

private:
    int uncaught_ = 0;
};

}  // namespace vantrel
