// SPDX-License-Identifier: GPL-3.0-or-later
// The SVF statements and their parameters, read token by token from a buffered stream.
#include "svf/svf_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "text/errors.h"

namespace vantrel {

namespace {

constexpr std::size_t bufferBytes = std::size_t{1} << 16;
constexpr std::int64_t maxLength = 0x7FFFFFFF;

// What a character is inside a hexadecimal string.
enum : std::uint8_t { blank = 16, closing = 17, newline = 18, other = 19 };

constexpr std::array<std::uint8_t, 256> hexClasses() {
    std::array<std::uint8_t, 256> t{};
    for (auto &c : t) c = other;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    t[' '] = t['\t'] = t['\r'] = t['\f'] = t['\v'] = blank;
    t['\n'] = newline;
    t[')'] = closing;
    return t;
}
constexpr std::array<std::uint8_t, 256> hexClass = hexClasses();

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '+' || c == '-';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

struct StateName {
    const char *name;
    TTapState state;
};
constexpr StateName stateNames[] = {
    {"RESET", TAP_STATE_RESET},
    {"IDLE", TAP_STATE_IDLE},
    {"DRSELECT", TAP_STATE_SELECT_DR_SCAN},
    {"DRCAPTURE", TAP_STATE_CAPTURE_DR},
    {"DRSHIFT", TAP_STATE_SHIFT_DR},
    {"DREXIT1", TAP_STATE_EXIT1_DR},
    {"DRPAUSE", TAP_STATE_PAUSE_DR},
    {"DREXIT2", TAP_STATE_EXIT2_DR},
    {"DRUPDATE", TAP_STATE_UPDATE_DR},
    {"IRSELECT", TAP_STATE_SELECT_IR_SCAN},
    {"IRCAPTURE", TAP_STATE_CAPTURE_IR},
    {"IRSHIFT", TAP_STATE_SHIFT_IR},
    {"IREXIT1", TAP_STATE_EXIT1_IR},
    {"IRPAUSE", TAP_STATE_PAUSE_IR},
    {"IREXIT2", TAP_STATE_EXIT2_IR},
    {"IRUPDATE", TAP_STATE_UPDATE_IR},
};

const char *commandName(SvfCommand c) {
    constexpr const char *names[] = {"SIR",   "SDR",   "HIR",   "HDR",     "TIR",       "TDR",
                                     "ENDIR", "ENDDR", "STATE", "RUNTEST", "FREQUENCY", "TRST"};
    return names[static_cast<int>(c)];
}

}  // namespace

void SvfBits::setOnes(std::int64_t bits) {
    length = bits;
    bytes.assign(static_cast<std::size_t>((bits + 7) / 8), 0xFF);
    if (bits % 8 != 0) bytes.back() = static_cast<std::uint8_t>((1u << (bits % 8)) - 1);
}

const char *svfStateName(TTapState state) {
    for (const StateName &s : stateNames)
        if (s.state == state) return s.name;
    return "?";
}

bool isSvfStableState(TTapState state) {
    return state == TAP_STATE_RESET || state == TAP_STATE_IDLE || state == TAP_STATE_PAUSE_DR ||
           state == TAP_STATE_PAUSE_IR;
}

SvfReader::SvfReader(std::istream &in, std::string fileName)
    : in_(&in), file_(std::move(fileName)), buf_(bufferBytes) {}

bool SvfReader::fill() {
    if (pos_ < end_) return true;
    if (eof_) return false;
    consumed_ += end_;
    pos_ = end_ = 0;
    in_->read(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    end_ = static_cast<std::size_t>(in_->gcount());
    if (end_ == 0) eof_ = true;
    return end_ > 0;
}

void SvfReader::fail(const std::string &message) const {
    throw ESourceError(file_, line_, message);
}

void SvfReader::failTruncated() const {
    if (*statementName_ == 0) fail("the file ends in the middle of a statement");
    fail(std::string("the file ends inside the ") + statementName_ + " statement of line " +
         std::to_string(statementLine_) + " (is its ';' missing?)");
}

void SvfReader::skipComment() {
    while (fill()) {
        const char *start = buf_.data() + pos_;
        const void *nl = std::memchr(start, '\n', end_ - pos_);
        if (nl) {
            pos_ += static_cast<std::size_t>(static_cast<const char *>(nl) - start);
            return;  // the newline is counted by the caller
        }
        pos_ = end_;
    }
}

// Blanks and comments; false at the end of the text.
bool SvfReader::skipBlanks() {
    while (fill()) {
        const char c = buf_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (isBlank(c)) {
            ++pos_;
        } else if (c == '!') {
            skipComment();
        } else if (c == '/') {
            ++pos_;
            if (!fill() || buf_[pos_] != '/') fail("a single '/' (comments start with \"//\" or \"!\")");
            skipComment();
        } else {
            return true;
        }
    }
    return false;
}

// The next word (upper-cased) or one of "(", ")", ";".
const std::string &SvfReader::token() {
    word_.clear();
    if (!skipBlanks()) failTruncated();
    const char c = buf_[pos_];
    if (c == '(' || c == ')' || c == ';') {
        word_ = c;
        ++pos_;
        return word_;
    }
    while (fill() && isWordChar(buf_[pos_])) {
        if (word_.size() > 64) fail("a word longer than 64 characters: \"" + word_.substr(0, 20) + "...\"");
        char w = buf_[pos_++];
        if (w >= 'a' && w <= 'z') w = static_cast<char>(w - 'a' + 'A');
        word_ += w;
    }
    if (word_.empty()) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) fail(std::string("unexpected character '") + c + "'");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", u);
        fail(std::string("unexpected byte ") + hex + " (is this an SVF file?)");
    }
    return word_;
}

