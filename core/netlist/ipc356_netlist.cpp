// SPDX-License-Identifier: GPL-3.0-or-later
// IPC-D-356 and 356A: one record a line in fixed columns. The test records (operation codes x17
// and x27: through-hole and surface pads of a net) carry the net name in columns 4-17, the
// reference designator in 21-26, '-' in 27 and the pin in 28-31; what follows (drill, access,
// coordinates, ...) is not read. "C" lines are comments, "P" lines parameters (356A's NNAMEn
// parameter gives a net name too long for its columns, the records then naming NNAMEn), "999"
// ends the file. Other records (tooling holes, conductors, outlines) are passed over.
#include <map>
#include <string>

#include "netlist/netlist.h"
#include "netlist/netlist_builder.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

// Columns 1-based and inclusive as the format counts them; a line shorter than a field leaves
// that field blank or cut.
std::string_view columns(std::string_view line, size_t first, size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

bool isTestRecord(std::string_view code) {
    return code.size() == 3 && isDigit(code[0]) && (code[1] == '1' || code[1] == '2') && code[2] == '7';
}

bool allDigits(std::string_view s) {
    for (const char c : s)
        if (!isDigit(c)) return false;
    return !s.empty();
}

}  // namespace

Netlist parseIpc356Netlist(std::string_view text, const std::string &fileName) {
    text = withoutByteOrderMark(text);
    requireContent(text, fileName);
    NetlistBuilder builder(fileName, "ipc356");
    std::map<std::string, std::string> longNames;  // NNAMEn -> the net's name
    bool sawRecord = false;
    int lineNo = 0;
    for (std::string_view line : splitLines(text)) {
        ++lineNo;
        if (trimmed(line).empty()) continue;
        const char kind = line[0];
        if (kind == 'C' && (line.size() == 1 || line[1] == ' ')) {
            sawRecord = true;
            continue;
        }
        if (kind == 'P' && (line.size() == 1 || line[1] == ' ')) {
            sawRecord = true;
            const std::string_view rest = trimmed(line.substr(1));
            const size_t gap = rest.find_first_of(" \t");
            const std::string_view key = rest.substr(0, gap);
            if (startsWithNoCase(key, "NNAME") && key.size() > 5) {
                const std::string_view name = gap == std::string_view::npos ? "" : trimmed(rest.substr(gap));
                if (name.empty())
                    throw ESourceError(fileName, lineNo,
                                       "parameter " + std::string(key) + " without a net name; expected P  " +
                                           std::string(key) + " <net name>");
                longNames[upperAscii(key)] = std::string(name);
            }
            continue;
        }
        const std::string_view code = columns(line, 1, 3);
        if (trimmed(line) == "999") break;
        if (!allDigits(code) || code.size() < 3)
            throw ESourceError(fileName, lineNo,
                               "not an IPC-D-356 record; expected an operation code (317, 327, ...) in columns 1-3, "
                               "'C' for a comment or 'P' for a parameter");
        sawRecord = true;
        if (!isTestRecord(code)) continue;
        std::string net(trimmed(columns(line, 4, 17)));
        if (net.empty()) throw ESourceError(fileName, lineNo, "test record without a net name in columns 4-17");
        if (const auto it = longNames.find(upperAscii(net)); it != longNames.end()) net = it->second;
        const std::string_view ref = trimmed(columns(line, 21, 26));
        const std::string_view dash = columns(line, 27, 27);
        // A via or a bare test point: a pad of the net that belongs to no part.
        if (ref.empty() || ((dash.empty() || dash == " ") && equalsNoCase(ref, "VIA"))) continue;
        if (dash != "-")
            throw ESourceError(fileName, lineNo,
                               "test record of " + std::string(ref) +
                                   " without '-' in column 27; expected the reference designator in columns "
                                   "21-26, '-' and the pin in columns 28-31");
        const std::string_view pin = trimmed(columns(line, 28, 31));
        if (pin.empty())
            throw ESourceError(fileName, lineNo,
                               "test record of " + std::string(ref) + " without a pin in columns 28-31");
        const size_t index = builder.net(net, lineNo);
        builder.pin(index, std::string(ref), std::string(pin), lineNo);
    }
    if (!sawRecord) throw ESourceError(fileName, 1, "no IPC-D-356 records in the file");
    return builder.take();
}

}  // namespace vantrel
