// SPDX-License-Identifier: GPL-3.0-or-later
// The BSDL library index: one line per file (size, modification time, inode, change time, state,
// path), one per entity IDCODE; a header line with the format's version and a last line with the
// check sum of everything before it. Anything else in the file drops the whole index.
#include "model/bsdl_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <system_error>
#include <unordered_map>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "bsdl/bsdl_file.h"
#include "model/jtag_device.h"
#include "text/checksum.h"
#include "text/safe_file_write.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *indexHeader = "vantrel-bsdl-index 3";
constexpr std::uintmax_t maxIndexBytes = std::uintmax_t{1} << 30;

// Inodes as the index's signed numbers hold them.
constexpr std::uint64_t inodeMask = 0x7FFFFFFFFFFFFFFFull;

#ifndef _WIN32
// The stamp of a file looked at.
void takeStamp(const struct stat &st, TBSDLIndex::Stamped &file) {
    file.stamped = true;
    file.size = static_cast<std::uintmax_t>(st.st_size);
    file.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    file.inode = static_cast<std::uint64_t>(st.st_ino) & inodeMask;
    file.ctime = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}
#endif

// The stamp of a file with one look at it (Windows: size and modification time from the file system
// library, the C runtime's inode and change time); unstamped when it cannot be looked at.
void fileStamp(const fs::path &path, TBSDLIndex::Stamped &file) {
#ifdef _WIN32
    std::error_code ec;
    file.size = fs::file_size(path, ec);
    if (ec) return;
    file.mtime = static_cast<std::int64_t>(fs::last_write_time(path, ec).time_since_epoch().count());
    if (ec) return;
    struct _stat64 st {};
    if (::_wstat64(path.c_str(), &st) == 0) {
        file.inode = static_cast<std::uint64_t>(st.st_ino) & inodeMask;
        file.ctime = static_cast<std::int64_t>(st.st_ctime) * 1000000000;
    }
    file.stamped = true;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) takeStamp(st, file);
#endif
}

// Now, on the clock of the files' modification times.
std::int64_t stampClockNow() {
#ifdef _WIN32
    return static_cast<std::int64_t>(fs::file_time_type::clock::now().time_since_epoch().count());
#else
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
#endif
}

// Whether the file's times lie before the moment (on the clock of stampClockNow); on Windows the
// change time the C runtime gives is on another clock and coarse, and only the modification time counts.
bool settledBefore(const TBSDLIndex::Stamped &file, std::int64_t moment) {
#ifdef _WIN32
    return file.mtime < moment;
#else
    return file.mtime < moment && file.ctime < moment;
#endif
}

// A settle time in the units of the modification times.
std::int64_t stampTicks(std::chrono::nanoseconds settle) {
#ifdef _WIN32
    return static_cast<std::int64_t>(std::chrono::duration_cast<fs::file_time_type::duration>(settle).count());
#else
    return static_cast<std::int64_t>(settle.count());
#endif
}

#ifndef _WIN32
// The walk of listBSDLFiles without a path object per file: each folder read once through its
// descriptor, a file looked at (relative to its folder) only when its name is a BSDL file's.

std::int64_t changeTime(const struct stat &st) {
    return static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// What a walk records of the folders it reads: their change times, none that is so recent that a
// change within the same clock tick could follow unseen.
struct FolderLog {
    std::vector<TBSDLIndex::Folder> *folders = nullptr;
    std::int64_t trustedBefore = 0;
    void note(const std::string &path, const struct stat *st) const {
        if (!folders) return;
        std::int64_t ctime = TBSDLIndex::folderUntrusted;
        if (st && changeTime(*st) < trustedBefore) ctime = changeTime(*st);
        folders->push_back({path, ctime});
    }
};

// Takes over folder (an open descriptor); path is its path with a trailing separator. Sub-folders
// are entered, links to folders are not (as the directory iterator does); a folder that cannot be
// read is left out.
void walkFolder(int folder, std::string &path, std::vector<TBSDLIndex::Stamped> &found, const FolderLog &log) {
    if (log.folders) {
        struct stat self {};
        log.note(path, ::fstat(folder, &self) == 0 ? &self : nullptr);
    }
    DIR *dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent *item = ::readdir(dir)) {
        const char *name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = item->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        const size_t before = path.size();
        if (type == DT_DIR) {
            const int sub = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            path.append(name).push_back('/');
            if (sub >= 0) {
                walkFolder(sub, path, found, log);
            } else if (log.folders) {
                // Left out while it cannot be read; becoming readable changes its change time.
                const bool looked = ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
                log.note(path, looked ? &st : nullptr);
            }
            path.resize(before);
            continue;
        }
        if (!isBSDLFileName(name)) continue;
        TBSDLIndex::Stamped file;
        if (::fstatat(folder, name, &st, 0) == 0) {
            if (S_ISDIR(st.st_mode)) continue;  // a link to a folder
            takeStamp(st, file);
        }
        file.path.reserve(before + std::strlen(name));
        file.path.append(path).append(name);
        found.push_back(std::move(file));
    }
    ::closedir(dir);
}
#endif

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
    if (!FIndexFile.empty() && !load()) {
        FEntries.clear();
        FRoots.clear();
        FFolders.clear();
        FRejected = true;
    }
}

