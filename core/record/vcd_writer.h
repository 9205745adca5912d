// SPDX-License-Identifier: GPL-3.0-or-later
// Value change dumps (IEEE 1364 VCD) of a recording, for logic-analyser and waveform viewers.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "record/recording.h"

namespace vantrel {

// The VCD name of a chip or pin: letters, digits and '_' only ("PB(3)" becomes "PB_3"), never empty.
std::string vcdName(const std::string &text);

// Writes the kept captures of `signals` (all signals when empty) as one scope per chip and one 1-bit
// wire per pin (named CHIP_PIN when several chips are written), time in microseconds from the oldest kept capture. Each
// capture that changes a value gets its own time: captures taken within the same microsecond follow one microsecond
// apart. Z and unknown levels are written as z and x. The last capture's time ends the dump.
void writeVcd(std::ostream &out, const TRecording &recording, const std::vector<int> &signals = {});

// writeVcd into a file, written safely (text/safe_file_write.h): a failure throws EFileWriteError and
// leaves an older file of that name as it was; the recording is untouched either way.
void saveVcd(const std::filesystem::path &file, const TRecording &recording, const std::vector<int> &signals = {});

}  // namespace vantrel
