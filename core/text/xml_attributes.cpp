// SPDX-License-Identifier: GPL-3.0-or-later
// A reader of start tags and their attributes; text, comments, processing instructions, CDATA and
// declarations are passed over. It checks only what it must to find its way.
#include "text/xml_attributes.h"

#include <cstdint>

#include "text/errors.h"
#include "text/text_file.h"

namespace vantrel {

namespace {

bool isNameChar(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=' && c != '<' &&
           c != '"' && c != '\'';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void appendUtf8(std::string &out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Reader {
public:
    Reader(std::string_view text, const std::string &fileName) : text_(text), file_(fileName) {}

    std::map<std::string, std::string> find(const std::vector<std::string> &path) {
        std::map<std::string, std::string> found;
        // depth: open elements; matched: how many of them follow the path (they are its first elements).
        size_t depth = 0, matched = 0;
        // Whether the element of the path at each level has been entered already: only the first counts.
        std::vector<bool> entered(path.size(), false);
        while (pos_ < text_.size()) {
            const size_t lt = text_.find('<', pos_);
            if (lt == std::string_view::npos) break;
            pos_ = lt;
            if (skipOther()) continue;
            if (text_.compare(pos_, 2, "</") == 0) {
                pos_ = text_.find('>', pos_);
                if (pos_ == std::string_view::npos) fail("end tag not closed");
                ++pos_;
                if (depth == 0) fail("end tag without a start tag");
                if (matched == depth) --matched;
                --depth;
                continue;
            }
            ++pos_;
            const std::string name = takeName();
            std::map<std::string, std::string> attributes = takeAttributes();
            const bool empty = text_.compare(pos_, 2, "/>") == 0;
            pos_ += empty ? 2 : 1;
            const bool follows = matched == depth && depth < path.size() && !entered[depth] && name == path[depth];
            if (depth == 0 && !path.empty() && name != path[0]) return found;  // another root
            if (follows) {
                entered[depth] = true;
                if (depth + 1 == path.size()) return attributes;
            }
            if (empty) continue;
            if (follows) ++matched;
            ++depth;
        }
        return found;
    }

private:
    // Comments, processing instructions, CDATA and declarations; true when one was passed over.
    bool skipOther() {
        auto skipTo = [this](std::string_view end, const char *what) {
            const size_t at = text_.find(end, pos_);
            if (at == std::string_view::npos) fail(std::string(what) + " not closed");
            pos_ = at + end.size();
            return true;
        };
        if (text_.compare(pos_, 4, "<!--") == 0) return skipTo("-->", "comment");
        if (text_.compare(pos_, 2, "<?") == 0) return skipTo("?>", "processing instruction");
        if (text_.compare(pos_, 9, "<![CDATA[") == 0) return skipTo("]]>", "CDATA section");
        if (text_.compare(pos_, 2, "<!") == 0) return skipTo(">", "declaration");
        return false;
    }

    std::string takeName() {
        const size_t start = pos_;
        while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
        if (pos_ == start) fail("a tag without a name");
        return std::string(text_.substr(start, pos_ - start));
    }

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    }

    // Up to the tag's end, which pos_ is left at ("/>" or ">").
    std::map<std::string, std::string> takeAttributes() {
        std::map<std::string, std::string> attributes;
        while (true) {
            skipBlanks();
            if (pos_ >= text_.size()) fail("tag not closed");
            if (text_[pos_] == '>' || text_.compare(pos_, 2, "/>") == 0) return attributes;
            std::string name = takeName();
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != '=') fail("attribute " + name + " without a value");
            ++pos_;
            skipBlanks();
            if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\''))
                fail("attribute " + name + " not quoted");
            const char quote = text_[pos_++];
            const size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos) fail("attribute " + name + " not closed");
            attributes[std::move(name)] = value(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
        }
    }

    std::string value(std::string_view raw) const {
        std::string out;
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\t' || c == '\n' || c == '\r') {
                // A line break written as CR LF is one blank, as the parser's line-end rule makes it.
                if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                out += ' ';
                continue;
            }
            if (c != '&') {
                out += c;
                continue;
            }
            const size_t semicolon = raw.find(';', i);
            if (semicolon == std::string_view::npos) fail("reference without ';'");
            out += reference(raw.substr(i + 1, semicolon - i - 1));
            i = semicolon;
        }
        return out;
    }

    std::string reference(std::string_view name) const {
        if (name == "amp") return "&";
        if (name == "lt") return "<";
        if (name == "gt") return ">";
        if (name == "quot") return "\"";
        if (name == "apos") return "'";
        if (name.size() < 2 || name[0] != '#') fail("unknown reference &" + std::string(name) + ";");
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        for (const char c : digits) {
            int v = -1;
            if (c >= '0' && c <= '9') v = c - '0';
            if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
            if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
            if (v < 0 || code > 0x10FFFF) fail("bad character reference &" + std::string(name) + ";");
            code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        }
        if (digits.empty() || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            fail("bad character reference &" + std::string(name) + ";");
        std::string out;
        appendUtf8(out, code);
        return out;
    }

    [[noreturn]] void fail(const std::string &message) const {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw ESourceError(file_, line, message);
    }

    std::string_view text_;
    const std::string &file_;
    size_t pos_ = 0;
};

// A file in UTF-16 (with a byte order mark, or starting with '<' in two bytes) as UTF-8; any other
// as it is. A lone surrogate becomes U+FFFD, as a decoder that does not stop would make it.
std::string utf8Text(std::string_view bytes) {
    auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 2) return std::string(bytes);
    bool little = false;
    size_t start = 0;
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        little = true;
        start = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        start = 2;
    } else if (byte(0) == '<' && byte(1) == 0) {
        little = true;
    } else if (!(byte(0) == 0 && byte(1) == '<')) {
        return std::string(bytes);
    }
    auto unit = [&](size_t i) -> std::uint32_t {
        return little ? byte(i) | (std::uint32_t{byte(i + 1)} << 8) : (std::uint32_t{byte(i)} << 8) | byte(i + 1);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

}  // namespace

std::map<std::string, std::string> xmlElementAttributes(std::string_view text, const std::string &fileName,
                                                        const std::vector<std::string> &elementPath) {
    const std::string utf8 = utf8Text(text);
    return Reader(utf8, fileName).find(elementPath);
}

std::map<std::string, std::string> readXmlElementAttributes(const std::filesystem::path &file,
                                                            const std::vector<std::string> &elementPath,
                                                            std::uintmax_t maxBytes) {
    const std::string text = readTextFile(file, maxBytes);
    return xmlElementAttributes(text, file.string(), elementPath);
}

}  // namespace vantrel
