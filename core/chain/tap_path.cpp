// SPDX-License-Identifier: GPL-3.0-or-later
// The TAP controller state graph of IEEE 1149.1 and breadth-first walks through it.
#include "chain/tap_path.h"

#include <array>

namespace vantrel {

namespace {

constexpr int stateCount = 17;
constexpr int resetClocks = 5;

struct Successors {
    TTapState onZero;
    TTapState onOne;
};

// By TTapState ordinal; the unknown state leads nowhere known.
constexpr std::array<Successors, stateCount> graph = {{
    {TAP_STATE_UNKNOWN, TAP_STATE_UNKNOWN},
    {TAP_STATE_IDLE, TAP_STATE_RESET},                 // Test-Logic-Reset
    {TAP_STATE_IDLE, TAP_STATE_SELECT_DR_SCAN},        // Run-Test/Idle
    {TAP_STATE_CAPTURE_DR, TAP_STATE_SELECT_IR_SCAN},  // Select-DR-Scan
    {TAP_STATE_SHIFT_DR, TAP_STATE_EXIT1_DR},          // Capture-DR
    {TAP_STATE_SHIFT_DR, TAP_STATE_EXIT1_DR},          // Shift-DR
    {TAP_STATE_PAUSE_DR, TAP_STATE_UPDATE_DR},         // Exit1-DR
    {TAP_STATE_PAUSE_DR, TAP_STATE_EXIT2_DR},          // Pause-DR
    {TAP_STATE_SHIFT_DR, TAP_STATE_UPDATE_DR},         // Exit2-DR
    {TAP_STATE_IDLE, TAP_STATE_SELECT_DR_SCAN},        // Update-DR
    {TAP_STATE_CAPTURE_IR, TAP_STATE_RESET},           // Select-IR-Scan
    {TAP_STATE_SHIFT_IR, TAP_STATE_EXIT1_IR},          // Capture-IR
    {TAP_STATE_SHIFT_IR, TAP_STATE_EXIT1_IR},          // Shift-IR
    {TAP_STATE_PAUSE_IR, TAP_STATE_UPDATE_IR},         // Exit1-IR
    {TAP_STATE_PAUSE_IR, TAP_STATE_EXIT2_IR},          // Pause-IR
    {TAP_STATE_SHIFT_IR, TAP_STATE_UPDATE_IR},         // Exit2-IR
    {TAP_STATE_IDLE, TAP_STATE_SELECT_DR_SCAN},        // Update-IR
}};

constexpr std::array<std::string_view, stateCount> names = {
    "?",        "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR",     "Shift-DR",
    "Exit1-DR", "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select-IR-Scan", "Capture-IR",
    "Shift-IR", "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR"};

bool valid(TTapState state) {
    return state < stateCount;
}

// Breadth-first over the 16 states; every state reaches every other within eight clocks.
TmsSequence walk(TTapState from, TTapState to) {
    std::array<TmsSequence, stateCount> path{};
    std::array<bool, stateCount> seen{};
    std::array<TTapState, stateCount> queue{};
    int head = 0, tail = 0;
    queue[tail++] = from;
    seen[from] = true;
    while (head < tail) {
        const TTapState state = queue[head++];
        if (state == to) return path[state];
        for (const bool tms : {false, true}) {
            const TTapState next = tapNext(state, tms);
            // Passing Test-Logic-Reset would reset every chip's instruction on the way.
            if (seen[next] || next == TAP_STATE_RESET) continue;
            seen[next] = true;
            path[next] = path[state];
            path[next].append(tms);
            queue[tail++] = next;
        }
    }
    return {};
}

}  // namespace

TTapState tapNext(TTapState state, bool tms) {
    if (!valid(state)) return TAP_STATE_UNKNOWN;
    return tms ? graph[state].onOne : graph[state].onZero;
}

TmsSequence tmsPath(TTapState from, TTapState to) {
    if (!valid(to) || to == TAP_STATE_UNKNOWN) return {};
    TmsSequence reset;
    for (int clock = 0; clock < resetClocks; ++clock) reset.append(true);
    if (to == TAP_STATE_RESET) return reset;
    if (!valid(from) || from == TAP_STATE_UNKNOWN) {
        const TmsSequence rest = walk(TAP_STATE_RESET, to);
        return {reset.bits | rest.bits << resetClocks, resetClocks + rest.count};
    }
    return walk(from, to);
}

bool isShiftState(TTapState state) {
    return state == TAP_STATE_SHIFT_DR || state == TAP_STATE_SHIFT_IR;
}

bool isStableState(TTapState state) {
    return state == TAP_STATE_RESET || state == TAP_STATE_IDLE || isShiftState(state) || state == TAP_STATE_PAUSE_DR ||
           state == TAP_STATE_PAUSE_IR;
}

std::string_view tapStateName(TTapState state) {
    return valid(state) ? names[state] : names[0];
}

}  // namespace vantrel