void SvfReader::expect(const char *what) {
    token();
    if (word_ != what)
        fail(std::string(statementName_) + ": '" + what + "' expected, found \"" + word_ + "\"" +
             (word_ == ";" || *what != ';' ? "" : " (is a ';' missing?)"));
}

std::int64_t SvfReader::length() {
    token();
    const std::string text = word_;
    std::int64_t value = 0;
    bool digits = !text.empty();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        value = value * 10 + (c - '0');
        if (value > maxLength) {
            fail(std::string(statementName_) + ": length " + text + " is out of range (0 to " +
                 std::to_string(maxLength) + ")");
        }
    }
    if (!digits)
        fail(std::string(statementName_) + ": \"" + text + "\" is not a length (0 to " + std::to_string(maxLength) +
             ")");
    if (value > maxSvfScanBits)
        fail(std::string(statementName_) + ": a scan of " + text + " bits is longer than the " +
             std::to_string(maxSvfScanBits) + " bits this player takes in one scan");
    return value;
}

double SvfReader::real(const char *what) {
    const std::string &text = word_;
    double value = 0;
    const char *first = text.data();
    const char *last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || !std::isfinite(value) || value < 0 || text[0] == '.' || text[0] == '+')
        fail(std::string(statementName_) + ": \"" + text + "\" is not a " + what);
    return value;
}

TTapState SvfReader::state(bool stableOnly) {
    for (const StateName &s : stateNames) {
        if (word_ != s.name) continue;
        if (stableOnly && !isSvfStableState(s.state))
            fail(std::string(statementName_) + ": " + word_ +
                 " is not a stable state (RESET, IDLE, DRPAUSE or IRPAUSE)");
        return s.state;
    }
    fail(std::string(statementName_) + ": \"" + word_ + "\" is not a TAP state");
}

