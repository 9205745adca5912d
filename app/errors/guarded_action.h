// SPDX-License-Identifier: GPL-3.0-or-later
// Where a user's action starts its work: an exception it throws is noted and shown there, and never
// leaves the handler (Qt does not take exceptions through its event loop).
#pragma once

#include <functional>

#include "core_error_text.h"

namespace vantrel {

// Takes a failed action's error into a status bar; the error, not its text, so that it can be
// worded again in another language.
using ErrorNote = std::function<void(const CoreError &error)>;

// Runs the action. An exception that leaves it is noted (note, when given) and shown in the error
// box; false then.
bool runGuarded(const std::function<void()> &action, const ErrorNote &note = {});
// Notes and shows an error as runGuarded does, for a catch block that cleans up or adds to the
// error first.
void reportError(const CoreError &error, const ErrorNote &note = {});

}  // namespace vantrel
