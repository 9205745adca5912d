// SPDX-License-Identifier: GPL-3.0-or-later
// Building the boundary register from the BOUNDARY_REGISTER attribute: each cell element
// "num (type, port, function, safe[, control, disable value, disable result])" read by its fields.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "bsdl/bsdl_file.h"
#include "model/jtag_pins.h"
#include "model/resource_strings.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace {

constexpr std::array<std::string_view, 9> functionKeywords = {"internal", "input", "control", "controlr",    "output2",
                                                              "output3",  "bidir", "clock",   "observe_only"};
constexpr std::array<std::string_view, 6> resultKeywords = {"z", "pull1", "pull0", "weak1", "weak0", "keeper"};

// The largest register the model accepts: far beyond any chip, small enough for a shift buffer.
constexpr std::int64_t maxBoundaryLength = 1 << 20;
// The most cell fields the reading keeps room for between registers (a few MB).
constexpr size_t keptCells = 1 << 16;

std::string formatMessage(const char *pattern, const std::string &word) {
    std::string text(pattern);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, word);
    return text;
}

struct CellContext {
    const std::string &file;
    int line;
    std::int64_t limit;  // cell numbers must lie below it
    std::string_view element;

    [[noreturn]] void fail(const std::string &message) const {
        throw ESourceError(file, line, message + " in cell \"" + std::string(element) + "\"");
    }

    // A cell or control-cell number: digits only, below the limit.
    std::int32_t number(std::string_view text, const char *what) const {
        const std::string_view t = trimmed(text);
        if (t.empty() || !IsNumeric(t)) fail(std::string(what) + " \"" + std::string(t) + "\" is not a number");
        std::int64_t v = 0;
        for (const char c : t) {
            v = v * 10 + (c - '0');
            if (v >= limit) break;
        }
        if (v >= limit)
            fail(std::string(what) + " " + std::string(t) + " lies outside the register (BOUNDARY_LENGTH " +
                 std::to_string(limit) + ")");
        return static_cast<std::int32_t>(v);
    }
};

// The cell function named by text; -1 for none. Picked by length and a letter before the one
// comparison, as every cell of every file passes here.
int functionIndex(std::string_view t) {
    auto is = [&](TBoundaryCellFunction f) { return equalsNoCase(functionKeywords[f], t) ? f : -1; };
    switch (t.size()) {
        case 5:  // input, bidir, clock
            switch (t[0] | 0x20) {
                case 'i':
                    return is(BFINPUT);
                case 'b':
                    return is(BFBIDIR);
                case 'c':
                    return is(BFCLOCK);
                default:
                    return -1;
            }
        case 7:  // control, output2, output3
            if ((t[0] | 0x20) == 'c') return is(BFCONTROL);
            return t[6] == '2' ? is(BFOUTPUT2) : is(BFOUTPUT3);
        case 8:
            return (t[0] | 0x20) == 'i' ? is(BFINTERNAL) : is(BFCONTROLR);
        case 12:
            return is(BFOBSERVEONLY);
        default:
            return -1;
    }
}

// The disable result named by text without regard to case; -1 for none. Z, by far the most
// usual, without a search; the length and the first letter rule out most other words before a
// whole comparison.
int resultIndex(std::string_view t) {
    if (t.empty()) return -1;
    const char first = static_cast<char>(t.front() | 0x20);
    if (t.size() == 1 && first == 'z') return BRZ;
    for (size_t i = 0; i < resultKeywords.size(); ++i)
        if (resultKeywords[i].size() == t.size() && resultKeywords[i].front() == first &&
            equalsNoCase(resultKeywords[i], t))
            return static_cast<int>(i);
    return -1;
}

TBoundaryCellFunction parseFunction(std::string_view text, const CellContext &at) {
    const int i = functionIndex(text);
    if (i < 0) throw ESourceError(at.file, at.line, formatMessage(strUnknownCellType, lowerAscii(text)));
    return static_cast<TBoundaryCellFunction>(i);
}

TBoundaryCellRslt parseResult(std::string_view text, const CellContext &at) {
    const int i = resultIndex(text);
    if (i < 0) throw ESourceError(at.file, at.line, formatMessage(strUnknownRsltType, lowerAscii(text)));
    return static_cast<TBoundaryCellRslt>(i);
}

