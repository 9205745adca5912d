// The BSDL library index: one line per file (size, modification time, state, path), one per entity
// IDCODE; a header line with the format's version. Anything else in the file drops the whole index.
#include "model/bsdl_index.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <unordered_map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "bsdl/bsdl_file.h"
#include "model/jtag_device.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *indexHeader = "vantrel-bsdl-index 1";

// Size and modification time with one look at the file; false when it cannot be looked at.
bool fileStamp(const fs::path &path, std::uintmax_t &size, std::int64_t &mtime) {
#ifdef _WIN32
    std::error_code ec;
    size = fs::file_size(path, ec);
    if (ec) return false;
    mtime = static_cast<std::int64_t>(fs::last_write_time(path, ec).time_since_epoch().count());
    return !ec;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = static_cast<std::uintmax_t>(st.st_size);
    mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
#endif
}

// A decimal number at the front of text, which then starts after it; false when there is none.
bool takeNumber(std::string_view &text, std::int64_t &value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const size_t first = i;
    std::int64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 19) v = v * 10 + (text[i++] - '0');
    if (i == first || i >= text.size() || text[i] != ' ') return false;
    value = negative ? -v : v;
    text.remove_prefix(i + 1);
    return true;
}

}  // namespace

TBSDLIndex::TBSDLIndex(fs::path indexFile) : FIndexFile(std::move(indexFile)) {
    if (!FIndexFile.empty() && !load()) FEntries.clear();
}

std::vector<fs::path> TBSDLIndex::LibraryFiles(const std::vector<fs::path> &folders) {
    std::vector<fs::path> files;
    for (const auto &folder : folders)
        for (auto &file : listBSDLFiles(folder)) files.push_back(std::move(file));
    return files;
}

bool TBSDLIndex::load() {
    std::ifstream in(FIndexFile, std::ios::binary);
    if (!in) return true;  // no index yet
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view rest(text);
    auto nextLine = [&rest](std::string_view &line) {
        if (rest.empty()) return false;
        const size_t end = rest.find('\n');
        line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != indexHeader) return false;
    while (nextLine(line)) {
        if (line.size() < 2 || line[1] != ' ') return false;
        if (line[0] == 'E') {
            if (FEntries.empty()) return false;
            FEntries.back().idcodes.emplace_back(line.substr(2));
            continue;
        }
        if (line[0] != 'F') return false;
        std::string_view fields = line.substr(2);
        std::int64_t size = 0, mtime = 0, failed = 0;
        if (!takeNumber(fields, size) || !takeNumber(fields, mtime) || !takeNumber(fields, failed) || size < 0 ||
            (failed != 0 && failed != 1) || fields.empty())
            return false;
        Entry entry;
        entry.path = std::string(fields);
        entry.size = static_cast<std::uintmax_t>(size);
        entry.mtime = mtime;
        entry.failed = failed == 1;
        FEntries.push_back(std::move(entry));
    }
    return true;
}

// Written beside and renamed over the old one, so a reader never sees half an index.
void TBSDLIndex::save() const {
    if (FIndexFile.empty()) return;
    std::error_code ec;
    fs::create_directories(FIndexFile.parent_path(), ec);
    const fs::path temporary = FIndexFile.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << indexHeader << '\n';
        for (const auto &entry : FEntries) {
            out << "F " << entry.size << ' ' << entry.mtime << ' ' << (entry.failed ? 1 : 0) << ' '
                << entry.path.string() << '\n';
            for (const auto &idcode : entry.idcodes) out << "E " << idcode << '\n';
        }
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, ec);
            return;
        }
    }
    fs::rename(temporary, FIndexFile, ec);
    if (ec) fs::remove(temporary, ec);
}

