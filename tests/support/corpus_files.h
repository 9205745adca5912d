// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: the real vendor BSDL files of the shared corpus, in a fixed order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vantrel::test {

inline const std::filesystem::path corpusDir = VANTREL_CORPUS_DIR;

// Every file below the corpus folder but its notes (.md), sorted by path.
inline std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(corpusDir))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace vantrel::test
