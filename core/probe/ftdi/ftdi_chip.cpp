// SPDX-License-Identifier: GPL-3.0-or-later
// The table of MPSSE chips.
#include "probe/ftdi/ftdi_chip.h"

#include <array>

#include "text/text_utils.h"

namespace vantrel {

namespace {

constexpr std::uint32_t clock60MHz = 60'000'000;
constexpr std::uint32_t clock12MHz = 12'000'000;

// Replies are bounded by the chip's buffer towards the host (FT2232D: 128 bytes per channel).
constexpr std::array<FtdiChipInfo, 4> chips = {{
    {FtdiChip::FT2232D, "ft2232d", "FT2232D", clock12MHz, false, 2, 0b0001, 0x0F, 128, 0x0500},
    {FtdiChip::FT2232H, "ft2232h", "FT2232H", clock60MHz, true, 2, 0b0011, 0xFF, 4096, 0x0700},
    {FtdiChip::FT4232H, "ft4232h", "FT4232H", clock60MHz, true, 4, 0b0011, 0x00, 2048, 0x0800},
    {FtdiChip::FT232H, "ft232h", "FT232H", clock60MHz, true, 1, 0b0001, 0xFF, 1024, 0x0900},
}};

}  // namespace

const FtdiChipInfo &chipInfo(FtdiChip chip) {
    return chips[static_cast<std::size_t>(chip)];
}

std::optional<FtdiChip> chipByName(std::string_view name) {
    for (const auto &info : chips)
        if (equalsNoCase(info.name, name)) return info.chip;
    return std::nullopt;
}

std::optional<FtdiChip> chipByBcdDevice(std::uint16_t bcdDevice) {
    for (const auto &info : chips)
        if (info.bcdDevice == bcdDevice) return info.chip;
    return std::nullopt;
}

bool hasMpsse(FtdiChip chip, int channelIndex) {
    return channelIndex >= 0 && channelIndex < 8 && ((chipInfo(chip).mpsseChannels >> channelIndex) & 1u) != 0;
}

std::uint32_t chipMaxTck(FtdiChip chip) {
    return chipInfo(chip).baseClock / 2;
}

}  // namespace vantrel
