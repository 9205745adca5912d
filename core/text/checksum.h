// SPDX-License-Identifier: GPL-3.0-or-later
// A check sum of bytes, to tell later whether a file is still the one a result was made from.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

// CRC-32 (the polynomial of zip and PNG, 0xEDB88320 reflected), of the bytes.
std::uint32_t crc32Of(std::string_view bytes);

}  // namespace vantrel
