// SPDX-License-Identifier: GPL-3.0-or-later
// A chain's start-up sequence made of an SVF or XSVF file, for TScanChain::SetStartup.
#pragma once

#include <filesystem>

#include "chain/scan_chain.h"

namespace vantrel {

// The file played as a start-up sequence: XSVF when its name ends in .xsvf (any case), else SVF.
// The whole file is checked against the probe before anything is sent; FREQUENCY may lower TCK for
// the sequence, and the probe's TCK is set back afterwards. A file that cannot be played or a TDO
// that differs throws ESourceError naming the file and its line (XSVF: the command's byte offset).
TScanChain::StartupSequence startupSequence(const std::filesystem::path &file);

// Plays the file through the queue as startupSequence's `play` does.
void playStartupSequence(const std::filesystem::path &file, ScanQueue &queue);

}  // namespace vantrel