std::vector<fs::path> TBSDLIndex::LibraryFiles(const std::vector<fs::path> &folders) {
    std::vector<fs::path> files;
    for (const auto &folder : folders)
        for (auto &file : listBSDLFiles(folder)) files.push_back(std::move(file));
    return files;
}

std::vector<TBSDLIndex::Stamped> TBSDLIndex::StampedLibraryFiles(const std::vector<fs::path> &folders,
                                                                 std::vector<Folder> *seen,
                                                                 std::chrono::nanoseconds settle) {
    std::vector<Stamped> files;
#ifdef _WIN32
    (void)seen;
    (void)settle;
    for (auto &path : LibraryFiles(folders)) {
        Stamped file;
        fileStamp(path, file);
        file.path = std::move(path).native();
        files.push_back(std::move(file));
    }
#else
    FolderLog log;
    if (seen) {
        seen->clear();
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        log = {seen, static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec - settle.count()};
    }
    for (const auto &folder : folders) {
        // As the directory iterator joins them: the folder, one separator, the rest.
        std::string path = (folder / "").native();
        const int fd = folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            struct stat st {};
            if (seen)
                seen->push_back(
                    {path, ::stat(path.c_str(), &st) != 0 && errno == ENOENT ? folderAbsent : folderUntrusted});
            continue;
        }
        const size_t first = files.size(), prefix = path.size();
        walkFolder(fd, path, files, log);
        std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end(),
                  [prefix](const Stamped &a, const Stamped &b) {
                      return listedBefore(std::string_view(a.path).substr(prefix),
                                          std::string_view(b.path).substr(prefix));
                  });
    }
#endif
    return files;
}

bool TBSDLIndex::load() {
    std::error_code ec;
    if (!fs::exists(FIndexFile, ec)) return true;  // no index yet
    std::string text;
    try {
        text = readTextFile(FIndexFile, maxIndexBytes);
    } catch (const std::exception &) {
        return false;  // not a file, unreadable or too large: rebuilt
    }
    // The last line holds the check sum of every byte before it.
    std::string_view body(text);
    if (body.size() < 11 || body.back() != '\n') return false;
    const size_t sumAt = body.rfind('\n', body.size() - 2) + 1;
    const std::string_view sumLine = body.substr(sumAt, body.size() - 1 - sumAt);
    char expected[16];
    std::snprintf(expected, sizeof expected, "C %08x", static_cast<unsigned>(crc32Of(body.substr(0, sumAt))));
    if (sumAt == 0 || sumLine != expected) return false;
    body = body.substr(0, sumAt);
    FEntries.reserve(text.size() / 96);
    std::string_view rest(body);
    auto nextLine = [&rest](std::string_view &line) {
        if (rest.empty()) return false;
        const size_t end = rest.find('\n');
        line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != indexHeader) return false;
    auto native = [](std::string_view text) {
#ifdef _WIN32
        return fs::path(std::string(text)).native();
#else
        return std::string(text);
#endif
    };
    while (nextLine(line)) {
        if (line.size() < 2 || line[1] != ' ') return false;
        if (line[0] == 'R' || line[0] == 'D') {
            // The walked library comes before its files.
            if (!FEntries.empty()) return false;
            std::string_view fields = line.substr(2);
            std::int64_t ctime = 0;
            if (line[0] == 'D' && (!takeNumber(fields, ctime) || ctime < folderAbsent)) return false;
            if (fields.empty()) return false;
            if (line[0] == 'R')
                FRoots.push_back(native(fields));
            else
                FFolders.push_back({native(fields), ctime});
            continue;
        }
        if (line[0] == 'E') {
            if (FEntries.empty()) return false;
            FEntries.back().idcodes.emplace_back(line.substr(2));
            continue;
        }
        if (line[0] != 'F') return false;
        std::string_view fields = line.substr(2);
        std::int64_t size = 0, mtime = 0, inode = 0, ctime = 0, failed = 0;
        if (!takeNumber(fields, size) || !takeNumber(fields, mtime) || !takeNumber(fields, inode) ||
            !takeNumber(fields, ctime) || !takeNumber(fields, failed) || size < 0 || inode < 0 ||
            (failed != 0 && failed != 1) || fields.empty())
            return false;
        Entry entry;
        entry.path = native(fields);
        entry.size = static_cast<std::uintmax_t>(size);
        entry.mtime = mtime;
        entry.inode = static_cast<std::uint64_t>(inode);
        entry.ctime = ctime;
        entry.failed = failed == 1;
        FEntries.push_back(std::move(entry));
    }
    return true;
}

