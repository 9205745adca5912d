// SPDX-License-Identifier: GPL-3.0-or-later
// Learning a known-good board's nets without a netlist: each pin that can drive alone is driven
// by itself, and every pin of the board's parts that follows it is on its net.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/board_nets.h"

namespace vantrel {

struct Netlist;

struct LearnedBoard {
    std::vector<std::vector<std::pair<std::string, std::string>>> nets;  // per net: (ref, package pin)
    std::vector<std::string> notes;  // pins held by a rail or another driver, pins never driven
};

// Only one output of the whole chain is ever enabled at a time (followingPins), so an unknown
// board is never driven against itself. Pins already found on a learned net are not driven again.
// progress(done, total) after each pin; cancelled() before each: then it stops with every output
// released and throws InterconnectCancelled.
LearnedBoard learnNets(TScanChain &chain, const std::vector<BoundPart> &parts,
                       const std::function<void(int, int)> &progress = {}, const std::function<bool()> &cancelled = {});

// The learned nets as a netlist, each named after its first pin ("U1_23").
Netlist learnedNetlist(const LearnedBoard &learned);

}  // namespace vantrel
