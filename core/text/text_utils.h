// SPDX-License-Identifier: GPL-3.0-or-later
// Text surgery with 1-based positions (0 = not found) and clamping copies, so that position
// arithmetic on malformed input can never index past a string.
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Position of the first occurrence of sub in s, counting from 1; 0 when absent or sub is empty.
int pascalPos(std::string_view sub, std::string_view s);
int pascalPos(char c, std::string_view s);

// Up to count characters of s starting at 1-based index; indexes below 1 count as 1.
std::string_view pascalCopy(std::string_view s, long index, long count = 0x7fffffff);

// The part of s before the first marker (empty when the marker is absent).
std::string_view textBefore(std::string_view s, std::string_view marker);
std::string_view textBefore(std::string_view s, char marker);
// The part of s after the first marker; when the marker is absent, s from position len(marker).
std::string_view textAfter(std::string_view s, std::string_view marker);
std::string_view textAfter(std::string_view s, char marker);

// Removes leading and trailing characters with codes 0 to 32.
inline std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}
std::string trimmedCopy(std::string_view s);

// The one digit test: '0' to '9'.
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text split at CR LF, lone CR and lone LF; a final line break ends the last line, it does
// not start an empty one. The views point into text.
std::vector<std::string_view> splitLines(std::string_view text);

std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);

// Inline: the reader and the model compare names this way for every word and cell.
inline bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = s[i], b = prefix[i];
        if (a == b) continue;
        if (((a | 0x20) != (b | 0x20)) || (a | 0x20) < 'a' || (a | 0x20) > 'z') return false;
    }
    return true;
}
// Equal but for the case of ASCII letters.
inline bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}
// 1-based position of sub in s, comparing ASCII letters without regard to case.
int posNoCase(std::string_view sub, std::string_view s);

// Decimal text to a 32-bit integer: leading blanks and a sign allowed, nothing else.
// Throws EConvertError naming the text.
int StrToInt(std::string_view s);

// The first of the characters a, b and c from p on, or end. Sixteen bytes are tested at a time
// where the processor allows: the reader and the model look for separators in every value.
inline const char *findFirstOf(const char *p, const char *end, char a, char b, char c) {
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != a && *p != b && *p != c) ++p;
    return p;
}

// First character of s, or NUL when s is empty.
inline char firstChar(std::string_view s) {
    return s.empty() ? '\0' : s.front();
}

}  // namespace vantrel
