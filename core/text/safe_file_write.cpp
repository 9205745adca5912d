// SPDX-License-Identifier: GPL-3.0-or-later
// The safe write: the target checked, a temporary file made with O_EXCL beside it (so no path the
// program did not create is ever opened for writing), written, synced, closed and renamed.
#include "text/safe_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <exception>
#include <optional>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vantrel {

namespace fs = std::filesystem;

namespace {

std::optional<std::uintmax_t> &diskFullLimit() {
    static std::optional<std::uintmax_t> limit;
    return limit;
}

WriteFailure failureOf(int err, std::string &detail) {
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return WriteFailure::DiskFull;
        case EACCES:
        case EPERM:
            return WriteFailure::NoPermission;
        case EROFS:
            return WriteFailure::ReadOnlyFileSystem;
        case ENOENT:
        case ENOTDIR:
            return WriteFailure::FolderMissing;
        case EISDIR:
            return WriteFailure::NotRegularFile;
        default:
            detail = std::generic_category().message(err);
            return WriteFailure::Other;
    }
}

// A name no file beside the target has yet: ".<name>.<random>.tmp".
fs::path temporaryName(const fs::path &target) {
    static std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (std::uint64_t bits = random(); suffix.size() < 12; bits >>= 4) suffix += digits[bits & 15];
    fs::path name = target;
    name.replace_filename("." + target.filename().string() + "." + suffix + ".tmp");
    return name;
}

int createExclusive(const fs::path &file) {
#ifdef _WIN32
    return _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

}  // namespace

SafeFileWriter::SafeFileWriter(const fs::path &target) : name_(target.string()), target_(target) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(target_, ec);
    if (status.type() == fs::file_type::symlink) {
        const fs::path resolved = fs::canonical(target_, ec);
        if (ec) {
            if (ec == std::errc::no_such_file_or_directory) fail(WriteFailure::BrokenLink);
            std::string detail;
            fail(failureOf(ec.value(), detail), detail);
        }
        target_ = resolved;
        status = fs::status(target_, ec);
    }
    if (status.type() == fs::file_type::not_found) {
        const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
        const fs::file_status folderStatus = fs::status(folder, ec);
        if (!fs::is_directory(folderStatus)) {
            if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
                std::string detail;
                fail(failureOf(ec.value(), detail), detail);
            }
            fail(WriteFailure::FolderMissing);
        }
    } else if (ec) {
        std::string detail;
        fail(failureOf(ec.value(), detail), detail);
    } else if (status.type() != fs::file_type::regular) {
        fail(WriteFailure::NotRegularFile);
    }
    const bool replaces = fs::exists(status);
#ifdef _WIN32
    if (replaces && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        fail(WriteFailure::ReadOnlyFile);
#else
    // The owner's write permission counts, so a file made read-only stays so also for the superuser.
    struct stat old {};
    if (replaces) {
        if (::stat(target_.c_str(), &old) != 0) {
            std::string detail;
            fail(failureOf(errno, detail), detail);
        }
        if (!(old.st_mode & S_IWUSR) || ::access(target_.c_str(), W_OK) != 0) fail(WriteFailure::ReadOnlyFile);
    }
#endif

    for (int attempt = 0; fd_ < 0; ++attempt) {
        const fs::path candidate = temporaryName(target_);
        fd_ = createExclusive(candidate);
        if (fd_ >= 0) {
            temporary_ = candidate;
        } else if (errno != EEXIST || attempt == 100) {
            std::string detail;
            fail(failureOf(errno, detail), detail);
        }
    }
#ifndef _WIN32
    if (replaces) {
        // The owner first: changing it may clear the set-id bits the mode then puts back. Only the
        // superuser may give a file away; anyone else keeps the file as theirs.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
        }
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            std::string detail;
            fail(failureOf(errno, detail), detail);
        }
    }
#endif
}

SafeFileWriter::~SafeFileWriter() {
    discard();
}

