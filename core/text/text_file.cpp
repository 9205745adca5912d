// SPDX-License-Identifier: GPL-3.0-or-later
// readTextFile: regular files only, bounded in size.
#include "text/text_file.h"

#include <fstream>
#include <system_error>

#include "text/errors.h"

namespace vantrel {

namespace fs = std::filesystem;

std::string readTextFile(const fs::path &path, std::uintmax_t maxBytes) {
    const std::string name = path.string();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw EFileOpenError(name);
    if (!fs::is_regular_file(status)) throw EFileOpenError(name, "not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) throw EFileOpenError(name);
    if (size > maxBytes)
        throw EFileOpenError(
            name, "file too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw EFileOpenError(name);
    // Read at most one byte beyond the limit, in case the file grew since it was measured.
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<size_t>(in.gcount()));
    char extra[4096];
    while (in.read(extra, sizeof extra) || in.gcount() > 0) {
        text.append(extra, static_cast<size_t>(in.gcount()));
        if (text.size() > maxBytes) throw EFileOpenError(name, "file too large");
    }
    return text;
}

}  // namespace vantrel
