// SPDX-License-Identifier: GPL-3.0-or-later
// The core's errors in the window's language: every kind worded once, from its values, through the
// translation (the German wordings are the sources). An error without a kind keeps its own message.
#pragma once

#include <QString>
#include <exception>

#include "text/error_info.h"

namespace vantrel {

// A failure as the window keeps it, so that it can be worded again when the language changes.
struct CoreError {
    ErrorInfo info;   // worded by its kind, unless that is None
    QString message;  // else shown as it is (the core words these in English); empty: an unknown error
    QString subject;  // what the error concerns (a chip's name), put before it; may be empty
};

// The error an exception carries: its kind and values, or its message.
CoreError coreErrorOf(const std::exception &e);

// One kind with its values in the current language; empty for ErrorKind::None.
QString coreErrorText(const ErrorInfo &info);
QString coreErrorText(const CoreError &error);
QString coreErrorText(const std::exception &e);

}  // namespace vantrel
