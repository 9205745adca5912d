// SPDX-License-Identifier: GPL-3.0-or-later
// Pascal-style text helpers used wherever the model takes structured text apart.
#include "text/text_utils.h"

#include <algorithm>
#include <climits>

#include "text/errors.h"

namespace vantrel {

int pascalPos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    const auto p = s.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int pascalPos(char c, std::string_view s) {
    const auto p = s.find(c);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string_view pascalCopy(std::string_view s, long index, long count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<long>(s.size())) return {};
    const auto start = static_cast<size_t>(index - 1);
    const auto n = std::min(static_cast<size_t>(count), s.size() - start);
    return s.substr(start, n);
}

std::string_view textBefore(std::string_view s, std::string_view marker) {
    return pascalCopy(s, 1, pascalPos(marker, s) - 1);
}

std::string_view textBefore(std::string_view s, char marker) {
    return pascalCopy(s, 1, pascalPos(marker, s) - 1);
}

std::string_view textAfter(std::string_view s, std::string_view marker) {
    return pascalCopy(s, pascalPos(marker, s) + static_cast<long>(marker.size()));
}

std::string_view textAfter(std::string_view s, char marker) {
    return pascalCopy(s, pascalPos(marker, s) + 1);
}

std::string trimmedCopy(std::string_view s) {
    return std::string(trimmed(s));
}

static char upperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
static char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        lines.push_back(text.substr(pos, end - pos));
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        pos = end;
    }
    return lines;
}

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (auto &c : r) c = upperChar(c);
    return r;
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (auto &c : r) c = lowerChar(c);
    return r;
}

int posNoCase(std::string_view sub, std::string_view s) {
    if (sub.empty() || sub.size() > s.size()) return 0;
    for (size_t i = 0; i + sub.size() <= s.size(); ++i)
        if (startsWithNoCase(s.substr(i), sub)) return static_cast<int>(i) + 1;
    return 0;
}

int StrToInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) throw EConvertError(std::string(s));
    long long value = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) throw EConvertError(std::string(s));
        value = value * 10 + (s[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) throw EConvertError(std::string(s));
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) throw EConvertError(std::string(s));
    return static_cast<int>(value);
}

}  // namespace vantrel
