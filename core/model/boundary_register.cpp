// Building the boundary register from the BOUNDARY_REGISTER attribute: each cell element
// "num (type, port, function, safe[, control, disable value, disable result])" read by its fields.
#include <array>
#include <limits>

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

TBoundaryCellFunction parseFunction(std::string_view text, const CellContext &at) {
    for (size_t i = 0; i < functionKeywords.size(); ++i)
        if (equalsNoCase(functionKeywords[i], text)) return static_cast<TBoundaryCellFunction>(i);
    throw ESourceError(at.file, at.line, formatMessage(strUnknownCellType, lowerAscii(text)));
}

TBoundaryCellRslt parseResult(std::string_view text, const CellContext &at) {
    for (size_t i = 0; i < resultKeywords.size(); ++i)
        if (equalsNoCase(resultKeywords[i], text)) return static_cast<TBoundaryCellRslt>(i);
    throw ESourceError(at.file, at.line, formatMessage(strUnknownRsltType, lowerAscii(text)));
}

// BC_n without regard to case: n; any other type: 0.
std::int32_t cellTypeNumber(std::string_view type) {
    if (type.size() < 4 || type.size() > 9 || !startsWithNoCase(type, "BC_")) return 0;
    const std::string_view digits = type.substr(3);
    return IsNumeric(digits) ? StrToInt(digits) : 0;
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

    std::string_view inner = element.substr(open + 1);
    if (const size_t close = inner.rfind(')'); close != std::string_view::npos) inner = inner.substr(0, close);
    std::array<std::string_view, 8> fields{};
    size_t count = 0;
    for (size_t i = 0, begin = 0;; ++i) {  // one pass: the fields are short
        if (i < inner.size() && inner[i] != ',') continue;
        if (count == fields.size()) at.fail("more than 7 fields");
        fields[count++] = trimmed(inner.substr(begin, i - begin));
        if (i == inner.size()) break;
        begin = i + 1;
    }
    if (count < 3) at.fail("fewer than 4 fields");

    cell.CELLTYPE = std::string(fields[0]);
    cell.CELL = cellTypeNumber(fields[0]);
    cell.PORT = std::string(fields[1]);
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
                                    const std::string &fileName) {
    const std::int64_t limit = boundaryLength ? declaredLength(*boundaryLength, fileName) : maxBoundaryLength;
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
}

}  // namespace vantrel
