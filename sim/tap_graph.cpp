// SPDX-License-Identifier: GPL-3.0-or-later
// The TAP controller state graph of IEEE 1149.1 and a breadth-first shortest walk.
#include "tap_graph.h"

#include <array>
#include <deque>

namespace vantrel::sim {

namespace {

// Successors per state: {TMS = 0, TMS = 1}; row 0 is unused.
constexpr std::array<std::array<int, 2>, 17> kNext = {{
    {0, 0},
    {kTapIdle, kTapReset},
    {kTapIdle, kTapSelectDr},
    {kTapCaptureDr, kTapSelectIr},
    {kTapShiftDr, kTapExit1Dr},
    {kTapShiftDr, kTapExit1Dr},
    {kTapPauseDr, kTapUpdateDr},
    {kTapPauseDr, kTapExit2Dr},
    {kTapShiftDr, kTapUpdateDr},
    {kTapIdle, kTapSelectDr},
    {kTapCaptureIr, kTapReset},
    {kTapShiftIr, kTapExit1Ir},
    {kTapShiftIr, kTapExit1Ir},
    {kTapPauseIr, kTapUpdateIr},
    {kTapPauseIr, kTapExit2Ir},
    {kTapShiftIr, kTapUpdateIr},
    {kTapIdle, kTapSelectDr},
}};

}  // namespace

bool isTapState(int state) {
    return state >= kTapFirst && state <= kTapLast;
}

int tapNext(int state, bool tms) {
    return isTapState(state) ? kNext[state][tms ? 1 : 0] : state;
}

bool isIrColumn(int state) {
    return state >= kTapSelectIr && state <= kTapUpdateIr;
}

std::vector<bool> tapPath(int from, int to) {
    if (!isTapState(from) || !isTapState(to) || from == to) return {};
    std::array<int, 17> previous{};
    std::array<bool, 17> viaTms{};
    previous.fill(-1);
    previous[from] = from;
    std::deque<int> queue{from};
    while (!queue.empty() && previous[to] < 0) {
        const int s = queue.front();
        queue.pop_front();
        for (int tms = 0; tms < 2; ++tms) {
            const int n = kNext[s][tms];
            if (previous[n] >= 0) continue;
            previous[n] = s;
            viaTms[n] = tms == 1;
            queue.push_back(n);
        }
    }
    std::vector<bool> path;
    for (int s = to; s != from; s = previous[s]) path.insert(path.begin(), viaTms[s]);
    return path;
}

}  // namespace vantrel::sim
