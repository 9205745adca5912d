// SPDX-License-Identifier: GPL-3.0-or-later
// XSVF programs written byte by byte for tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vantrel::test {

struct XsvfBytes {
    std::string bytes;
    XsvfBytes &u8(unsigned v) {
        bytes += static_cast<char>(v & 0xFFu);
        return *this;
    }
    XsvfBytes &u16(unsigned v) { return u8(v >> 8).u8(v); }
    XsvfBytes &u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFFu); }
    // Bytes as written, the first holding the highest bits.
    XsvfBytes &data(std::initializer_list<unsigned> values) {
        for (const unsigned v : values) u8(v);
        return *this;
    }
    std::size_t offset() const { return bytes.size(); }
};

}  // namespace vantrel::test