// BC_n without regard to case: n; any other type: 0.
std::int32_t cellTypeNumber(std::string_view type) {
    if (type.size() < 4 || type.size() > 9 || !startsWithNoCase(type, "BC_")) return 0;
    std::int32_t n = 0;
    for (const char c : type.substr(3)) {
        if (!isDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// One cell element. Fields are split at the commas inside its parentheses; a missing ')' ends the
// element at its end.
void parseCell(const CellContext &at, TJTAGBoundaryCell &cell) {
    const std::string_view element = at.element;
    const size_t open = element.find('(');
    if (open == std::string_view::npos) at.fail("'(' missing");
    cell.LINE = at.line;
    cell.READ = false;
    cell.CELLNUMBER = at.number(element.substr(0, open), "cell number");

    const char *p = element.data() + open + 1;
    const char *end = element.data() + element.size();
    for (const char *q = end; q > p;)
        if (*--q == ')') {
            end = q;
            break;
        }
    std::string_view fields[8];
    size_t count = 0;
    for (;;) {  // one pass: the fields are short
        while (p < end && isBlank(*p)) ++p;
        const char *b = p;
        while (p < end && *p != ',') ++p;
        const char *e = p;
        while (e > b && isBlank(e[-1])) --e;
        if (count == 8) at.fail("more than 7 fields");
        fields[count++] = std::string_view(b, static_cast<size_t>(e - b));
        if (p == end) break;
        ++p;
    }
    if (count < 3) at.fail("fewer than 4 fields");
    if (count == 3) fields[3] = {};

    cell.CELLTYPE.assign(fields[0]);
    cell.CELL = cellTypeNumber(fields[0]);
    cell.PORT.assign(fields[1]);
    cell.CELLFUNCTION = parseFunction(fields[2], at);
    cell.SAFE = firstChar(fields[3]);
    if (cell.SAFE == '1') cell.VALUE = true;
    if (count >= 7) {
        cell.CONTROL_CELL = at.number(fields[4], "control cell");
        cell.DISABLE_VALUE = firstChar(fields[5]);
        cell.DISABLE_RESULT = parseResult(fields[6], at);
    } else if (count > 4) {
        at.fail("a control part needs control cell, disable value and disable result");
    } else {
        cell.CONTROL_CELL = -1;
    }
}

// The fields of one cell element as the quick reading finds them.
struct QuickCell {
    std::string_view type, port;
    std::int32_t number, control;
    int line;
    TBoundaryCellFunction function;
    TBoundaryCellRslt result;
    char safe, disableValue;
};

// Digits only, below limit: the value; else -1.
std::int32_t quickNumber(std::string_view t, std::int64_t limit) {
    if (t.empty() || t.size() > 9) return -1;
    std::int64_t v = 0;
    for (const char c : t) {
        if (!isDigit(c)) return -1;
        v = v * 10 + (c - '0');
    }
    return v < limit ? static_cast<std::int32_t>(v) : -1;
}

// The field marks ',', '(' and ')': where a field ends inside an element.
bool isFieldMark(char c) {
    return c == ',' || c == '(' || c == ')';
}

// A field of a cell element, trimmed. Left uninitialised in an array, as a cell fills only what
// it has.
struct Field {
    const char *data;
    size_t size;
    operator std::string_view() const { return {data, size}; }
};

// The cell's fields (type, port, function, safe value and, with seven, the control part) taken
// into cell; false where one is not what it should be.
bool takeFields(const Field (&fields)[7], size_t count, std::int64_t limit, QuickCell &cell) {
    if (count != 4 && count != 7) return false;
    cell.type = fields[0];
    cell.port = fields[1];
    const int function = functionIndex(fields[2]);
    if (function < 0) return false;
    cell.function = static_cast<TBoundaryCellFunction>(function);
    cell.safe = firstChar(fields[3]);
    cell.control = -1;
    cell.disableValue = '\0';
    cell.result = BRZ;
    if (count == 7) {
        cell.control = quickNumber(fields[4], limit);
        if (cell.control < 0) return false;
        cell.disableValue = firstChar(fields[5]);
        const int result = resultIndex(fields[6]);
        if (result < 0) return false;
        cell.result = static_cast<TBoundaryCellRslt>(result);
    }
    return true;
}

// Where the blanks and field marks of a line of at most 64 bytes lie: bit i stands for byte i.
struct LineMasks {
    std::uint64_t nonBlank = 0, open = 0, close = 0, comma = 0;
};

LineMasks lineMasks(std::string_view text) {
    LineMasks m;
#ifdef __SSE2__
    // Sixteen bytes at a time, straight from the line: the last bytes with the block that ends at
    // the line's end. Only a line shorter than a block is copied first.
    const __m128i space = _mm_set1_epi8(' ');
    auto block = [&](const char *at, int drop, size_t position) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        auto bits = [&](int mask) {
            return static_cast<std::uint64_t>(static_cast<std::uint16_t>(mask) >> drop) << position;
        };
        m.nonBlank |= bits(~_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space)));
        m.open |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('('))));
        m.close |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(')'))));
        m.comma |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
    };
    const size_t n = text.size();
    size_t at = 0;
    for (; at + 16 <= n; at += 16) block(text.data() + at, 0, at);
    if (at < n) {
        if (n >= 16) {
            block(text.data() + n - 16, static_cast<int>(16 - (n - at)), at);
        } else {
            alignas(16) char buffer[16] = {};  // NUL past the line counts as blank
            std::memcpy(buffer, text.data(), n);
            block(buffer, 0, 0);
        }
    }
