// SPDX-License-Identifier: GPL-3.0-or-later
// Netlists as CSV: "refdes,pin,net", one pin a line, an optional header line, '#' lines as
// comments. A field may be double-quoted ("" for a quote inside); blanks around fields are
// dropped. '#' starts a comment only at the start of a line: net names such as RESET# keep theirs.
#include <array>
#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/netlist_builder.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

std::vector<std::string> fields(std::string_view line, const std::string &fileName, int lineNo) {
    std::vector<std::string> result;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    throw ESourceError(fileName, lineNo,
                                       "quoted field not closed; expected a '\"' before the end of the line");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i];
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i < line.size() && line[i] != ',')
                throw ESourceError(fileName, lineNo, "text after a quoted field; expected ',' after the closing '\"'");
        } else {
            const size_t comma = line.find(',', i);
            field = std::string(trimmed(line.substr(i, comma == std::string_view::npos ? comma : comma - i)));
            i = comma == std::string_view::npos ? line.size() : comma;
        }
        result.push_back(std::move(field));
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return result;
}

bool isOneOf(const std::string &field, std::initializer_list<std::string_view> names) {
    for (const auto name : names)
        if (equalsNoCase(field, name)) return true;
    return false;
}

bool isHeader(const std::vector<std::string> &f) {
    return isOneOf(f[0], {"refdes", "ref", "reference", "designator", "component", "part"}) &&
           isOneOf(f[1], {"pin", "pad", "ball", "pin number", "pin name"}) &&
           isOneOf(f[2], {"net", "net name", "netname", "signal"});
}

// A field written as it is reads back as it is unless it is empty, holds a quote or a comma, has
// blanks at its ends or (first of its line) starts with '#'.
std::string csvField(const std::string &field, bool first) {
    const bool quote = field.empty() || field.find_first_of("\",\r\n") != std::string::npos ||
                       trimmed(field).size() != field.size() || (first && field.front() == '#');
    if (!quote) return field;
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace

Netlist parseCsvNetlist(std::string_view text, const std::string &fileName) {
    text = withoutByteOrderMark(text);
    requireContent(text, fileName);
    NetlistBuilder builder(fileName, "csv");
    bool first = true;
    int lineNo = 0;
    for (const std::string_view line : splitLines(text)) {
        ++lineNo;
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        const auto f = fields(line, fileName, lineNo);
        if (f.size() != 3)
            throw ESourceError(
                fileName, lineNo,
                std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields") + "; expected 3: refdes,pin,net");
        const bool header = first && isHeader(f);
        first = false;
        if (header) continue;
        static constexpr std::array<const char *, 3> names{"reference designator", "pin", "net name"};
        for (size_t k = 0; k < 3; ++k)
            if (f[k].empty())
                throw ESourceError(fileName, lineNo, std::string("empty ") + names[k] + "; expected refdes,pin,net");
        builder.pin(builder.net(f[2], lineNo), f[0], f[1], lineNo);
    }
    return builder.take();
}

std::string csvNetlistText(const Netlist &netlist) {
    std::string text = "refdes,pin,net\n";
    for (const auto &net : netlist.nets)
        for (const auto &pin : net.pins)
            text += csvField(pin.ref, true) + ',' + csvField(pin.pin, false) + ',' + csvField(net.name, false) + '\n';
    return text;
}

}  // namespace vantrel