// An unchanged library keeps its order: each file's stamp is compared in place. Otherwise the entries
// are found by path.
void TBSDLIndex::Update(const std::vector<fs::path> &files) {
    FFilesRead = 0;
    bool sameList = files.size() == FEntries.size();
    for (size_t i = 0; sameList && i < files.size(); ++i) sameList = files[i].native() == FEntries[i].path.native();
    using Text = fs::path::string_type;
    std::unordered_map<std::basic_string_view<fs::path::value_type>, Entry *> known;
    if (!sameList) {
        known.reserve(FEntries.size());
        for (auto &entry : FEntries) known.emplace(entry.path.native(), &entry);
    }
    std::vector<Entry> updated;
    if (!sameList) updated.reserve(files.size());
    bool changed = !sameList;
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path &path = files[i];
        const Text &text = path.native();
        std::uintmax_t size = 0;
        std::int64_t mtime = 0;
        const bool stamped = fileStamp(path, size, mtime);
        Entry *old = nullptr;
        if (sameList) {
            old = &FEntries[i];
        } else if (const auto found = known.find(text); found != known.end()) {
            old = found->second;
        }
        if (stamped && old && old->size == size && old->mtime == mtime) {
            if (!sameList) updated.push_back(std::move(*old));
            continue;
        }
        changed = true;
        ++FFilesRead;
        Entry entry = readEntry(path);
        // A path that would not survive the index's line format is read every time.
        const bool storable = text.find(static_cast<fs::path::value_type>('\n')) == Text::npos &&
                              text.find(static_cast<fs::path::value_type>('\r')) == Text::npos;
        entry.size = stamped ? size : 0;
        entry.mtime = stamped && storable ? mtime : -1;  // -1: never taken as up to date
        if (sameList)
            FEntries[i] = std::move(entry);
        else
            updated.push_back(std::move(entry));
    }
    if (!sameList) FEntries = std::move(updated);
    if (changed) save();
}

TBSDLIndex::Entry TBSDLIndex::readEntry(const fs::path &path) {
    Entry entry;
    entry.path = path;
    try {
        TBSDLFile file;
        file.LoadFromFile(path.string());
        for (int e = 0; e < file.GetDeviceCount(); ++e) {
            const TBSDLParameter *idcode = file.GetDeviceByIndex(e)->GetParameter("IDCODE_REGISTER");
            if (!idcode) continue;
            const std::string joined = joinedValue(*idcode);
            if (joined.find('\n') != std::string::npos || joined.find('\r') != std::string::npos) {
                entry.failed = true;  // not storable: read it in the search
                break;
            }
            entry.idcodes.push_back(joined);
        }
    } catch (const std::exception &) {
        entry.failed = true;
    }
    return entry;
}

// The rule of the search through every file (idcodeMatches); a file that failed to read is read
// again by the search, which skips it with the same note.
std::vector<fs::path> TBSDLIndex::Candidates(std::int32_t manufacturerID, std::int32_t partNumber) const {
    const std::uint32_t wanted =
        static_cast<std::uint32_t>(partNumber) << 12 | static_cast<std::uint32_t>(manufacturerID) << 1 | 1u;
    std::vector<fs::path> candidates;
    for (const auto &entry : FEntries) {
        const bool matches = std::any_of(entry.idcodes.begin(), entry.idcodes.end(),
                                         [&](const std::string &idcode) { return idcodeMatches(idcode, wanted); });
        if (matches || entry.failed) candidates.push_back(entry.path);
        if (matches) break;
    }
    return candidates;
}

fs::path defaultBSDLIndexFile(const std::vector<fs::path> &folders) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, the same on every run
    for (const auto &folder : folders) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(folder, ec);
        for (const unsigned char c : (ec ? folder : absolute).string() + '\n') hash = (hash ^ c) * 1099511628211ull;
    }
    char name[48];
    std::snprintf(name, sizeof name, "bsdl-index-%016llx.txt", static_cast<unsigned long long>(hash));
    if (const char *cache = std::getenv("XDG_CACHE_HOME"); cache && *cache && fs::path(cache).is_absolute())
        return fs::path(cache) / "vantrel" / name;
    if (const char *home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "vantrel" / name;
    return {};
}

}  // namespace vantrel
