// SPDX-License-Identifier: GPL-3.0-or-later
// An index of the IDCODEs the entities of a BSDL library declare, kept in the user's cache folder
// and brought up to date by each file's size, modification time, inode and status-change time, so
// that an unchanged library is not read again; a file changed within a clock tick of its reading is
// read again next time, and an index whose check sum does not fit its text is rebuilt. It only narrows the search:
// identification still reads the files it names, in the same order, with the same match rule and the same errors as a
// search through every file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

class TBSDLIndex {
public:
    // The index file (read now when it exists; a corrupt one is dropped and rebuilt); empty: kept
    // in memory only.
    explicit TBSDLIndex(std::filesystem::path indexFile);

    // The BSDL files of the library in search order: each folder's files with its sub-folders
    // (listBSDLFiles), folder after folder.
    static std::vector<std::filesystem::path> LibraryFiles(const std::vector<std::filesystem::path> &folders);

    // Reads the files that are new or changed since they were indexed, forgets vanished ones and
    // saves the index when anything changed (quietly not, when the cache folder is not writable).
    void Update(const std::vector<std::filesystem::path> &files);
    // The same for the files of the folders (LibraryFiles), listed and looked at in one walk. When no
    // folder of the library changed since the last walk (a folder changes when an entry is added,
    // removed or renamed), the index's own list of files is looked at instead of reading the folders.
    void UpdateLibrary(const std::vector<std::filesystem::path> &folders);

    // The files a search for the IDCODE fields must read, in order: every file holding a matching
    // entity, and every file whose reading failed before the last of them (the search notes each as
    // skipped); without a match, every file whose reading failed.
    std::vector<std::filesystem::path> Candidates(std::int32_t manufacturerID, std::int32_t partNumber) const;

    // Files read by the last Update (0 when the index was up to date).
    int FilesRead() const { return FFilesRead; }
    // Whether the last UpdateLibrary read the folders (false: they were unchanged).
    bool Walked() const { return FWalked; }
    // How long a folder or file must have been left alone before its state is trusted: a change within
    // the same tick of the file system's clock leaves the time as it was (3 s by default; FAT keeps 2 s).
    void SetSettleTime(std::chrono::nanoseconds settle) { FSettle = settle; }

    // A file of the library with its size, modification time, inode and status-change time (0 where
    // the platform has none), when it could be looked at.
    struct Stamped {
        std::filesystem::path::string_type path;
        bool stamped = false;
        std::uintmax_t size = 0;
        std::int64_t mtime = 0;
        std::uint64_t inode = 0;
        std::int64_t ctime = 0;
    };
    // A folder of the library with its status-change time when walked (ctime changes with every
    // entry added, removed or renamed, and with its permissions), or one of the states below.
    struct Folder {
        std::filesystem::path::string_type path;
        std::int64_t ctime = 0;
    };
    static constexpr std::int64_t folderUntrusted = -1;  // changed just before the walk, or not looked at
    static constexpr std::int64_t folderAbsent = -2;     // a folder of the list that does not exist
    // LibraryFiles with each file's stamp; seen (when given) receives every folder walked.
    static std::vector<Stamped> StampedLibraryFiles(const std::vector<std::filesystem::path> &folders,
                                                    std::vector<Folder> *seen = nullptr,
                                                    std::chrono::nanoseconds settle = std::chrono::seconds(3));

private:
    struct Entry {
        std::filesystem::path::string_type path;
        std::uintmax_t size = 0;
        std::int64_t mtime = 0;  // -1: read again by the next update
        std::uint64_t inode = 0;
        std::int64_t ctime = 0;
        bool failed = false;               // reading it threw: a search must read it to fail alike
        std::vector<std::string> idcodes;  // each entity's IDCODE_REGISTER, as joined
    };
    bool load();
    void save() const;
    // indexOrder: files are the entries' own, in their order, with their paths left empty.
    void update(std::vector<Stamped> files, bool mustSave, bool indexOrder = false);
    // The entries' stamps (paths left empty) when no folder changed.
    bool restamp(const std::vector<std::filesystem::path> &folders, std::vector<Stamped> &files) const;
    static Entry readEntry(const std::filesystem::path &path);

    std::filesystem::path FIndexFile;
    std::vector<Entry> FEntries;  // in search order after Update
    // The library walked last (each folder with a separator at the end) and every folder of it;
    // empty after an Update with a list of files.
    std::vector<std::filesystem::path::string_type> FRoots;
    std::vector<Folder> FFolders;
    int FFilesRead = 0;
    bool FWalked = false;
    bool FRejected = false;  // the index file could not be trusted: written anew by the next update
    std::chrono::nanoseconds FSettle = std::chrono::seconds(3);
};

// The index of a library in the user's cache folder, one for each list of folders:
// $XDG_CACHE_HOME/vantrel/bsdl-index-<hash of the folders>.txt, else the same under ~/.cache;
// empty without either.
std::filesystem::path defaultBSDLIndexFile(const std::vector<std::filesystem::path> &folders);

}  // namespace vantrel
