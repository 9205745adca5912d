// SPDX-License-Identifier: GPL-3.0-or-later
// BinToInt and IntToBin.
#include "text/bin_utils.h"

#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

std::int32_t BinToInt(std::string_view s) {
    std::uint32_t sum = 0, weight = 1;
    for (size_t i = s.size(); i-- > 0;) {
        const char c = s[i];
        if (!isDigit(c)) throw EConvertError(std::string(1, c));
        sum += static_cast<std::uint32_t>(c - '0') * weight;
        weight <<= 1;
    }
    return static_cast<std::int32_t>(sum);
}

std::string IntToBin(std::int32_t n) {
    auto v = static_cast<std::uint32_t>(n);
    if (v == 0) return "0";
    std::string digits;
    while (v) {
        digits.insert(digits.begin(), static_cast<char>('0' + (v & 1)));
        v >>= 1;
    }
    return digits;
}

}  // namespace vantrel
