// The BSDL library index: one line per file (size, modification time, state, path), one per entity
// IDCODE; a header line with the format's version. Anything else in the file drops the whole index.
#include "model/bsdl_index.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "bsdl/bsdl_file.h"
#include "model/jtag_device.h"
#include "text/bin_utils.h"
#include "text/text_utils.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *indexHeader = "vantrel-bsdl-index 1";

std::int64_t modificationTime(const fs::path &path, std::error_code &ec) {
    const auto time = fs::last_write_time(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
}

// The folder's sub-folders in the name order of listBSDLFiles.
std::vector<fs::path> subFolders(const fs::path &folder) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::error_code e; it->is_directory(e) && !it->is_symlink(e)) folders.push_back(it->path());
    std::sort(folders.begin(), folders.end(), [](const fs::path &a, const fs::path &b) {
        const std::string na = a.filename().string(), nb = b.filename().string();
        const std::string ua = upperAscii(na), ub = upperAscii(nb);
        return ua != ub ? ua < ub : na < nb;
    });
    return folders;
}

void addFolder(const fs::path &folder, std::vector<fs::path> &files, int depth) {
    // A folder named like a BSDL file stays in the list: reading it fails as in a search of the folder.
    for (auto &file : listBSDLFiles(folder)) files.push_back(file);
    if (depth >= 32) return;  // a link loop is not followed for ever
    for (const auto &sub : subFolders(folder)) addFolder(sub, files, depth + 1);
}

}  // namespace

TBSDLIndex::TBSDLIndex(fs::path indexFile) : FIndexFile(std::move(indexFile)) {
    if (!FIndexFile.empty() && !load()) FEntries.clear();
}

std::vector<fs::path> TBSDLIndex::LibraryFiles(const std::vector<fs::path> &folders) {
    std::vector<fs::path> files;
    for (const auto &folder : folders) addFolder(folder, files, 0);
    return files;
}

bool TBSDLIndex::load() {
    std::ifstream in(FIndexFile, std::ios::binary);
    if (!in) return true;  // no index yet
    std::string line;
    if (!std::getline(in, line) || line != indexHeader) return false;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[1] != ' ') return false;
        if (line[0] == 'E') {
            if (FEntries.empty()) return false;
            FEntries.back().idcodes.push_back(line.substr(2));
            continue;
        }
        if (line[0] != 'F') return false;
        std::istringstream fields(line.substr(2));
        Entry entry;
        int failed = 0;
        if (!(fields >> entry.size >> entry.mtime >> failed) || (failed != 0 && failed != 1) || fields.get() != ' ')
            return false;
        std::string path;
        std::getline(fields, path);
        if (path.empty()) return false;
        entry.path = path;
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

void TBSDLIndex::Update(const std::vector<fs::path> &files) {
    FFilesRead = 0;
    std::map<fs::path, Entry *> known;
    for (auto &entry : FEntries) known[entry.path] = &entry;
    std::vector<Entry> updated;
    updated.reserve(files.size());
    bool changed = files.size() != FEntries.size();
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path &path = files[i];
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        const std::int64_t mtime = ec ? 0 : modificationTime(path, ec);
        const auto found = known.find(path);
        // A path that would not survive the index's line format is read every time.
        const std::string text = path.string();
        const bool storable = text.find('\n') == std::string::npos && text.find('\r') == std::string::npos;
        if (!ec && storable && found != known.end() && found->second->size == size && found->second->mtime == mtime) {
            changed = changed || i >= FEntries.size() || &FEntries[i] != found->second;
            updated.push_back(std::move(*found->second));
            continue;
        }
        changed = true;
        ++FFilesRead;
        Entry entry;
        entry.path = path;
        entry.size = ec ? 0 : size;
        entry.mtime = ec || !storable ? -1 : mtime;  // -1: never taken as up to date
        try {
            TBSDLFile file;
            file.LoadFromFile(text);
            for (int e = 0; e < file.GetDeviceCount(); ++e) {
                const TBSDLParameter *idcode = file.GetDeviceByIndex(e)->GetParameter("IDCODE_REGISTER");
                if (!idcode) continue;
                std::string joined;
                if (const auto *values = idcode->Values())
                    for (const auto &value : *values) joined += value;
                if (joined.find('\n') != std::string::npos || joined.find('\r') != std::string::npos) {
                    entry.failed = true;  // not storable: read it in the search
                    break;
                }
                entry.idcodes.push_back(joined);
            }
        } catch (const std::exception &) {
            entry.failed = true;
        }
        updated.push_back(std::move(entry));
    }
    FEntries = std::move(updated);
    if (changed) save();
}

// The rule of the search through every file: an entity matches when its IDCODE text from the fifth
// character on, read as a binary number, equals the device's low 28 bits.
std::vector<fs::path> TBSDLIndex::Candidates(std::int32_t manufacturerID, std::int32_t partNumber) const {
    const std::int32_t wanted = partNumber * 4096 + manufacturerID * 2 + 1;
    std::vector<fs::path> candidates;
    for (const auto &entry : FEntries) {
        bool mustRead = entry.failed, matches = false;
        for (const auto &idcode : entry.idcodes) {
            try {
                if (BinToInt(pascalCopy(idcode, 5, 100)) == wanted) matches = true;
            } catch (const std::exception &) {
                mustRead = true;
            }
            if (matches || mustRead) break;
        }
        if (matches || mustRead) candidates.push_back(entry.path);
        if (matches && !mustRead) break;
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
