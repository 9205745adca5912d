// SPDX-License-Identifier: GPL-3.0-or-later
// GetSystemLang: the display name of the system's default language.
#pragma once

#include <QString>

namespace vantrel {

// The system locale's language in its own name ("Deutsch", "American English"); at most 249
// characters; empty when the system names no language (the C or POSIX locale).
QString GetSystemLang();

}  // namespace vantrel
