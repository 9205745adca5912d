// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test's results as files: the JSON report (what was tested, with what, when and
// what was found) and a JUnit file for build servers (one test case per tested net).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "board/board_nets.h"
#include "board/interconnect_run.h"

namespace vantrel {

struct ReportSource {
    std::filesystem::path board;
    std::filesystem::path netlist;
    std::uint32_t netlistCrc32 = 0;
    std::string date;  // ISO 8601, UTC
};

// {passed, nets, vectors, faults: [{kind, nets, pins, wired, text, alternatives}], board, netlist,
// netlist_crc32, date, classes: {testable, observe_only, untestable, power, not_driven, held},
// vector_levels: ["0101...", ...] (per vector, the testable nets in order), tested_nets: [...]}.
std::string interconnectReportJson(const InterconnectReport &report, const BoundBoard &board,
                                   const ReportSource &source);

std::string interconnectJunit(const InterconnectReport &report, const BoundBoard &board);

// "120 testable, 4 observe only, 2 untestable, 3 power, 1 not driven, 1 held".
std::string netKindSummary(const BoundBoard &board);

}  // namespace vantrel