// The digits up to ")", leading zeros dropped, into `out` (null: checked only).
void SvfReader::readHex(SvfBits *out, std::int64_t bits, const char *field) {
    const std::int64_t maxDigits = (bits + 3) / 4;
    std::int64_t digits = 0;
    int firstDigit = 0;
    nibbles_.clear();
    auto tooLong = [&] {
        fail(std::string(statementName_) + ": " + field + " has more bits than the length " + std::to_string(bits));
    };
    for (;;) {
        if (!fill()) failTruncated();
        const char *p = buf_.data() + pos_;
        const char *end = buf_.data() + end_;
        while (p < end) {
            const std::uint8_t v = hexClass[static_cast<unsigned char>(*p)];
            if (v < 16) {
                if (digits == 0) {
                    if (v == 0) {
                        ++p;
                        continue;
                    }
                    firstDigit = v;
                }
                if (digits >= maxDigits) {
                    pos_ = static_cast<std::size_t>(p - buf_.data());
                    tooLong();
                }
                if (digits % 2 == 0)
                    nibbles_.push_back(static_cast<std::uint8_t>(v << 4));
                else
                    nibbles_.back() |= v;
                ++digits;
                ++p;
            } else if (v == blank) {
                ++p;
            } else if (v == newline) {
                ++line_;
                ++p;
            } else if (v == closing) {
                pos_ = static_cast<std::size_t>(p - buf_.data()) + 1;
                goto done;
            } else {
                pos_ = static_cast<std::size_t>(p - buf_.data());
                const char c = *p;
                if (c == '!' || (c == '/' && p + 1 < end && p[1] == '/')) {
                    skipComment();
                    p = buf_.data() + pos_;
                    end = buf_.data() + end_;
                    continue;
                }
                if (c == ';') fail(std::string(statementName_) + ": " + field + " has no ')'");
                fail(std::string(statementName_) + ": " + field + " holds '" +
                     (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F
                          ? std::string(1, c)
                          : std::string("?")) +
                     "', not a hexadecimal digit");
            }
        }
        pos_ = end_;
    }
done:
    if (digits == maxDigits && bits % 4 != 0 && (firstDigit >> (bits % 4)) != 0) tooLong();
    if (!out) return;
    out->length = bits;
    out->bytes.assign(static_cast<std::size_t>((bits + 7) / 8), 0);
    // Digit d (0 = the first written) holds bits 4 (digits-1-d) .. +3.
    auto digit = [&](std::int64_t d) -> unsigned {
        const std::uint8_t b = nibbles_[static_cast<std::size_t>(d / 2)];
        return d % 2 == 0 ? b >> 4u : b & 0x0Fu;
    };
    for (std::int64_t k = 0; 2 * k < digits; ++k) {
        unsigned byte = digit(digits - 1 - 2 * k);
        if (digits - 2 - 2 * k >= 0) byte |= digit(digits - 2 - 2 * k) << 4u;
        out->bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(byte);
    }
}

void SvfReader::scan(SvfStatement &st) {
    st.length = length();
    st.hasTdi = st.hasTdo = st.hasMask = st.hasSmask = false;
    for (;;) {
        token();
        if (isWord(";")) return;
        bool *has = nullptr;
        SvfBits *bits = nullptr;
        if (isWord("TDI")) {
            has = &st.hasTdi;
            bits = &st.tdi;
        } else if (isWord("TDO")) {
            has = &st.hasTdo;
            bits = &st.tdo;
        } else if (isWord("MASK")) {
            has = &st.hasMask;
            bits = &st.mask;
        } else if (isWord("SMASK")) {
            has = &st.hasSmask;
        } else {
            fail(std::string(statementName_) + ": \"" + word_ +
                 "\" is not a parameter (TDI, TDO, MASK, SMASK); is the ';' before it missing?");
        }
        const std::string field = word_;
        if (*has) fail(std::string(statementName_) + ": " + field + " given twice");
        *has = true;
        expect("(");
        readHex(bits, st.length, field.c_str());
    }
}

// RUNTEST [run_state] [run_count TCK|SCK] [min_time SEC [MAXIMUM max_time SEC]] [ENDSTATE end_state]
void SvfReader::runTest(SvfStatement &st) {
    st.runCount = -1;
    st.systemClock = false;
    st.minSeconds = st.maxSeconds = -1;
    st.endState = TAP_STATE_UNKNOWN;
    token();
    if (!word_.empty() && word_[0] >= 'A' && word_[0] <= 'Z' && !isWord("MAXIMUM") && !isWord("ENDSTATE")) {
        st.states.push_back(state(true));
        token();
    }
    if (!word_.empty() &&
        ((word_[0] >= '0' && word_[0] <= '9') || word_[0] == '.' || word_[0] == '-' || word_[0] == '+')) {
        const double number = real("count or time");
        token();
        if (isWord("TCK") || isWord("SCK")) {
            if (number != std::floor(number) || number > 9.0e15)
                fail(std::string("RUNTEST: ") + "run count " + std::to_string(number) +
                     " is not a whole number of clocks");
            st.runCount = static_cast<std::int64_t>(number);
            st.systemClock = isWord("SCK");
            token();
            if (!word_.empty() && word_[0] >= '0' && word_[0] <= '9') {
                st.minSeconds = real("time");
                expect("SEC");
                token();
            }
        } else if (isWord("SEC")) {
            st.minSeconds = number;
            token();
        } else {
            fail("RUNTEST: TCK, SCK or SEC expected after " + std::to_string(number) + ", found \"" + word_ + "\"");
        }
    }
    if (st.runCount < 0 && st.minSeconds < 0) fail("RUNTEST: neither a run count nor a time is given");
    if (isWord("MAXIMUM")) {
        if (st.minSeconds < 0) fail("RUNTEST: MAXIMUM without a minimum time");
        token();
        st.maxSeconds = real("time");
        expect("SEC");
        if (st.maxSeconds < st.minSeconds) fail("RUNTEST: the MAXIMUM time is shorter than the minimum");
        token();
    }
    if (isWord("ENDSTATE")) {
        token();
        st.endState = state(true);
        token();
    }
    if (!isWord(";")) fail("RUNTEST: \"" + word_ + "\" unexpected; is the ';' before it missing?");
}

