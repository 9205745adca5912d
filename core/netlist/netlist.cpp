// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a netlist file of any of the three formats, told apart by their first line.
#include "netlist/netlist.h"

#include "netlist/netlist_builder.h"
#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

enum class Format { Kicad, Ipc356, Csv, Unknown };

bool looksLikeIpc356(std::string_view line) {
    if ((line[0] == 'C' || line[0] == 'P') && (line.size() == 1 || line[1] == ' ')) return true;
    return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
           (line.size() == 3 || line[3] != ',');
}

// The format of the first line with content (its number in lineNo).
Format formatOf(std::string_view text, int &lineNo) {
    lineNo = 0;
    for (const std::string_view line : splitLines(text)) {
        ++lineNo;
        const std::string_view content = trimmed(line);
        if (content.empty()) continue;
        if (content.front() == '(') return Format::Kicad;
        if (looksLikeIpc356(line)) return Format::Ipc356;
        if (content.front() == '#' || content.find(',') != std::string_view::npos) return Format::Csv;
        return Format::Unknown;
    }
    return Format::Unknown;
}

}  // namespace

Netlist readNetlistFile(const std::filesystem::path &path) {
    return parseNetlist(readTextFile(path, maxNetlistFileBytes), path.string());
}

Netlist parseNetlist(std::string_view bytes, const std::string &fileName) {
    const std::string_view text = withoutByteOrderMark(bytes);
    requireContent(text, fileName);
    int lineNo = 0;
    switch (formatOf(text, lineNo)) {
        case Format::Kicad:
            return parseKicadNetlist(text, fileName);
        case Format::Ipc356:
            return parseIpc356Netlist(text, fileName);
        case Format::Csv:
            return parseCsvNetlist(text, fileName);
        case Format::Unknown:
            break;
    }
    throw ESourceError(fileName, lineNo,
                       "not a netlist; expected a KiCad netlist export (export ...), an IPC-D-356 file or CSV "
                       "lines refdes,pin,net");
}

}  // namespace vantrel
