// SPDX-License-Identifier: GPL-3.0-or-later
// Binary digit strings to integers and back, as the device model reads BSDL opcodes and IDCODEs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// Sum of digit value times 1, 2, 4, ... from the last character; digits 2 to 9 are weighted too.
// Any non-digit raises EConvertError; the empty text gives 0. Wraps like a 32-bit integer.
std::int32_t BinToInt(std::string_view s);

// Binary digits of n (n >= 0), most significant first, no leading zeros; 0 gives "0".
std::string IntToBin(std::int32_t n);

}  // namespace vantrel