void SafeFileWriter::discard() noexcept {
    if (fd_ >= 0) {
#ifdef _WIN32
        _close(fd_);
#else
        ::close(fd_);
#endif
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
}

void SafeFileWriter::fail(WriteFailure failure, const std::string &detail) {
    discard();
    throw EFileWriteError(name_, failure, detail);
}

void SafeFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) fail(WriteFailure::Other, "the file was already closed");
    bool diskFull = false;
    if (const auto &limit = diskFullLimit(); limit) {
        const std::uintmax_t room = *limit > written_ ? *limit - written_ : 0;
        if (bytes.size() > room) {
            bytes = bytes.substr(0, static_cast<std::size_t>(room));
            diskFull = true;
        }
    }
    while (!bytes.empty()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
#ifdef _WIN32
        const long done = _write(fd_, bytes.data(), static_cast<unsigned>(chunk));
#else
        const long done = ::write(fd_, bytes.data(), chunk);
#endif
        if (done < 0) {
            if (errno == EINTR) continue;
            std::string detail;
            fail(failureOf(errno, detail), detail);
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
        written_ += static_cast<std::uintmax_t>(done);
    }
    if (diskFull) fail(WriteFailure::DiskFull);
}

void SafeFileWriter::commit() {
    if (fd_ < 0) fail(WriteFailure::Other, "the file was already closed");
    std::string detail;
#ifdef _WIN32
    if (_commit(fd_) != 0) fail(failureOf(errno, detail), detail);
    const int closed = _close(fd_);
#else
    if (::fsync(fd_) != 0) fail(failureOf(errno, detail), detail);
    const int closed = ::close(fd_);
#endif
    fd_ = -1;
    if (closed != 0) fail(failureOf(errno, detail), detail);
#ifdef _WIN32
    // The plain rename refuses an existing target; this one replaces it.
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        switch (error) {
            case ERROR_ACCESS_DENIED:
                fail(WriteFailure::NoPermission);
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                fail(WriteFailure::DiskFull);
            case ERROR_PATH_NOT_FOUND:
                fail(WriteFailure::FolderMissing);
            case ERROR_WRITE_PROTECT:
                fail(WriteFailure::ReadOnlyFileSystem);
            default:
                fail(WriteFailure::Other, std::system_category().message(static_cast<int>(error)));
        }
    }
#else
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(failureOf(errno, detail), detail);
#endif
    temporary_.clear();
}

void writeFileSafely(const fs::path &target, std::string_view bytes) {
    SafeFileWriter writer(target);
    writer.write(bytes);
    writer.commit();
}

// Collects the stream's text and hands it to the writer in large pieces; the first failure is kept
// for commit() and ends the writing.
class SafeFileStream::Buffer : public std::streambuf {
public:
    explicit Buffer(const fs::path &target) : writer_(target) { setp(space_.data(), space_.data() + space_.size()); }

    void commit() {
        drain();
        if (failure_) std::rethrow_exception(failure_);
        writer_.commit();
    }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char *text, std::streamsize count) override {
        if (count < epptr() - pptr()) return std::streambuf::xsputn(text, count);
        if (!drain() || !pass({text, static_cast<std::size_t>(count)})) return 0;
        return count;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool pass(std::string_view bytes) {
        if (failure_) return false;
        try {
            writer_.write(bytes);
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
        return true;
    }
    bool drain() {
        const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(space_.data(), space_.data() + space_.size());
        return pass(pending);
    }

    SafeFileWriter writer_;
    std::exception_ptr failure_;
    std::array<char, 1 << 16> space_{};
};

SafeFileStream::SafeFileStream(const fs::path &target)
    : std::ostream(nullptr), buffer_(std::make_unique<Buffer>(target)) {
    rdbuf(buffer_.get());
}

SafeFileStream::~SafeFileStream() = default;

void SafeFileStream::commit() {
    buffer_->commit();
}

DiskFullAfter::DiskFullAfter(std::uintmax_t bytes) {
    diskFullLimit() = bytes;
}

DiskFullAfter::~DiskFullAfter() {
    diskFullLimit().reset();
}

}  // namespace vantrel
