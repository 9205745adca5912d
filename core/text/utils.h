// SPDX-License-Identifier: GPL-3.0-or-later
// Stateless text and path utilities shared by the model, the panel and the info dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// True when s holds nothing but the digits 0 to 9 (the empty text included).
bool IsNumeric(std::string_view s);

// 1-based start of the last occurrence of substr in s; 0 when there is none.
int RPos(std::string_view substr, std::string_view s);

// A byte count as text in byte, Kb, Mb or Gb with two decimals, using the given separator.
// The count is 64-bit so that memory sizes above 2 GiB are shown as they are.
std::string SizeToText(std::int64_t size, char decimalSeparator);
// The same with the decimal separator of the global C++ locale.
std::string SizeToText(std::int64_t size);

// The present time in UTC, formatted by strftime's `format` ("%Y-%m-%dT%H:%M:%SZ").
std::string utcNowText(const char *format);

// The per-user configuration folder named app, ending in a path delimiter.
std::string GetConfigDir(std::string_view app);

}  // namespace vantrel
