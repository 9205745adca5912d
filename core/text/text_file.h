// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole text file into memory, safely: only regular files, and only up to a size limit,
// so that a FIFO, a device or a huge file is an error at once instead of a hang or exhausted memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel {

// The largest text file the program reads (BSDL files, idcodes.dat, state files): 64 MiB.
inline constexpr std::uintmax_t maxTextFileBytes = std::uintmax_t{64} * 1024 * 1024;

// The bytes of the file. Throws EFileOpenError when it is missing, unreadable, not a regular file
// or larger than maxBytes.
std::string readTextFile(const std::filesystem::path &path, std::uintmax_t maxBytes = maxTextFileBytes);

}  // namespace vantrel
