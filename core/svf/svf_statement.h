// SPDX-License-Identifier: GPL-3.0-or-later
// One SVF statement as the file writes it, before the values it leaves out are filled in from the
// statements before it.
#pragma once

#include <cstdint>
#include <vector>

#include "model/jtag_interface.h"

namespace vantrel {

enum class SvfCommand : std::uint8_t { Sir, Sdr, Hir, Hdr, Tir, Tdr, EndIr, EndDr, State, RunTest, Frequency, Trst };

enum class SvfTrst : std::uint8_t { On, Off, Z, Absent };

// A bit string of a scan: bit k (k = 0 shifted first, the rightmost hexadecimal digit's lowest bit)
// in bit k % 8 of byte k / 8.
struct SvfBits {
    std::int64_t length = 0;
    std::vector<std::uint8_t> bytes;

    bool bit(std::int64_t k) const { return ((bytes[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1u) != 0; }
    // `length` bits, every one set.
    void setOnes(std::int64_t bits);
};

// The longest scan the player takes (header, data and trailer together): its bit strings stay in
// memory while it is played.
inline constexpr std::int64_t maxSvfScanBits = std::int64_t{1} << 26;

struct SvfStatement {
    SvfCommand command = SvfCommand::Sir;
    int line = 0;  // where the statement begins
    // SIR, SDR, HIR, HDR, TIR, TDR
    std::int64_t length = 0;
    bool hasTdi = false, hasTdo = false, hasMask = false, hasSmask = false;
    SvfBits tdi, tdo, mask;  // SMASK is checked, not kept: every TDI bit is sent anyway
    // ENDIR, ENDDR: the state. STATE: the path and, last, the stable state. RUNTEST: the run state
    // when given.
    std::vector<TTapState> states;
    // RUNTEST
    std::int64_t runCount = -1;  // -1: not given
    bool systemClock = false;    // the count is of SCK, not TCK
    double minSeconds = -1;      // -1: not given
    double maxSeconds = -1;
    TTapState endState = TAP_STATE_UNKNOWN;  // unknown: not given
    // FREQUENCY: Hz; 0: back to the full rate
    double frequency = 0;
    SvfTrst trst = SvfTrst::Off;
};

// The name the format gives a state ("DRPAUSE").
const char *svfStateName(TTapState state);
// Test-Logic-Reset, Run-Test/Idle and the two Pause states: where the format's statements may end.
bool isSvfStableState(TTapState state);

}  // namespace vantrel
