// Building a simulated chip's definition from a BSDL file or from a few inline facts.
#pragma once

#include <string>

#include "sim_chip.h"

namespace vantrel::sim {

// Reads IDCODE, instruction length, opcodes, capture pattern and boundary register of an entity
// (the first one when entity is empty). Throws std::runtime_error with a readable message.
ChipDefinition chipFromBsdl(const std::string &name, const std::string &path, const std::string &entity);

// A chip without a boundary register; idcode < 0 means it has no IDCODE register.
ChipDefinition inlineChip(const std::string &name, long long idcode, int irLength);

}  // namespace vantrel::sim
