// SPDX-License-Identifier: GPL-3.0-or-later
// The table of FTDI chip types: product IDs, bcdDevice, product strings, channels, packet sizes.
#include "ftdi_chip.h"

#include <array>

namespace vantrel::sim {

namespace {

// bcdDevice is how drivers tell the chips apart: 0x0500 FT2232C/D, 0x0700 FT2232H, 0x0800 FT4232H,
// 0x0900 FT232H. The FT2232D has its MPSSE on channel A only; the FT4232H on A and B.
constexpr std::array<FtdiChipInfo, 4> kChips{{
    {FtdiChip::FT2232D, "ft2232d", 0x6010, 0x0500, "Dual RS232", 2, 1, 64, false},
    {FtdiChip::FT2232H, "ft2232h", 0x6010, 0x0700, "Dual RS232-HS", 2, 2, 512, true},
    {FtdiChip::FT4232H, "ft4232h", 0x6011, 0x0800, "Quad RS232-HS", 4, 2, 512, true},
    {FtdiChip::FT232H, "ft232h", 0x6014, 0x0900, "Single RS232-HS", 1, 1, 512, true},
}};

}  // namespace

const FtdiChipInfo &ftdiChipInfo(FtdiChip chip) {
    for (const auto &info : kChips)
        if (info.chip == chip) return info;
    return kChips[1];
}

std::optional<FtdiChip> ftdiChipNamed(std::string_view name) {
    for (const auto &info : kChips)
        if (name == info.name) return info.chip;
    return std::nullopt;
}

}  // namespace vantrel::sim