// Written safely, beside and renamed over the old one, so a reader never sees half an index; an
// index that cannot be written is left for the next run to rebuild.
void TBSDLIndex::save() const {
    if (FIndexFile.empty()) return;
    std::error_code ec;
    fs::create_directories(FIndexFile.parent_path(), ec);
    std::string text;
    text.reserve(FEntries.size() * 128 + 64);
    auto number = [&text](auto value) { text.append(std::to_string(value)).push_back(' '); };
    text.append(indexHeader).push_back('\n');
    for (const auto &root : FRoots) text.append("R ").append(fs::path(root).string()).push_back('\n');
    for (const auto &folder : FFolders) {
        text.append("D ");
        number(folder.ctime);
        text.append(fs::path(folder.path).string()).push_back('\n');
    }
    for (const auto &entry : FEntries) {
        text.append("F ");
        number(entry.size);
        number(entry.mtime);
        number(entry.inode);
        number(entry.ctime);
        number(entry.failed ? 1 : 0);
        text.append(fs::path(entry.path).string()).push_back('\n');
        for (const auto &idcode : entry.idcodes) text.append("E ").append(idcode).push_back('\n');
    }
    char sum[16];
    std::snprintf(sum, sizeof sum, "C %08x\n", static_cast<unsigned>(crc32Of(text)));
    text.append(sum);
    try {
        SafeFileStream out(FIndexFile);
        out << text;
        out.commit();
    } catch (const EFileWriteError &) {
        return;  // the old index, if any, stays as it was
    }
}

// An unchanged library keeps its order: each file's stamp is compared in place. Otherwise the entries
// are found by path.
void TBSDLIndex::Update(const std::vector<fs::path> &files) {
    std::vector<Stamped> stamped(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        stamped[i].path = files[i].native();
        fileStamp(files[i], stamped[i]);
    }
    const bool walked = !FRoots.empty() || !FFolders.empty();
    FRoots.clear();
    FFolders.clear();
    update(std::move(stamped), walked);
}

namespace {

bool storable(const fs::path::string_type &text) {
    return text.find(static_cast<fs::path::value_type>('\n')) == fs::path::string_type::npos &&
           text.find(static_cast<fs::path::value_type>('\r')) == fs::path::string_type::npos;
}

}  // namespace

void TBSDLIndex::UpdateLibrary(const std::vector<fs::path> &folders) {
    std::vector<Stamped> files;
    FWalked = false;
    if (restamp(folders, files)) {
        update(std::move(files), false, true);
        return;
    }
    FWalked = true;
    std::vector<Folder> seen;
    files = StampedLibraryFiles(folders, &seen, FSettle);
    std::vector<fs::path::string_type> roots;
    roots.reserve(folders.size());
    for (const auto &folder : folders) roots.push_back((folder / "").native());
    const bool keep = std::all_of(roots.begin(), roots.end(), storable) &&
                      std::all_of(seen.begin(), seen.end(), [](const Folder &f) { return storable(f.path); });
    if (!keep) {
        roots.clear();
        seen.clear();
    }
    const bool folded = roots == FRoots && seen.size() == FFolders.size() &&
                        std::equal(seen.begin(), seen.end(), FFolders.begin(), [](const Folder &a, const Folder &b) {
                            return a.path == b.path && a.ctime == b.ctime;
                        });
    FRoots = std::move(roots);
    FFolders = std::move(seen);
    update(std::move(files), !folded);
}

