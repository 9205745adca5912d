// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an SVF text statement by statement from a stream, through a buffer of fixed size, so that
// a file of any size plays in bounded memory. Statements may span lines; "!" and "//" start
// comments; case does not matter.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "svf/svf_statement.h"

namespace vantrel {

class SvfReader {
public:
    // `fileName` names the file in errors.
    SvfReader(std::istream &in, std::string fileName);

    // The next statement into `st` (its buffers are reused). False at the end of the text. Throws
    // ESourceError ("file:line: message") for anything that is not a well-formed statement.
    bool next(SvfStatement &st);

    int line() const { return line_; }
    // Bytes taken from the stream so far.
    std::uint64_t bytesRead() const { return consumed_ + pos_; }
    const std::string &fileName() const { return file_; }

private:
    std::istream *in_;
    std::string file_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t consumed_ = 0;  // bytes of the buffers before the present one
    bool eof_ = false;
    int line_ = 1;
    int statementLine_ = 1;
    const char *statementName_ = "";
    std::string word_;
    std::vector<std::uint8_t> nibbles_;  // hexadecimal digits as read, two to a byte

    bool fill();
    bool skipBlanks();
    void skipComment();
    const std::string &token();
    bool isWord(const char *w) const { return word_ == w; }
    void expect(const char *what);
    [[noreturn]] void fail(const std::string &message) const;
    [[noreturn]] void failTruncated() const;

    std::int64_t length();
    double real(const char *what);
    TTapState state(bool stableOnly);
    void readHex(SvfBits *out, std::int64_t bits, const char *field);
    void scan(SvfStatement &st);
    void runTest(SvfStatement &st);
};

}  // namespace vantrel
