// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system name: the Windows version table, the kernel name elsewhere.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// The fields of the Windows version record that the name depends on.
struct TOSVersionRecord {
    std::uint32_t PlatformId = 0;  // 1 consumer line, 2 NT line
    std::uint32_t MajorVersion = 0;
    std::uint32_t MinorVersion = 0;
    std::string ServicePack;
};

// The name for a version record: table row or "Unknown OS", the word size, the service pack.
std::string OSVersionText(const TOSVersionRecord &version, bool IsWindows64);

}  // namespace vantrel
