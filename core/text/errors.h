// SPDX-License-Identifier: GPL-3.0-or-later
// The error vocabulary of the core: each type has one helper that builds its message.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "text/error_info.h"

namespace vantrel {

// A text that is not a valid integer: "<text>" is an invalid integer.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string &text);
};

// An index outside an ordered list: List index (n) out of bounds.
class EListError : public std::runtime_error {
public:
    explicit EListError(long index);
};

// A statement looked up by name is of another kind than the caller needs.
class EInvalidCast : public std::runtime_error {
public:
    EInvalidCast();
};

// The device model's own messages (formatted resource strings). A chain error carries its kind and
// values (info) instead, the message being the core's English wording of them (error_wording.h).
class EModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit EModelError(ErrorInfo info);
    const ErrorInfo &info() const { return info_; }
    ErrorKind kind() const { return info_.kind; }

private:
    ErrorInfo info_;
};

// A file that cannot be opened; the message names the file.
class EFileOpenError : public std::runtime_error {
public:
    explicit EFileOpenError(const std::string &fileName);
    // "<file>: <reason>": a file that exists but must not be read (not a regular file, too large).
    EFileOpenError(const std::string &fileName, const std::string &reason);
};

// Why a file was not written.
enum class WriteFailure : std::uint8_t {
    DiskFull,            // no space left (or the user's quota used up)
    NoPermission,        // no right to create or replace a file in that folder
    ReadOnlyFile,        // the file exists and its owner may not write it
    ReadOnlyFileSystem,  // the folder lies on a file system mounted read-only
    NotRegularFile,      // a device, a pipe, a folder or a socket: never written over
    FolderMissing,       // the folder the file would go into does not exist
    BrokenLink,          // a symbolic link to a file that does not exist
    Other,               // the system's own words in the error's detail
};

// A file that was not written; whatever stood under its name before is left as it was. The message
// says which file and why: "cannot write \"golden.json\": the disk is full".
class EFileWriteError : public std::runtime_error {
public:
    EFileWriteError(std::string file, WriteFailure failure, const std::string &detail = {});
    const std::string &file() const { return file_; }
    WriteFailure failure() const { return failure_; }
    // Why, in English: "the disk is full".
    const std::string &reason() const { return reason_; }

private:
    std::string file_;
    WriteFailure failure_;
    std::string reason_;
};

// A failed adapter transfer during a shift, an instruction load or the reading of a chain, or a probe
// that cannot be opened: its kind and values (info), worded in English as the message. One made of
// text alone, "the adapter does not answer: <request>", has kind None.
class EAdapterError : public std::runtime_error {
public:
    explicit EAdapterError(const std::string &request);
    explicit EAdapterError(ErrorInfo info);
    const ErrorInfo &info() const { return info_; }
    ErrorKind kind() const { return info_.kind; }

private:
    ErrorInfo info_;
};

// The kind and values an exception of the core carries; null for any other exception.
const ErrorInfo *errorInfoOf(const std::exception &e);

// A fault at a place of a text file: "file:line: message", or "file: message" for line 0.
// An empty file name (text read from memory) leaves "line N: message".
class ESourceError : public EModelError {
public:
    ESourceError(std::string file, int line, std::string message);
    std::string FFile;
    int FLine;
    std::string FMessage;  // without the place
};

// The place prefix of ESourceError's message: "file:12: ", "file: " or "line 12: ".
std::string sourcePlace(const std::string &file, int line);

}  // namespace vantrel
