// SPDX-License-Identifier: GPL-3.0-or-later
// Clock divisor rounding: exact integer comparisons, so that a tie never depends on floating point.
#include "probe/ftdi/mpsse_clock.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr std::int64_t maxDivisor = 65535;

// Half the chip's base clock: TCK = half / (1 + divisor).
std::int64_t halfBase(FtdiChip chip) {
    return chipInfo(chip).baseClock / 2;
}

// The smallest divisor whose TCK is not above `limit`.
std::int64_t slowestAllowed(std::int64_t half, std::uint32_t limit) {
    if (limit == 0) return 0;
    return std::clamp<std::int64_t>((half + limit - 1) / limit - 1, 0, maxDivisor);
}

// Of two divisors, the one whose TCK is nearer `hz`; |half/(1+d) - hz| compared as fractions.
std::int64_t nearer(std::int64_t half, std::int64_t hz, std::int64_t fast, std::int64_t slow) {
    const std::int64_t errFast = half - hz * (1 + fast);  // >= 0: fast is not below hz
    const std::int64_t errSlow = hz * (1 + slow) - half;  // >= 0: slow is not above hz
    return errFast * (1 + slow) < errSlow * (1 + fast) ? fast : slow;
}

}  // namespace

std::uint32_t tckOf(FtdiChip chip, std::uint16_t divisor) {
    const std::int64_t n = 1 + static_cast<std::int64_t>(divisor);
    return static_cast<std::uint32_t>((halfBase(chip) + n / 2) / n);
}

TckSetting tckSetting(FtdiChip chip, std::uint32_t hz, std::uint32_t limit) {
    const std::int64_t half = halfBase(chip);
    std::int64_t divisor = maxDivisor;
    if (hz >= half) {
        divisor = 0;
    } else if (hz > 0) {
        const std::int64_t fast = half / hz - 1;  // TCK at or above hz
        divisor = std::min(nearer(half, hz, fast, fast + 1), maxDivisor);
    }
    divisor = std::max(divisor, slowestAllowed(half, limit));
    const auto d = static_cast<std::uint16_t>(divisor);
    return {d, tckOf(chip, d)};
}

}  // namespace vantrel