// The index's list of files, each looked at again, when every folder of the library is as it was
// when walked; false when the folders must be walked.
bool TBSDLIndex::restamp(const std::vector<fs::path> &folders, std::vector<Stamped> &files) const {
#ifdef _WIN32
    (void)folders;
    (void)files;
    return false;
#else
    if (FFolders.empty() || FRoots.size() != folders.size()) return false;
    for (size_t i = 0; i < folders.size(); ++i)
        if (FRoots[i] != (folders[i] / "").native()) return false;
    for (const auto &folder : FFolders) {
        struct stat st {};
        if (folder.ctime == folderUntrusted) return false;
        if (::stat(folder.path.c_str(), &st) != 0) {
            if (folder.ctime == folderAbsent && errno == ENOENT) continue;
            return false;
        }
        if (!S_ISDIR(st.st_mode) || changeTime(st) != folder.ctime) return false;
    }
    std::vector<int> roots;
    for (const auto &root : FRoots) roots.push_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    files.clear();
    files.reserve(FEntries.size());
    bool sound = true;
    size_t k = 0;  // the root the files are under, in order
    // Each file looked at relative to its own folder, opened once for its run of files.
    int folder = -1;
    auto release = [&roots](int fd) {
        if (fd >= 0 && std::find(roots.begin(), roots.end(), fd) == roots.end()) ::close(fd);
    };
    std::string_view folderPath;
    for (const auto &entry : FEntries) {
        while (k < FRoots.size() && (roots[k] < 0 || entry.path.compare(0, FRoots[k].size(), FRoots[k]) != 0)) ++k;
        if (k == FRoots.size()) {
            sound = false;
            break;
        }
        const std::string_view path(entry.path);
        const size_t slash = path.rfind('/');
        const std::string_view parent = path.substr(0, slash == std::string_view::npos ? 0 : slash + 1);
        if (folder < 0 || parent != folderPath) {
            release(folder);
            folderPath = parent;
            folder = parent.size() <= FRoots[k].size()
                         ? roots[k]
                         : ::openat(roots[k], std::string(parent.substr(FRoots[k].size())).c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        Stamped file;  // its path is the entry's
        struct stat st {};
        if (folder >= 0 && ::fstatat(folder, entry.path.c_str() + parent.size(), &st, 0) == 0) {
            if (S_ISDIR(st.st_mode)) {  // a link that now leads to a folder: the walk leaves it out
                sound = false;
                break;
            }
            takeStamp(st, file);
        }
        files.push_back(std::move(file));
    }
    release(folder);
    for (const int fd : roots)
        if (fd >= 0) ::close(fd);
    return sound;
#endif
}

void TBSDLIndex::update(std::vector<Stamped> files, bool mustSave, bool indexOrder) {
    FFilesRead = 0;
    bool sameList = files.size() == FEntries.size();
    for (size_t i = 0; sameList && !indexOrder && i < files.size(); ++i) sameList = files[i].path == FEntries[i].path;
    using Text = fs::path::string_type;
    std::unordered_map<std::basic_string_view<fs::path::value_type>, Entry *> known;
    if (!sameList) {
        known.reserve(FEntries.size());
        for (auto &entry : FEntries) known.emplace(entry.path, &entry);
    }
    std::vector<Entry> updated;
    if (!sameList) updated.reserve(files.size());
    bool changed = !sameList || mustSave || FRejected;
    // A file changed within a tick of the file system's clock before now may change again without
    // a new time: its stamp is not trusted by the next update.
    const std::int64_t settleMoment = stampClockNow() - stampTicks(FSettle);
    for (size_t i = 0; i < files.size(); ++i) {
        const Text &text = indexOrder ? FEntries[i].path : files[i].path;
        const Stamped &stamp = files[i];
        const std::uintmax_t size = stamp.size;
        const std::int64_t mtime = stamp.mtime;
        const bool stamped = stamp.stamped;
        Entry *old = nullptr;
        if (sameList) {
            old = &FEntries[i];
        } else if (const auto found = known.find(text); found != known.end()) {
            old = found->second;
        }
        if (stamped && old && old->size == size && old->mtime == mtime && old->inode == stamp.inode &&
            old->ctime == stamp.ctime) {
            if (!sameList) updated.push_back(std::move(*old));
            continue;
        }
        changed = true;
        ++FFilesRead;
        Entry entry = readEntry(text);
        // A path that would not survive the index's line format is read every time.
        entry.size = stamped ? size : 0;
        entry.mtime = stamped && storable(text) && settledBefore(stamp, settleMoment)
                          ? mtime
                          : -1;  // -1: never taken as up to date
        entry.inode = stamp.inode;
        entry.ctime = stamp.ctime;
        if (sameList)
            FEntries[i] = std::move(entry);
        else
            updated.push_back(std::move(entry));
    }
    if (!sameList) FEntries = std::move(updated);
    if (changed) save();
    FRejected = false;
}

TBSDLIndex::Entry TBSDLIndex::readEntry(const fs::path &path) {
    Entry entry;
    entry.path = path.native();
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
    size_t afterLastMatch = 0;
    for (const auto &entry : FEntries) {
        const bool matches = std::any_of(entry.idcodes.begin(), entry.idcodes.end(),
                                         [&](const std::string &idcode) { return idcodeMatches(idcode, wanted); });
        if (matches || entry.failed) candidates.emplace_back(entry.path);
        if (matches) afterLastMatch = candidates.size();
    }
    // Failures behind the last match are read by no search that finds one.
    if (afterLastMatch > 0) candidates.resize(afterLastMatch);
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
