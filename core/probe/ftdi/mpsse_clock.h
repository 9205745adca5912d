// SPDX-License-Identifier: GPL-3.0-or-later
// TCK of the MPSSE: the clock divisor for a wished frequency and the frequency a divisor makes.
#pragma once

#include <cstdint>

#include "probe/ftdi/ftdi_chip.h"

namespace vantrel {

struct TckSetting {
    std::uint16_t divisor = 0;
    std::uint32_t hz = 0;  // what the divisor makes, rounded to whole hertz
};

// TCK = base / ((1 + divisor) * 2), divisor 0 to 65535 (60 MHz base on the H chips with divide-by-5
// off, 12 MHz on the FT2232D).
std::uint32_t tckOf(FtdiChip chip, std::uint16_t divisor);
// The divisor whose TCK lies nearest to `hz` (of two equally near, the slower), among those not
// faster than `limit` (0: the chip's own highest). 0 Hz gives the slowest clock.
TckSetting tckSetting(FtdiChip chip, std::uint32_t hz, std::uint32_t limit = 0);

}  // namespace vantrel
