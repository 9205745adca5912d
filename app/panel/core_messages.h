// SPDX-License-Identifier: GPL-3.0-or-later
// The core's messages in the user's language. The core words them in German; the window translates
// the fixed parts of those it knows through one table and keeps the parts the core fills in
// (names, numbers, a nested message, which is translated the same way).
#pragma once

#include <QString>

namespace vantrel {

// The message in the current language; one the table does not know is returned as it is.
QString translatedCoreMessage(const QString &message);

}  // namespace vantrel
