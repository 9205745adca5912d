// SPDX-License-Identifier: GPL-3.0-or-later
// Running a user's action with its errors noted and shown.
#include "guarded_action.h"

#include "error_box.h"

namespace vantrel {

bool runGuarded(const std::function<void()> &action, const ErrorNote &note) {
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        reportError(coreErrorOf(e), note);
    } catch (...) {
        reportError(CoreError{}, note);
    }
    return false;
}

// The status bar first: it still says what went wrong once the box is closed.
void reportError(const CoreError &error, const ErrorNote &note) {
    if (note) note(error);
    ShowError(coreErrorText(error));
}

}  // namespace vantrel
