// SPDX-License-Identifier: GPL-3.0-or-later
// The IEEE 1149.1 TAP controller state graph and shortest TMS walks through it.
#pragma once

#include <vector>

namespace vantrel::sim {

// Ordinals as the adapter protocol sends them (0 is "unknown", never a controller state).
enum TapState : int {
    kTapReset = 1,
    kTapIdle,
    kTapSelectDr,
    kTapCaptureDr,
    kTapShiftDr,
    kTapExit1Dr,
    kTapPauseDr,
    kTapExit2Dr,
    kTapUpdateDr,
    kTapSelectIr,
    kTapCaptureIr,
    kTapShiftIr,
    kTapExit1Ir,
    kTapPauseIr,
    kTapExit2Ir,
    kTapUpdateIr
};
constexpr int kTapFirst = kTapReset;
constexpr int kTapLast = kTapUpdateIr;

bool isTapState(int state);
// The state after one TCK with the given TMS level.
int tapNext(int state, bool tms);
// Shortest TMS sequence from one state to another (empty when they are the same).
std::vector<bool> tapPath(int from, int to);
// States of the instruction column (Select-IR-Scan .. Update-IR).
bool isIrColumn(int state);

}  // namespace vantrel::sim
