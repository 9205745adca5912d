// SPDX-License-Identifier: GPL-3.0-or-later
// Building a simulated chip's definition from a BSDL file or from a few inline facts.
#pragma once

#include <string>

#include "sim_chip.h"

namespace vantrel::sim {

// Reads IDCODE, instruction length, opcodes, capture pattern and boundary register of an entity
// (the first one when entity is empty). Throws std::runtime_error with a readable message.
ChipDefinition chipFromBsdl(const std::string &name, const std::string &path, const std::string &entity);

// What the chip really is where its file lies (a negative number or an empty text keeps the file's):
// another instruction register length (opcodes cut or zero-extended at the top, BYPASS all ones),
// another capture pattern of that register, another boundary register length (cells added are
// internal ones, cells beyond it dropped), another IDCODE.
struct ChipOverrides {
    int irLength = -1;
    std::string irCapture;
    int boundaryLength = -1;
    long long idcode = -1;
};
void applyOverrides(ChipDefinition &def, const ChipOverrides &overrides);

// A chip without a boundary register; idcode < 0 means it has no IDCODE register.
ChipDefinition inlineChip(const std::string &name, long long idcode, int irLength);

}  // namespace vantrel::sim
