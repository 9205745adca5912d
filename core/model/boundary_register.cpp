// Building the boundary register from the value lines of BOUNDARY_REGISTER.
#include <array>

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

std::string formatMessage(const char *pattern, const std::string &word) {
    std::string text(pattern);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, word);
    return text;
}

TBoundaryCellFunction parseFunction(std::string_view text) {
    const std::string word = lowerAscii(text);
    for (size_t i = 0; i < functionKeywords.size(); ++i)
        if (functionKeywords[i] == word) return static_cast<TBoundaryCellFunction>(i);
    throw EModelError(formatMessage(strUnknownCellType, word));
}

TBoundaryCellRslt parseResult(std::string_view text) {
    const std::string word = lowerAscii(text);
    for (size_t i = 0; i < resultKeywords.size(); ++i)
        if (resultKeywords[i] == word) return static_cast<TBoundaryCellRslt>(i);
    throw EModelError(formatMessage(strUnknownRsltType, word));
}

// One line: "num (type, port, function, safe[, control, disable value, disable result]),".
// A number text that is not all digits leaves CELLNUMBER as it was (0 for a fresh element).
void parseCell(std::string_view line, TJTAGBoundaryCell &cell, std::int32_t &max) {
    cell.READ = false;
    const std::string_view number = textBefore(line, ' ');
    if (IsNumeric(number)) cell.CELLNUMBER = StrToInt(number);
    if (cell.CELLNUMBER > max) max = cell.CELLNUMBER;

    std::string_view rest = textAfter(line, '(');
    const std::string_view type = trimmed(textBefore(rest, ','));
    if (pascalCopy(type, 1, 3) == "BC_") cell.CELL = StrToInt(pascalCopy(type, 4, 1));

    rest = textAfter(rest, ',');
    cell.PORT = trimmed(textBefore(rest, ','));
    rest = textAfter(rest, ',');
    cell.CELLFUNCTION = parseFunction(trimmed(textBefore(rest, ',')));
    rest = textAfter(rest, ',');
    cell.SAFE = firstChar(trimmed(rest));
    if (cell.SAFE == '1') cell.VALUE = true;

    const int comma = pascalPos(',', rest);
    if (comma > 0 && comma < pascalPos(')', rest)) {
        rest = textAfter(rest, ',');
        cell.CONTROL_CELL = StrToInt(trimmed(textBefore(rest, ',')));
        rest = textAfter(rest, ',');
        cell.DISABLE_VALUE = firstChar(trimmed(rest));
        rest = textAfter(rest, ',');
        cell.DISABLE_RESULT = parseResult(trimmed(textBefore(rest, ')')));
    } else {
        cell.CONTROL_CELL = -1;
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

// Element k holds value line Count-1-k: the register is stored in reverse line order.
void TJTAGPins::SetBoundaryRegister(const std::vector<std::string> &lines) {
    std::int32_t max = 0;
    const size_t count = lines.size();
    FBoundaryRegister.assign(count, TJTAGBoundaryCell{});
    for (size_t j = 0; j < count; ++j) parseCell(lines[j], FBoundaryRegister[count - 1 - j], max);
    FBoundaryLength = max;
}

}  // namespace vantrel
