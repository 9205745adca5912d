// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI chip types the simulator presents and what each reports on the bus.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel::sim {

enum class FtdiChip { FT2232D, FT2232H, FT4232H, FT232H };

struct FtdiChipInfo {
    FtdiChip chip;
    const char *name;     // as the scenario writes it
    int productId;        // the factory default
    int bcdDevice;        // tells the chip type apart
    const char *product;  // the factory product string
    int channels;         // interfaces A, B, ...
    int mpsseChannels;    // the first so many channels have an MPSSE
    int maxPacket;        // bulk endpoints: 512 at high speed, 64 at full speed
    bool highSpeed;       // H series: 60 MHz clock, the extra MPSSE commands
};

constexpr int kFtdiVendor = 0x0403;
constexpr const char *kFtdiManufacturer = "FTDI";

const FtdiChipInfo &ftdiChipInfo(FtdiChip chip);
std::optional<FtdiChip> ftdiChipNamed(std::string_view name);

}  // namespace vantrel::sim