#else
    for (size_t i = 0; i < text.size(); ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = text[i];
        if (!isBlank(c)) m.nonBlank |= bit;
        if (c == '(') m.open |= bit;
        if (c == ')') m.close |= bit;
        if (c == ',') m.comma |= bit;
    }
#endif
    return m;
}

// The bits above position i, and below it.
std::uint64_t above(int i) {
    return (~std::uint64_t{0} << i) << 1;  // two shifts: none by 64, and no branch
}
std::uint64_t below(int i) {
    return (std::uint64_t{1} << i) - 1;
}

enum class LineReading { Done, ByBytes, NotQuick };

// A line of at most 64 bytes holding at most one whole cell element, read through its masks
// without a branch per byte. ByBytes (nothing taken) where the line holds anything else.
LineReading quickShortLine(std::string_view text, int line, std::int64_t limit, bool &needComma,
                           std::vector<QuickCell> &cells) {
    const LineMasks m = lineMasks(text);
    if (m.nonBlank == 0) return LineReading::Done;
    // The element runs from the first '(' to the ')' that closes it (a vector port "D(3)" nests a
    // pair).
    const std::uint64_t parens = m.open | m.close;
    if (parens == 0 || (m.close & parens & (~parens + 1))) return LineReading::ByBytes;  // a ")" first
    const int open = __builtin_ctzll(parens);
    int close = -1, depth = 0;
    for (std::uint64_t bits = parens; bits; bits &= bits - 1) {
        const int i = __builtin_ctzll(bits);
        if ((m.open >> i) & 1) {
            ++depth;
        } else if (--depth == 0) {
            close = i;
            break;
        }
    }
    if (close < 0) return LineReading::ByBytes;
    int at = __builtin_ctzll(m.nonBlank);
    bool comma = needComma;
    if (comma) {  // the comma after the last line's element
        if (text[static_cast<size_t>(at)] != ',') return LineReading::NotQuick;
        comma = false;
        at = __builtin_ctzll(m.nonBlank & above(at));  // '(' lies above, so there is one
    }
    // The number runs up to a blank or the '('; only blanks lie between it and the '('.
    const int numberEnd = __builtin_ctzll(((~m.nonBlank) | m.open) & ~below(at));
    QuickCell cell;
    cell.number = quickNumber(text.substr(static_cast<size_t>(at), static_cast<size_t>(numberEnd - at)), limit);
    if (cell.number < 0) return LineReading::NotQuick;
    if (__builtin_ctzll(m.nonBlank & ~below(numberEnd)) != open) return LineReading::NotQuick;
    Field fields[7];
    size_t count = 0;
    std::uint64_t ends = (m.comma & above(open) & below(close)) | (std::uint64_t{1} << close);
    for (int from = open; ends; ends &= ends - 1) {  // each field trimmed between two marks
        const int to = __builtin_ctzll(ends);
        const std::uint64_t inside = m.nonBlank & above(from) & below(to);
        if (count == 7) return LineReading::NotQuick;
        if (inside) {
            const int b = __builtin_ctzll(inside), e = 64 - __builtin_clzll(inside);
            fields[count++] = {text.data() + b, static_cast<size_t>(e - b)};
        } else {
            fields[count++] = {text.data() + from, 0};
        }
        from = to;
    }
    if (!takeFields(fields, count, limit, cell)) return LineReading::NotQuick;
    // After the ')': nothing, or a comma and nothing.
    const std::uint64_t rest = m.nonBlank & above(close);
    if (rest) {
        const int r = __builtin_ctzll(rest);
        if (text[static_cast<size_t>(r)] != ',' || (rest & above(r))) return LineReading::ByBytes;
    } else {
        comma = true;
    }
    cell.line = line;
    cells.push_back(cell);
    needComma = comma;
    return LineReading::Done;
}

