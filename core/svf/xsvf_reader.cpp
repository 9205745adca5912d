// SPDX-License-Identifier: GPL-3.0-or-later
// The XSVF commands, their big-endian numbers and their bit strings (the last byte shifted first).
#include "svf/xsvf_reader.h"

#include <cstdio>

#include "text/errors.h"

namespace vantrel {

namespace {

enum : std::uint8_t {
    XCOMPLETE = 0x00,
    XTDOMASK = 0x01,
    XSIR = 0x02,
    XSDR = 0x03,
    XRUNTEST = 0x04,
    XREPEAT = 0x07,
    XSDRSIZE = 0x08,
    XSDRTDO = 0x09,
    XSETSDRMASKS = 0x0A,
    XSDRINC = 0x0B,
    XSDRB = 0x0C,
    XSDRC = 0x0D,
    XSDRE = 0x0E,
    XSDRTDOB = 0x0F,
    XSDRTDOC = 0x10,
    XSDRTDOE = 0x11,
    XSTATE = 0x12,
    XENDIR = 0x13,
    XENDDR = 0x14,
    XSIR2 = 0x15,
    XCOMMENT = 0x16,
    XWAIT = 0x17,
};

const char *commandName(std::uint8_t c) {
    constexpr const char *names[] = {"XCOMPLETE", "XTDOMASK", "XSIR",     "XSDR",     "XRUNTEST",     "?",
                                     "?",         "XREPEAT",  "XSDRSIZE", "XSDRTDO",  "XSETSDRMASKS", "XSDRINC",
                                     "XSDRB",     "XSDRC",    "XSDRE",    "XSDRTDOB", "XSDRTDOC",     "XSDRTDOE",
                                     "XSTATE",    "XENDIR",   "XENDDR",   "XSIR2",    "XCOMMENT",     "XWAIT"};
    return c < std::size(names) ? names[c] : "?";
}

std::int64_t onesIn(const SvfBits &b) {
    std::int64_t n = 0;
    for (std::int64_t k = 0; k < b.length; ++k) n += b.bit(k);
    return n;
}

void setBit(SvfBits &b, std::int64_t k, bool v) {
    auto &byte = b.bytes[static_cast<std::size_t>(k / 8)];
    const auto m = static_cast<std::uint8_t>(1u << (k % 8));
    byte = static_cast<std::uint8_t>(v ? byte | m : byte & ~m);
}

}  // namespace

void XsvfReader::fail(const std::string &message) const {
    throw ESourceError(file_, 0, "byte " + std::to_string(command_) + ": " + message);
}

std::uint8_t XsvfReader::u8() {
    const int c = in_->get();
    if (c == std::char_traits<char>::eof()) {
        if (*name_ == 0) fail("the file ends without XCOMPLETE");
        fail(std::string("the file ends inside ") + name_);
    }
    ++offset_;
    return static_cast<std::uint8_t>(c);
}

std::uint32_t XsvfReader::u16() {
    const std::uint32_t high = u8();
    return high << 8 | u8();
}

std::uint32_t XsvfReader::u32() {
    const std::uint32_t high = u16();
    return high << 16 | u16();
}

// ceil(n / 8) bytes, the first holding the highest bits; into `out` lowest bit first.
void XsvfReader::bits(std::int64_t n, SvfBits &out, const char *field) {
    const auto bytes = static_cast<std::size_t>((n + 7) / 8);
    out.length = n;
    out.bytes.assign(bytes, 0);
    for (std::size_t k = 0; k < bytes; ++k) out.bytes[bytes - 1 - k] = u8();
    if (n % 8 != 0 && (out.bytes.back() >> (n % 8)) != 0)
        fail(std::string(name_) + ": " + field + " has bits beyond its length " + std::to_string(n));
}

std::int64_t XsvfReader::sdrSize() {
    if (sdrSize_ < 0) fail(std::string(name_) + " before any XSDRSIZE: the length of the scan is not known");
    return sdrSize_;
}

TTapState XsvfReader::state(std::uint8_t code) {
    if (code > 15) fail(std::string(name_) + ": " + std::to_string(code) + " is not a TAP state (0 to 15)");
    return static_cast<TTapState>(code + 1);
}

void XsvfReader::scan(SvfSink &sink, bool ir, const SvfBits &tdi, const SvfBits *tdo, TTapState end) {
    SvfScan s;
    s.ir = ir;
    s.byte = command_;
    s.command = name_;
    s.bits = tdi.length;
    s.tdi = tdi.bytes;
    s.end = end;
    if (tdo) {
        if (tdoMask_.length != tdi.length) tdoMask_.setOnes(tdi.length);
        s.tdo = tdo->bytes;
        s.mask = tdoMask_.bytes;
    }
    sink.scan(s);
}

// XSDR and XSDRINC compare with the last XSDRTDO's value while the scan length stays.
const SvfBits *XsvfReader::expected(std::int64_t bits) const {
    return hasExpected_ && tdoExpected_.length == bits ? &tdoExpected_ : nullptr;
}

// XRUNTEST's wait follows a scan that ends in Run-Test/Idle.
void XsvfReader::afterScan(SvfSink &sink, TTapState end) {
    if (runTestMicros_ > 0 && end == TAP_STATE_IDLE)
        sink.runTest(TAP_STATE_IDLE, 0, runTestMicros_ * 1e-6, TAP_STATE_IDLE, 0);
}

// The start address, then `count` times the next address (the bits of the address mask counting
// up) with the next data bits in the places of the data mask.
void XsvfReader::sdrIncrement(SvfSink &sink) {
    const std::int64_t n = sdrSize();
    if (addressMask_.length != n || dataMask_.length != n) fail("XSDRINC without XSETSDRMASKS of the present size");
    bits(n, tdi_, "the start address");
    scan(sink, false, tdi_, expected(tdi_.length), endDr_);
    afterScan(sink, endDr_);
    const int count = u8();
    const std::int64_t dataBits = onesIn(dataMask_);
    for (int i = 0; i < count; ++i) {
        bits(dataBits, data_, "the data");
        bool carry = true;
        for (std::int64_t k = 0; k < n && carry; ++k) {
            if (!addressMask_.bit(k)) continue;
            carry = tdi_.bit(k);
            setBit(tdi_, k, !tdi_.bit(k));
        }
        std::int64_t d = 0;
        for (std::int64_t k = 0; k < n; ++k)
            if (dataMask_.bit(k)) setBit(tdi_, k, data_.bit(d++));
        scan(sink, false, tdi_, expected(tdi_.length), endDr_);
        afterScan(sink, endDr_);
    }
}

void XsvfReader::run(SvfSink &sink, const std::function<bool()> &stop) {
    for (;;) {
        name_ = "";
        command_ = offset_;
        const std::uint8_t c = u8();
        name_ = commandName(c);
        ++commands_;
        switch (c) {
            case XCOMPLETE:
                return;
            case XTDOMASK:
                bits(sdrSize(), tdoMask_, "the mask");
                break;
            case XSIR:
            case XSIR2: {
                const std::int64_t n = c == XSIR ? u8() : u16();
                bits(n, tdi_, "TDI");
                scan(sink, true, tdi_, nullptr, endIr_);
                afterScan(sink, endIr_);
                break;
            }
            case XSDR:
                bits(sdrSize(), tdi_, "TDI");
                scan(sink, false, tdi_, expected(tdi_.length), endDr_);
                afterScan(sink, endDr_);
                break;
            case XRUNTEST:
                runTestMicros_ = u32();
                break;
            case XREPEAT:
                u8();  // retries are not made: the first mismatch stops the play
                break;
            case XSDRSIZE: {
                const std::uint32_t n = u32();
                if (n > maxSvfScanBits)
                    fail("XSDRSIZE: " + std::to_string(n) + " bits is longer than the " +
                         std::to_string(maxSvfScanBits) + " this player takes in one scan");
                sdrSize_ = n;
                break;
            }
            case XSDRTDO:
            case XSDRTDOB:
            case XSDRTDOC:
            case XSDRTDOE: {
                const std::int64_t n = sdrSize();
                bits(n, tdi_, "TDI");
                bits(n, tdoExpected_, "TDO");
                hasExpected_ = true;
                const TTapState end = c == XSDRTDO || c == XSDRTDOE ? endDr_ : TAP_STATE_SHIFT_DR;
                scan(sink, false, tdi_, &tdoExpected_, end);
                afterScan(sink, end);
                break;
            }
            case XSETSDRMASKS:
                bits(sdrSize(), addressMask_, "the address mask");
                bits(sdrSize(), dataMask_, "the data mask");
                break;
            case XSDRINC:
                sdrIncrement(sink);
                break;
            case XSDRB:
            case XSDRC:
            case XSDRE: {
                bits(sdrSize(), tdi_, "TDI");
                const TTapState end = c == XSDRE ? endDr_ : TAP_STATE_SHIFT_DR;
                scan(sink, false, tdi_, nullptr, end);
                afterScan(sink, end);
                break;
            }
            case XSTATE: {
                const TTapState to = state(u8());
                sink.walk(TAP_STATE_UNKNOWN, to, {}, 0);
                break;
            }
            case XENDIR:
            case XENDDR: {
                const std::uint8_t v = u8();
                if (v > 1)
                    fail(std::string(name_) + ": " + std::to_string(v) + " is neither 0 (Run-Test/Idle) nor 1 (Pause)");
                if (c == XENDIR)
                    endIr_ = v ? TAP_STATE_PAUSE_IR : TAP_STATE_IDLE;
                else
                    endDr_ = v ? TAP_STATE_PAUSE_DR : TAP_STATE_IDLE;
                break;
            }
            case XCOMMENT:
                for (std::int64_t n = 0; u8() != 0; ++n)
                    if (n > 65536) fail("XCOMMENT longer than 64 KiB: is its closing zero byte missing?");
                break;
            case XWAIT: {
                const TTapState wait = state(u8());
                const TTapState end = state(u8());
                const std::uint32_t micros = u32();
                sink.runTest(wait, 0, micros * 1e-6, end, 0);
                break;
            }
            default: {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", c);
                name_ = "";
                fail(std::string(hex) + " is not an XSVF command (is this an XSVF file?)");
            }
        }
        if (stop && stop()) return;
    }
}

}  // namespace vantrel
