// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI chips with an MPSSE: their names in layout files, clocks, channels, GPIO bytes and
// buffer sizes, and how the USB device descriptor tells them apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

enum class FtdiChip : std::uint8_t { FT2232D, FT2232H, FT4232H, FT232H };

struct FtdiChipInfo {
    FtdiChip chip;
    std::string_view name;          // as written in layout files: "ft2232h"
    std::string_view displayName;   // "FT2232H"
    std::uint32_t baseClock;        // TCK = baseClock / ((1 + divisor) * 2)
    bool highSpeed;                 // has the 60 MHz-only commands (divide by 5, clock-only, adaptive)
    int channels;                   // USB interfaces A, B, ...
    std::uint8_t mpsseChannels;     // bit c: channel A + c has an MPSSE
    std::uint8_t highByteMask;      // the high GPIO byte's pins an MPSSE channel drives; 0: none
    std::int64_t replyBufferBytes;  // what the chip holds of replies before it stops taking commands
    std::uint16_t bcdDevice;        // the device release number that names the chip
};

const FtdiChipInfo &chipInfo(FtdiChip chip);
// By layout-file name, ASCII case ignored.
std::optional<FtdiChip> chipByName(std::string_view name);
// By the USB device descriptor's bcdDevice; none for FTDI chips without an MPSSE.
std::optional<FtdiChip> chipByBcdDevice(std::uint16_t bcdDevice);

// Channels are letters from 'A'; index 0 is channel A.
inline char channelLetter(int index) {
    return static_cast<char>('A' + index);
}
bool hasMpsse(FtdiChip chip, int channelIndex);
// The highest TCK the chip makes.
std::uint32_t chipMaxTck(FtdiChip chip);

}  // namespace vantrel
