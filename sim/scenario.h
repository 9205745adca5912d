// SPDX-License-Identifier: GPL-3.0-or-later
// The scenario file: adapters, their chains, other USB devices and the board wiring, line by line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "world.h"

namespace vantrel::sim {

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Adds what text describes to the world. BSDL paths are relative to baseDir, then to the
// "datadir" folders. With implicitAdapter >= 0, chip lines before any "adapter" line belong to
// that adapter. Throws ScenarioError ("line N: ...") on the first error.
void loadScenario(World &world, std::string_view text, const std::string &baseDir, int implicitAdapter = -1);
// Reads a scenario file; its folder is the base of relative paths.
void loadScenarioFile(World &world, const std::string &path);

}  // namespace vantrel::sim
