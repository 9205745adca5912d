// SPDX-License-Identifier: GPL-3.0-or-later
// An SVF file checked whole, or played through a probe: read as a stream, only from a regular file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "svf/svf_player.h"

namespace vantrel {

// The file opened for reading. Throws EFileOpenError when it is missing, unreadable or not a
// regular file (a FIFO or a folder would block or mean nothing).
std::ifstream openSvfFile(const std::filesystem::path &path);

struct SvfSummary {
    std::int64_t statements = 0;
    std::int64_t scans = 0;
    std::int64_t compared = 0;  // scans whose TDO was compared
    bool passed = true;
    SvfMismatch mismatch;  // when not passed
};

// Called after each statement with the bytes read so far and the line reached.
using SvfProgress = std::function<void(std::uint64_t bytes, int line)>;

// Reads the whole file and checks every statement and the values they carry, touching no probe.
// With `caps`, what that probe cannot do (free clocks, nTRST) is an error too. Throws
// ESourceError ("file:line: ...") at the first fault, EFileOpenError for a file it cannot read.
SvfSummary checkSvfFile(const std::filesystem::path &path, const ProbeCapabilities *caps = nullptr,
                        const SvfProgress &progress = {});

// Checks the whole file against the queue's probe first, so that a bad file sends nothing, then
// plays it; stops at the first TDO mismatch (passed false). Throws as checkSvfFile, and
// EAdapterError when the probe fails.
SvfSummary playSvfFile(const std::filesystem::path &path, ScanQueue &queue, const SvfPlayOptions &options = {},
                       const SvfProgress &progress = {});

// The same for XSVF files: their faults and mismatches name the command's byte offset.
SvfSummary checkXsvfFile(const std::filesystem::path &path, const ProbeCapabilities *caps = nullptr,
                         const SvfProgress &progress = {});
SvfSummary playXsvfFile(const std::filesystem::path &path, ScanQueue &queue, const SvfPlayOptions &options = {},
                        const SvfProgress &progress = {});

}  // namespace vantrel
