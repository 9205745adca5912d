// SPDX-License-Identifier: GPL-3.0-or-later
// The folder of the running executable: data/, languages/ and Changes.txt live beside it.
#pragma once

#include <filesystem>

namespace vantrel {

std::filesystem::path ProgramDir();
// The data folder the program reads (idcodes.dat, *.bsd): "data" inside ProgramDir().
std::filesystem::path DefaultDataDir();

}  // namespace vantrel
