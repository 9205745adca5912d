// SPDX-License-Identifier: GPL-3.0-or-later
// The Whetstone benchmark's working state and routines, kept at unit level as in its published form.
#pragma once

#include <cstdint>

namespace vantrel::whetstone {

using Array4 = double[5];  // indices 1 to 4; element 0 is not used

extern Array4 E1;
extern double T, T1, T2;
extern std::int32_t J, K, L;
extern std::int32_t NLoopValue;

// One Whetstone run of 400 passes over the eleven modules; returns the pass count.
std::int32_t DoWhetstone();

void PA(Array4 &E);
void P0();
void P3(double X, double Y, double &Z);

}  // namespace vantrel::whetstone
