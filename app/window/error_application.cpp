// SPDX-License-Identifier: GPL-3.0-or-later
// The last resort for an exception that leaves an event handler: shown, counted, never fatal.
#include "error_application.h"

#include <exception>

#include "core_error_text.h"

namespace vantrel {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ++uncaught_;
        ShowError(coreErrorText(e));
    } catch (...) {
        ++uncaught_;
        ShowError(coreErrorText(CoreError{}));
    }
    return false;
}

}  // namespace vantrel
