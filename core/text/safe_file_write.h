// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file so that a failure never costs the file it replaces: the bytes go into a new
// temporary file beside the target, which is flushed, closed and renamed over the target only when
// every step succeeded. A failed write removes that temporary file and nothing else.
//
// A target that exists must be a regular file the owner may write; a device, a pipe or a folder
// under its name is refused before anything is created. A symbolic link is written through: the
// temporary file lies beside the file it points to and replaces that file, so the link stays (a link
// to nothing is refused). A replaced file keeps its permissions (and, where the system allows it,
// its owner and group).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "text/errors.h"

namespace vantrel {

// One file written safely. Every failure throws EFileWriteError naming the target as given.
class SafeFileWriter {
public:
    // Checks the target and creates the temporary file.
    explicit SafeFileWriter(const std::filesystem::path &target);
    // Not committed: the temporary file is removed, the target untouched.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    void write(std::string_view bytes);
    // Flushes the bytes to the disk, closes the file and puts it in the target's place.
    void commit();

private:
    [[noreturn]] void fail(WriteFailure failure, const std::string &detail = {});
    void discard() noexcept;

    std::string name_;              // the target as given, for messages
    std::filesystem::path target_;  // where the file goes (a link's target resolved)
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::uintmax_t written_ = 0;
};

// The whole file at once.
void writeFileSafely(const std::filesystem::path &target, std::string_view bytes);

// A stream into a SafeFileWriter, for writers that produce their text piece by piece. A failed
// write leaves the stream bad; commit() throws that failure.
class SafeFileStream : public std::ostream {
public:
    explicit SafeFileStream(const std::filesystem::path &target);
    ~SafeFileStream() override;
    void commit();

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
};

// For tests: while one lives, every safe write fails as on a full disk once `bytes` bytes of its file
// are written (the bytes up to there do go into the temporary file).
class DiskFullAfter {
public:
    explicit DiskFullAfter(std::uintmax_t bytes);
    ~DiskFullAfter();
    DiskFullAfter(const DiskFullAfter &) = delete;
    DiskFullAfter &operator=(const DiskFullAfter &) = delete;
};

}  // namespace vantrel