bool SvfReader::next(SvfStatement &st) {
    statementName_ = "";
    if (!skipBlanks()) return false;
    statementLine_ = line_;
    token();
    st.line = statementLine_;
    st.states.clear();
    struct Command {
        const char *name;
        SvfCommand command;
    };
    static constexpr Command commands[] = {
        {"SIR", SvfCommand::Sir},
        {"SDR", SvfCommand::Sdr},
        {"HIR", SvfCommand::Hir},
        {"HDR", SvfCommand::Hdr},
        {"TIR", SvfCommand::Tir},
        {"TDR", SvfCommand::Tdr},
        {"ENDIR", SvfCommand::EndIr},
        {"ENDDR", SvfCommand::EndDr},
        {"STATE", SvfCommand::State},
        {"RUNTEST", SvfCommand::RunTest},
        {"FREQUENCY", SvfCommand::Frequency},
        {"TRST", SvfCommand::Trst},
    };
    const Command *found = nullptr;
    for (const Command &c : commands)
        if (word_ == c.name) found = &c;
    if (!found) {
        if (isWord("PIO") || isWord("PIOMAP"))
            fail(word_ + " (parallel vectors) is not supported: this player drives the JTAG lines only");
        if (isWord(";")) fail("an empty statement (';' alone)");
        fail("\"" + word_ + "\" is not an SVF statement");
    }
    st.command = found->command;
    statementName_ = commandName(st.command);
    switch (st.command) {
        case SvfCommand::Sir:
        case SvfCommand::Sdr:
        case SvfCommand::Hir:
        case SvfCommand::Hdr:
        case SvfCommand::Tir:
        case SvfCommand::Tdr:
            scan(st);
            break;
        case SvfCommand::EndIr:
        case SvfCommand::EndDr:
            token();
            st.states.push_back(state(true));
            expect(";");
            break;
        case SvfCommand::State:
            for (token(); !isWord(";"); token()) st.states.push_back(state(false));
            if (st.states.empty()) fail("STATE: no state given");
            if (!isSvfStableState(st.states.back()))
                fail(std::string("STATE: the path ends in ") + svfStateName(st.states.back()) +
                     ", not in a stable state (RESET, IDLE, DRPAUSE or IRPAUSE)");
            break;
        case SvfCommand::RunTest:
            runTest(st);
            break;
        case SvfCommand::Frequency:
            st.frequency = 0;
            token();
            if (!isWord(";")) {
                st.frequency = real("frequency");
                if (st.frequency < 1) fail("FREQUENCY: " + word_ + " Hz is not a clock rate");
                expect("HZ");
                expect(";");
            }
            break;
        case SvfCommand::Trst:
            token();
            if (isWord("ON"))
                st.trst = SvfTrst::On;
            else if (isWord("OFF"))
                st.trst = SvfTrst::Off;
            else if (isWord("Z"))
                st.trst = SvfTrst::Z;
            else if (isWord("ABSENT"))
                st.trst = SvfTrst::Absent;
            else
                fail("TRST: \"" + word_ + "\" is not ON, OFF, Z or ABSENT");
            expect(";");
            break;
    }
    return true;
}

}  // namespace vantrel
