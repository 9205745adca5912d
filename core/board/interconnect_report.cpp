// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the interconnect test's results.
#include "board/interconnect_report.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

namespace vantrel {

using nlohmann::ordered_json;

namespace {

constexpr std::array<std::pair<NetKind, const char *>, 6> kindNames{{{NetKind::Testable, "testable"},
                                                                     {NetKind::ObserveOnly, "observe_only"},
                                                                     {NetKind::Untestable, "untestable"},
                                                                     {NetKind::Power, "power"},
                                                                     {NetKind::NotDriven, "not_driven"},
                                                                     {NetKind::Held, "held"}}};

int countOf(const BoundBoard &board, NetKind kind) {
    int count = 0;
    for (const BoardNet &net : board.nets) count += net.kind == kind ? 1 : 0;
    return count;
}

std::string dumped(const ordered_json &doc) {
    // Net names come from files of any encoding: a byte that is no UTF-8 becomes U+FFFD, never a throw.
    return doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string xmlEscaped(const std::string &text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
                    out += '?';
                else
                    out += c;
        }
    }
    return out;
}

}  // namespace

std::string netKindSummary(const BoundBoard &board) {
    static const std::array<const char *, 6> words{"testable", "observe only", "untestable",
                                                   "power",    "not driven",   "held"};
    std::string text;
    for (size_t i = 0; i < kindNames.size(); ++i)
        if (const int count = countOf(board, kindNames[i].first); count > 0 || i == 0)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + words[i];
    return text;
}

std::string interconnectReportJson(const InterconnectReport &report, const BoundBoard &board,
                                   const ReportSource &source) {
    ordered_json faults = ordered_json::array();
    for (const InterconnectFault &fault : report.faults)
        faults.push_back({{"kind", fault.kind},
                          {"nets", fault.nets},
                          {"pins", fault.pins},
                          {"wired", fault.wired.empty() ? ordered_json(nullptr) : ordered_json(fault.wired)},
                          {"text", fault.text},
                          {"alternatives", fault.alternatives}});
    ordered_json classes = ordered_json::object();
    for (const auto &[kind, name] : kindNames) classes[name] = countOf(board, kind);
    ordered_json tested = ordered_json::array();
    for (const int n : board.testableNets()) tested.push_back(board.nets[static_cast<size_t>(n)].name);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", source.netlistCrc32);
    ordered_json doc{{"passed", report.passed},
                     {"nets", report.testableNets},
                     {"vectors", report.vectors},
                     {"faults", std::move(faults)},
                     {"board", source.board.generic_string()},
                     {"netlist", source.netlist.generic_string()},
                     {"netlist_crc32", crc},
                     {"date", source.date},
                     {"classes", std::move(classes)},
                     {"tested_nets", std::move(tested)},
                     {"vector_levels", report.vectorLevels}};
    return dumped(doc);
}

std::string interconnectJunit(const InterconnectReport &report, const BoundBoard &board) {
    // A net is failed by every fault that names it.
    std::set<std::string> failedNets;
    for (const InterconnectFault &fault : report.faults) failedNets.insert(fault.nets.begin(), fault.nets.end());
    const std::vector<int> tested = board.testableNets();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuite name=\"interconnect\" tests=\"" + std::to_string(tested.size()) + "\" failures=\"" +
           std::to_string(failedNets.size()) + "\">\n";
    for (const int n : tested) {
        const std::string &name = board.nets[static_cast<size_t>(n)].name;
        xml += "  <testcase classname=\"interconnect\" name=\"" + xmlEscaped(name) + "\"";
        if (!failedNets.contains(name)) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n";
        for (const InterconnectFault &fault : report.faults)
            if (std::find(fault.nets.begin(), fault.nets.end(), name) != fault.nets.end())
                xml += "    <failure type=\"" + fault.kind + "\" message=\"" + xmlEscaped(fault.text) + "\"/>\n";
        xml += "  </testcase>\n";
    }
    return xml + "</testsuite>\n";
}

}  // namespace vantrel
