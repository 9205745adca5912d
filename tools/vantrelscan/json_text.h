// SPDX-License-Identifier: GPL-3.0-or-later
// JSON output of the commands: every text the files give is made valid UTF-8 first.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vantrelscan {

// A byte that is not part of a valid UTF-8 sequence becomes the text \xNN (its value in hex), so
// that a file's Windows-1252 or binary bytes stay visible instead of failing the output.
std::string utf8Escaped(const std::string &text);

// doc dumped with two blanks of indentation, every string and key passed through utf8Escaped.
std::string dumpJson(const nlohmann::ordered_json &doc);

}  // namespace vantrelscan
