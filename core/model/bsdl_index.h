// An index of the IDCODEs the entities of a BSDL library declare, kept in the user's cache folder
// and brought up to date by file size and modification time, so that an unchanged library is not
// read again. It only narrows the search: identification still reads the files it names, in the
// same order, with the same match rule and the same errors as a search through every file.
#pragma once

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

    // The files a search for the IDCODE fields must read, in order: the first file holding a matching
    // entity, preceded by every file whose reading failed (the search notes each as skipped).
    std::vector<std::filesystem::path> Candidates(std::int32_t manufacturerID, std::int32_t partNumber) const;

    // Files read by the last Update (0 when the index was up to date).
    int FilesRead() const { return FFilesRead; }

private:
    struct Entry {
        std::filesystem::path path;
        std::uintmax_t size = 0;
        std::int64_t mtime = 0;
        bool failed = false;               // reading it threw: a search must read it to fail alike
        std::vector<std::string> idcodes;  // each entity's IDCODE_REGISTER, as joined
    };
    bool load();
    void save() const;
    static Entry readEntry(const std::filesystem::path &path);

    std::filesystem::path FIndexFile;
    std::vector<Entry> FEntries;  // in search order after Update
    int FFilesRead = 0;
};

// The index of a library in the user's cache folder, one for each list of folders:
// $XDG_CACHE_HOME/vantrel/bsdl-index-<hash of the folders>.txt, else the same under ~/.cache;
// empty without either.
std::filesystem::path defaultBSDLIndexFile(const std::vector<std::filesystem::path> &folders);

}  // namespace vantrel