// The usual layout read in one pass over the value lines: every cell element whole in one line,
// "num (type, port, function, safe[, control, disable value, disable result])", the elements
// separated by commas. Anything else (an element that runs over lines, a field that is not
// what it should be) returns false, and the general reading, which names the error, takes over.
// Where it returns true the cells are exactly what the general reading gives: fields end at every
// comma, the element at the ')' that closes its '('.
bool quickCells(const TBSDLParameter &reg, std::int64_t limit, std::vector<QuickCell> &cells) {
    const TValueLines *values = reg.ValueViews();
    const std::vector<int> *lines = reg.ValueLines();
    if (!values || !lines || lines->size() != values->size()) return false;
    bool needComma = false;  // the last element ended its line without a comma
    for (size_t li = 0; li < values->size(); ++li) {
        const std::string_view text = (*values)[li];
        if (text.size() <= 64) {
            const LineReading r = quickShortLine(text, (*lines)[li], limit, needComma, cells);
            if (r == LineReading::Done) continue;
            if (r == LineReading::NotQuick) return false;
        }
        const char *p = text.data(), *const end = p + text.size();
        for (;;) {
            while (p < end && isBlank(*p)) ++p;
            if (p == end) break;
            if (needComma) {
                if (*p != ',') return false;
                needComma = false;
                ++p;
                continue;
            }
            QuickCell cell;
            {
                const char *b = p;
                while (p < end && isDigit(*p)) ++p;
                cell.number = quickNumber({b, static_cast<size_t>(p - b)}, limit);
                if (cell.number < 0) return false;
            }
            while (p < end && isBlank(*p)) ++p;
            if (p == end || *p != '(') return false;
            ++p;
            Field fields[7];
            size_t count = 0;
            int depth = 1;
            for (;;) {  // one field: up to a comma, or the ')' that closes the element
                while (p < end && isBlank(*p)) ++p;
                const char *const b = p;
                for (;; ++p) {
                    while (p < end && !isFieldMark(*p)) ++p;
                    if (p == end) return false;
                    if (*p == '(')
                        ++depth;
                    else if (*p == ',' || --depth == 0)
                        break;
                }
                const char *e = p;
                while (e > b && isBlank(e[-1])) --e;
                if (count == 7) return false;
                fields[count++] = {b, static_cast<size_t>(e - b)};
                if (*p++ == ')') break;
            }
            if (!takeFields(fields, count, limit, cell)) return false;
            cell.line = (*lines)[li];
            cells.push_back(cell);
            while (p < end && isBlank(*p)) ++p;
            if (p == end) {
                needComma = true;
                break;
            }
            if (*p != ',') return false;
            ++p;
        }
    }
    return true;
}

// Hands emplace_back the object that make returns: the container builds it in its place, without
// a temporary to move from.
template <typename Make>
struct BuiltInPlace {
    Make make;
    operator decltype(make())() const { return make(); }
};
template <typename Make>
BuiltInPlace(Make) -> BuiltInPlace<Make>;

// BOUNDARY_LENGTH as a number between 1 and maxBoundaryLength.
std::int64_t declaredLength(const TBSDLParameter &length, const std::string &file) {
    const std::string text = trimmedCopy(joinedValue(length));
    std::int64_t v = 0;
    bool ok = !text.empty() && text.size() <= 8 && IsNumeric(text);
    if (ok) {
        for (const char c : text) v = v * 10 + (c - '0');
        ok = v >= 1 && v <= maxBoundaryLength;
    }
    if (!ok)
        throw ESourceError(
            file, length.FLine,
            "BOUNDARY_LENGTH \"" + text + "\" is not a length between 1 and " + std::to_string(maxBoundaryLength));
    return v;
}

// Every control cell starts at the value that releases the outputs it switches (the disable value
// of their lines), whatever its own safe column says: the first update of the register must enable
// no driver the user did not ask for. A data cell keeps its safe value.
void releaseEveryOutput(TJTAGBoundaryRegister &reg, std::int32_t highest) {
    std::vector<std::uint32_t> position(static_cast<size_t>(highest) + 1, UINT32_MAX);
    for (size_t i = 0; i < reg.size(); ++i) {
        const std::int32_t number = reg[i].CELLNUMBER;
        if (number >= 0 && number <= highest && position[static_cast<size_t>(number)] == UINT32_MAX)
            position[static_cast<size_t>(number)] = static_cast<std::uint32_t>(i);
    }
    // Lines that disagree on a control cell's disable value (a broken file) leave it at the first.
    std::vector<bool> settled(position.size(), false);
    for (const TJTAGBoundaryCell &cell : reg) {
        if (cell.CONTROL_CELL < 0 || cell.CONTROL_CELL > highest) continue;
        if (cell.DISABLE_VALUE != '0' && cell.DISABLE_VALUE != '1') continue;
        const auto number = static_cast<size_t>(cell.CONTROL_CELL);
        if (position[number] == UINT32_MAX || settled[number]) continue;
        reg[position[number]].VALUE = cell.DISABLE_VALUE == '1';
        settled[number] = true;
    }
}

}  // namespace

std::string_view cellFunctionKeyword(TBoundaryCellFunction f) {
    const auto i = static_cast<size_t>(f);
    return i < functionKeywords.size() ? functionKeywords[i] : std::string_view{};
}

std::string_view cellResultKeyword(TBoundaryCellRslt r) {
    const auto i = static_cast<size_t>(r);
    return i < resultKeywords.size() ? resultKeywords[i] : std::string_view{};
}

void TJTAGPins::SetBoundaryRegister(const std::vector<std::string> &lines) {
    TAttribute reg("BOUNDARY_REGISTER");
    reg.FParameter = lines;
    for (size_t i = 0; i < lines.size(); ++i) reg.FLines.push_back(static_cast<int>(i) + 1);
    SetBoundaryRegister(reg, nullptr, {});
}

// Element k holds cell element Count-1-k: the register is stored in reverse order of the file.
// On an error the elements filled so far stay and FBoundaryLength is not changed.
void TJTAGPins::SetBoundaryRegister(const TBSDLParameter &reg, const TBSDLParameter *boundaryLength,
                                    const std::string &fileName, bool byElements) {
    const std::int64_t limit = boundaryLength ? declaredLength(*boundaryLength, fileName) : maxBoundaryLength;
    // The fields of the cells, in a list each thread keeps from register to register: the next
    // large register reuses its memory instead of having fresh pages mapped for it. Emptied here
    // before use; past a size far beyond any chip's register its memory is given back after use.
    thread_local std::vector<QuickCell> quick;
    quick.clear();
    struct Release {
        std::vector<QuickCell> &cells;
        ~Release() {
            if (cells.capacity() > keptCells) std::vector<QuickCell>().swap(cells);
        }
    } release{quick};
    if (const TValueLines *values = reg.ValueViews()) {
        // Room for BOUNDARY_LENGTH cells, but never more than the text can hold ("0(A,B,C,D)" is
        // the shortest cell): a large length over a short text reserves nothing large.
        size_t chars = 0;
        for (const auto line : *values) chars += line.size();
        quick.reserve(std::min(static_cast<size_t>(limit), chars / 10 + 1));
    }
    if (!byElements && quickCells(reg, limit, quick)) {
        FBoundaryRegister.clear();
        FBoundaryRegister.reserve(quick.size());
        std::int32_t max = 0;
        for (auto it = quick.rbegin(); it != quick.rend(); ++it) {
            const QuickCell &q = *it;
            // Built whole in its place in the register (fields in declaration order): each string is
            // made from its text, neither assigned over an empty one nor moved from a temporary.
            FBoundaryRegister.emplace_back(BuiltInPlace{[&q] {
                return TJTAGBoundaryCell{std::string(q.port),
                                         std::string(q.type),
                                         q.number,
                                         cellTypeNumber(q.type),
                                         q.function,
                                         q.control,
                                         q.result,
                                         q.line,
                                         q.safe,
                                         q.disableValue,
                                         q.safe == '1',
                                         false,
                                         false};
            }});
            if (q.number > max) max = q.number;
        }
        FBoundaryLength = boundaryLength ? static_cast<std::int32_t>(limit - 1) : max;
        releaseOutputs();
        return;
    }
    const TValueElements elements(reg);
    const auto &items = elements.Items();
    const size_t count = items.size();
    FBoundaryRegister.assign(count, TJTAGBoundaryCell{});
    std::int32_t max = 0;
    for (size_t j = 0; j < count; ++j) {
        TJTAGBoundaryCell &cell = FBoundaryRegister[count - 1 - j];
        parseCell({fileName, items[j].Line, limit, items[j].Text}, cell);
        if (cell.CELLNUMBER > max) max = cell.CELLNUMBER;
    }
    FBoundaryLength = boundaryLength ? static_cast<std::int32_t>(limit - 1) : max;
    releaseOutputs();
}

void TJTAGPins::releaseOutputs() {
    std::int32_t highest = FBoundaryLength;
    for (const TJTAGBoundaryCell &cell : FBoundaryRegister) highest = std::max(highest, cell.CELLNUMBER);
    releaseEveryOutput(FBoundaryRegister, highest);
}

}  // namespace vantrel
