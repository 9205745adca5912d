// SPDX-License-Identifier: GPL-3.0-or-later
// The BSDL reader: a small lexer (words, string literals, punctuation; `--` comments and control
// bytes skipped) and a statement reader that picks entity headers, attributes, constants and
// generics out of the token stream. Statements end at a ';' outside literals and comments, so
// values may run over any number of lines and literals; everything else (port lists, use clauses,
// text after `end`) is passed over.
#include <array>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "bsdl/bsdl_file.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace {

enum class Kind : std::uint8_t { Word, String, Punct, End };

struct Token {
    Kind kind = Kind::End;
    std::string_view text;  // a word, a literal's contents, or the punctuation (";", ":=", ...)
    int line = 0;
    bool unclosed = false;  // a literal that the line ends before its closing quote
};

// Character classes: blanks and control bytes (skipped), punctuation, and word characters.
enum CharClass : std::uint8_t { Blank, Punct, WordChar };

constexpr std::array<CharClass, 256> charClasses = [] {
    std::array<CharClass, 256> table{};
    for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = c <= 32 || c == 127 ? Blank : WordChar;
    for (const char c : {'(', ')', ',', ';', ':', '&', '"'}) table[static_cast<unsigned char>(c)] = Punct;
    return table;
}();

// Word characters other than '-' (which may begin a comment).
constexpr std::array<bool, 256> wordBody = [] {
    std::array<bool, 256> table{};
    for (size_t c = 0; c < 256; ++c) table[c] = charClasses[c] == WordChar && c != '-';
    return table;
}();

// The characters of a plain name: letters, digits and '_'.
constexpr std::array<bool, 256> identChar = [] {
    std::array<bool, 256> table{};
    for (size_t c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

// A vector bound: a short row of digits.
bool isBound(std::string_view s) {
    return !s.empty() && s.size() <= 6 && IsNumeric(s);
}

// The range of a bit_vector, "A to B" or "A downto B", into first and last; false for anything else.
bool vectorRange(std::string_view from, std::string_view direction, std::string_view to, int &first, int &last) {
    if (!(equalsNoCase(direction, "downto") || equalsNoCase(direction, "to")) || !isBound(from) || !isBound(to))
        return false;
    first = StrToInt(from);
    last = StrToInt(to);
    return true;
}

// One item of a port clause in its usual layout, read as a whole.
struct PortItem {
    std::vector<std::string_view> names;
    std::string_view mode;
    bool vector = false;
    int first = 0, last = 0;
    int line = 0;
    bool closesClause = false;  // ended by the ')' of the clause, not by ';'
};

CharClass classOf(char c) {
    return charClasses[static_cast<unsigned char>(c)];
}

bool isPunct(char c) {
    return classOf(c) == Punct;
}

// The first CR or LF (or, with quote, '"') from p on, or end.
const char *findLineEnd(const char *p, const char *end, bool quote) {
    return findFirstOf(p, end, '\n', '\r', quote ? '"' : '\n');
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token next() {
        skipBlanks();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size()) return t;
        const char c = text_[pos_];
        if (c == '"') {
            const size_t start = ++pos_;
            const char *p = findLineEnd(text_.data() + pos_, text_.data() + text_.size(), true);
            pos_ = static_cast<size_t>(p - text_.data());
            t.kind = Kind::String;
            t.text = std::string_view(text_.data() + start, pos_ - start);
            if (pos_ < text_.size() && text_[pos_] == '"')
                ++pos_;
            else
                t.unclosed = true;
            return t;
        }
        if (isPunct(c)) {
            t.kind = Kind::Punct;
            const size_t n = (c == ':' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '=') ? 2 : 1;
            t.text = std::string_view(text_.data() + pos_, n);
            pos_ += n;
            return t;
        }
        const size_t start = pos_;
        while (pos_ < text_.size()) {
            const char d = text_[pos_];
            if (wordBody[static_cast<unsigned char>(d)]) {
                ++pos_;
                continue;
            }
            // A '-' belongs to the word unless a comment begins with it.
            if (d != '-' || (pos_ + 1 < text_.size() && text_[pos_ + 1] == '-')) break;
            ++pos_;
        }
        t.kind = Kind::Word;
        t.text = std::string_view(text_.data() + start, pos_ - start);
        return t;
    }

    Token peek() const {
        Lexer copy = *this;
        return copy.next();
    }

    // The bulk of a long value, read without tokens: a literal closed on its line, with the '&'
    // that follows it on the same line (and its blanks). False, having passed over blanks and
    // comments only, where the next token is something else: the caller takes it with next().
    bool literalAndAmpersand(std::string_view &contents, int &line) {
        skipBlanks();
        const size_t size = text_.size();
        if (pos_ >= size || text_[pos_] != '"') return false;
        const char *const base = text_.data();
        const char *close = findLineEnd(base + pos_ + 1, base + size, true);
        if (close == base + size || *close != '"') return false;  // unclosed: next() reports it
        contents = std::string_view(base + pos_ + 1, static_cast<size_t>(close - base - pos_ - 1));
        line = line_;
        pos_ = static_cast<size_t>(close - base) + 1;
        size_t at = pos_;
        while (at < size && (text_[at] == ' ' || text_[at] == '\t')) ++at;
        if (at < size && text_[at] == '&') pos_ = at + 1;
        return true;
    }
    // A port item in its usual layout, "NAME {, NAME} : MODE TYPE [(A to|downto B)]" and the ';'
    // or ')' that ends it, all on one line with only blanks and TABs between its parts, read
    // without tokens: the names, mode and range are what the tokens give. False, having passed
    // over blanks and comments only, for anything else: the caller reads it token by token.
    bool portItem(PortItem &item) {
        skipBlanks();
        const char *const base = text_.data(), *const end = base + text_.size();
        const char *p = base + pos_;
        auto blanks = [&] {
            while (p < end && (*p == ' ' || *p == '\t')) ++p;
        };
        // A plain name. Where the word goes on with other characters ("A.B", "in--"), what follows
        // it is neither a blank nor the mark the layout expects, so the item is not taken.
        auto name = [&](std::string_view &out) {
            const char *const b = p;
            while (p < end && identChar[static_cast<unsigned char>(*p)]) ++p;
            out = std::string_view(b, static_cast<size_t>(p - b));
            return p > b;
        };
        item.names.clear();
        for (;;) {
            if (!name(item.names.emplace_back())) return false;
            blanks();
            if (p == end || *p != ',') break;
            ++p;
            blanks();
        }
        if (p == end || *p != ':') return false;  // ":=" leaves no mode to read
        ++p;
        blanks();
        std::string_view type;
        if (!name(item.mode)) return false;
        blanks();
        if (!name(type)) return false;
        blanks();
        item.vector = false;
        item.first = item.last = 0;
        if (p < end && *p == '(') {
            ++p;
            std::string_view from, direction, to;
            blanks();
            if (!name(from)) return false;
            blanks();
            if (!name(direction)) return false;
            blanks();
            if (!name(to)) return false;
            blanks();
            if (p == end || *p != ')' || !vectorRange(from, direction, to, item.first, item.last)) return false;
            ++p;
            blanks();
            item.vector = true;
        }
        if (p == end || (*p != ';' && *p != ')')) return false;
        item.closesClause = *p == ')';
        item.line = line_;
        pos_ = static_cast<size_t>(p + 1 - base);
        return true;
    }
    size_t offset() const { return pos_; }
    std::string_view source() const { return text_; }
    int line() const { return line_; }

private:
    void skipBlanks() {
        const char *const base = text_.data();
        const size_t size = text_.size();
        while (pos_ < size) {
            const char c = base[pos_];
            if (classOf(c) != Blank) {
                if (c != '-' || pos_ + 1 >= size || base[pos_ + 1] != '-') return;
                // A comment runs to the end of its line.
                pos_ = static_cast<size_t>(findLineEnd(base + pos_, base + size, false) - base);
                continue;
            }
#ifdef __SSE2__
            // A longer run of blanks (indentation, line ends) sixteen bytes at a time.
            if (size - pos_ >= 16 && classOf(base[pos_ + 1]) == Blank) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + pos_));
                const __m128i space = _mm_set1_epi8(' ');
                const __m128i blank =
                    _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space), _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
                const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
                unsigned run = blanks == 0xFFFFu ? 16u : static_cast<unsigned>(__builtin_ctz(~blanks));
                const auto cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
                const auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
                if (run == 16 && (cr >> 15)) run = 15;  // its LF may begin the next block
                const unsigned prefix = (1u << run) - 1u;
                // A line ends at each LF and at each CR that no LF follows (CR LF ends one line).
                const unsigned lineEnds = (lf | (cr & ~(lf >> 1))) & prefix;
                for (unsigned m = lineEnds; m; m &= m - 1) ++line_;  // mostly none or one
                pos_ += run;
                continue;
            }
#endif
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == '\r') {
                ++line_;
                pos_ += (pos_ + 1 < size && base[pos_ + 1] == '\n') ? 2 : 1;
            } else {
                ++pos_;  // blanks, TABs, form feeds, a DOS end-of-file byte and other control bytes
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

bool isWord(const Token &t, std::string_view word) {
    return t.kind == Kind::Word && equalsNoCase(t.text, word);
}
bool isPunct(const Token &t, std::string_view p) {
    return t.kind == Kind::Punct && t.text == p;
}

class Reader {
public:
    Reader(std::string_view text, const std::string &fileName, std::vector<std::unique_ptr<TEntityParameter>> &out,
           bool byTokens)
        : lex_(text), file_(fileName), out_(out), byTokens_(byTokens) {}

    // Returns the number of entities found.
    int run() {
        int found = 0;
        for (Token t = lex_.next(); t.kind != Kind::End; t = lex_.next()) {
            if (isWord(t, "entity") && entityHeader(t)) {
                ++found;
                found += entityBody();
            }
        }
        return found;
    }

private:
    [[noreturn]] void fail(int line, const std::string &message) const { throw ESourceError(file_, line, message); }

    // "entity NAME is": the header starts a new entity. Anything else is not a header.
    bool entityHeader(const Token &keyword) {
        const Lexer saved = lex_;
        const Token name = lex_.next();
        const Token is = lex_.next();
        if (name.kind != Kind::Word || isWord(name, "is") || !isWord(is, "is")) {
            lex_ = saved;
            return false;
        }
        out_.push_back(std::make_unique<TEntityParameter>(std::string(name.text)));
        current_ = out_.back().get();
        current_->FLine = keyword.line;
        current_->FFileName = file_;
        return true;
    }

    // Statements up to "end"; returns the number of further entities begun inside (an entity
    // header always starts a new entity).
    int entityBody() {
        int more = 0;
        for (Token t = lex_.next(); t.kind != Kind::End; t = lex_.next()) {
            if (isWord(t, "end")) {
                current_->FEndLine = t.line;
                if (const Token name = lex_.peek(); name.kind == Kind::Word) current_->FEndName.assign(name.text);
                skipStatement();
                current_ = nullptr;
                return more;
            }
            if (isWord(t, "entity") && entityHeader(t))
                ++more;
            else if (isWord(t, "attribute"))
                attribute(t);
            else if (isWord(t, "constant"))
                constant(t);
            else if (isWord(t, "generic"))
                generic(t);
            else if (isWord(t, "port"))
                port();
            else if (isWord(t, "use"))
                skipStatement();
        }
        current_ = nullptr;
        return more;
    }

    void skipStatement() {
        for (Token t = lex_.next(); t.kind != Kind::End && !isPunct(t, ";"); t = lex_.next()) {
        }
    }

    // port ( NAME {, NAME} : MODE TYPE [ ( A to|downto B ) ] { ; ... } ) ;
    void port() {
        if (!isPunct(lex_.peek(), "(")) return skipStatement();
        lex_.next();
        std::vector<std::pair<std::string_view, int>> names;
        TPortDeclaration decl;
        int depth = 1, part = 0;  // part 0: names, 1: mode and type, 2: range
        std::vector<std::string_view> range;
        PortItem item;
        // One port of an item: its name and line, and the item's mode and range.
        auto declare = [&](std::string_view name, int line, std::string_view mode, bool vector, int first, int last) {
            TPortDeclaration &p = current_->FPorts.emplace_back();
            p.Name.assign(name);
            p.Mode.assign(mode);
            p.Vector = vector;
            p.First = first;
            p.Last = last;
            p.Line = line;
            p.BadRange = decl.BadRange;
        };
        auto finish = [&] {
            for (const auto &[name, line] : names) declare(name, line, decl.Mode, decl.Vector, decl.First, decl.Last);
            names.clear();
            decl.Mode.clear();
            decl.Vector = false;
            decl.First = decl.Last = 0;
            decl.BadRange.clear();
            range.clear();
            part = 0;
        };
        for (;;) {
            // Between items, the usual layout is read whole.
            if (!byTokens_ && depth == 1 && part == 0 && names.empty() && lex_.portItem(item)) {
                for (const std::string_view name : item.names)
                    declare(name, item.line, item.mode, item.vector, item.first, item.last);
                if (!item.closesClause) continue;
                if (isPunct(lex_.peek(), ";")) lex_.next();
                return;
            }
            const Token t = lex_.next();
            if (t.kind == Kind::End) return;
            if (isPunct(t, "(")) {
                if (++depth == 2 && part == 1) part = 2;
                continue;
            }
            if (isPunct(t, ")")) {
                if (--depth == 1 && part == 2) {
                    if (range.size() == 3 && vectorRange(range[0], range[1], range[2], decl.First, decl.Last)) {
                        decl.Vector = true;
                    } else {
                        for (const auto word : range) {
                            if (!decl.BadRange.empty()) decl.BadRange.push_back(' ');
                            decl.BadRange.append(word);
                        }
                        if (decl.BadRange.empty()) decl.BadRange = "()";
                    }
                }
                if (depth == 0) {
                    finish();
                    if (isPunct(lex_.peek(), ";")) lex_.next();
                    return;
                }
                continue;
            }
            if (depth == 1 && isPunct(t, ";")) {
                finish();
                continue;
            }
            if (depth == 1 && isPunct(t, ":")) {
                part = 1;
                continue;
            }
            if (t.kind != Kind::Word) continue;
            if (part == 0 && depth == 1)
                names.emplace_back(t.text, t.line);
            else if (part == 1 && decl.Mode.empty())
                decl.Mode.assign(t.text);
            else if (part == 2)
                range.push_back(t.text);
        }
    }

    // The raw source text from offset a to b, trimmed.
    std::string_view raw(size_t a, size_t b) const { return trimmed(lex_.source().substr(a, b - a)); }

    // Collects the value up to its ';' into the statement: one entry per literal, a run of other
    // words on one line as one entry, '&' dropped.
    void value(TValueStatement &statement, const char *kind) {
        size_t runStart = 0, runEnd = 0;
        int runLine = -1;
        bool tookOnLine = false;
        int lastLine = 0;
        // The entries are collected in lists the reader keeps from value to value, and handed to the
        // statement at once (also before an error: what was read stays): its lists are allocated
        // once, at their size, rather than grown entry by entry.
        entries_.clear();
        entryLines_.clear();
        auto take = [&](std::string_view entry, int line) {
            entries_.push_back(entry);
            entryLines_.push_back(line);
        };
        auto keep = [&] {
            statement.FParameter.appendViews(entries_);
            statement.FLines.insert(statement.FLines.end(), entryLines_.begin(), entryLines_.end());
        };
        auto flushRun = [&] {
            if (runLine < 0) return;
            take(raw(runStart, runEnd), runLine);
            runLine = -1;
        };
        for (;;) {
            if (runLine < 0) {
                std::string_view contents;
                int line = 0;
                if (lex_.literalAndAmpersand(contents, line)) {  // what the String and '&' tokens do
                    if (line != lastLine) tookOnLine = false;
                    lastLine = line;
                    const std::string_view entry = trimmed(contents);
                    if (!entry.empty()) {
                        take(entry, line);
                        tookOnLine = true;
                    }
                    continue;
                }
            }
            const Token t = lex_.next();
            if (t.kind == Kind::End) {
                flushRun();
                keep();
                fail(lex_.line(), std::string("file ends inside ") + kind + " " + statement.FName + " begun at line " +
                                      std::to_string(statement.FLine) + " (" + EListError(0).what() + ")");
            }
            if (t.line != lastLine) tookOnLine = false;
            lastLine = t.line;
            if (isPunct(t, ";")) {
                flushRun();
                // A value whose last line holds nothing but the ';' ends with an empty entry.
                if (!tookOnLine) take({}, t.line);
                keep();
                return;
            }
            if (t.kind == Kind::String) {
                flushRun();
                if (t.unclosed) {
                    keep();
                    fail(t.line,
                         std::string("string literal not closed on its line in ") + kind + " " + statement.FName);
                }
                const std::string_view entry = trimmed(t.text);
                if (!entry.empty()) {
                    take(entry, t.line);
                    tookOnLine = true;
                }
                continue;
            }
            if (isPunct(t, "&")) {
                flushRun();
                continue;
            }
            if (runLine >= 0 && runLine != t.line) flushRun();
            if (runLine < 0) {
                runLine = t.line;
                runStart = lex_.offset() - t.text.size();
            }
            runEnd = lex_.offset();
            tookOnLine = true;
        }
    }

    // Header words up to the first of the given punctuation or word at parenthesis depth 0.
    // Returns the token that stopped the scan.
    Token scanTo(std::initializer_list<std::string_view> stops, bool stopAtIs, int line, const char *kind,
                 const std::string &name) {
        for (;;) {
            const Token t = lex_.next();
            if (t.kind == Kind::End)
                fail(lex_.line(), std::string("file ends inside ") + kind + " " + name + " begun at line " +
                                      std::to_string(line) + " (" + EListError(0).what() + ")");
            if (t.kind == Kind::String && t.unclosed)
                fail(t.line, std::string("string literal not closed on its line in ") + kind + " " + name);
            if (stopAtIs && isWord(t, "is")) return t;
            if (t.kind == Kind::Punct)
                for (const auto stop : stops)
                    if (t.text == stop) return t;
        }
    }

    // attribute NAME of TARGET : CLASS is VALUE ;
    void attribute(const Token &keyword) {
        const Token name = lex_.next();
        if (name.kind != Kind::Word) fail(keyword.line, "attribute without a name");
        const Token stop = scanTo({";"}, true, keyword.line, "attribute", std::string(name.text));
        if (!isWord(stop, "is"))
            fail(keyword.line, "attribute " + std::string(name.text) + ": IS missing before its value");
        auto *attr = static_cast<TAttribute *>(current_->Add(std::make_unique<TAttribute>(std::string(name.text))));
        attr->FLine = keyword.line;
        value(*attr, "attribute");
    }

    // constant NAME : TYPE := VALUE ;   (the name is taken as written up to the ':', so that a
    // vendor's name with a hyphen stays whole)
    void constant(const Token &keyword) {
        const size_t nameStart = lex_.offset();
        const Token colon = scanTo({":", ";", ":="}, false, keyword.line, "constant", "");
        const std::string name(raw(nameStart, lex_.offset() - colon.text.size()));
        if (!isPunct(colon, ":")) {
            if (!isPunct(colon, ";")) skipStatement();
            return;
        }
        const size_t typeStart = lex_.offset();
        const Token assign = scanTo({":=", ";"}, false, keyword.line, "constant", name);
        if (!isPunct(assign, ":=")) return;
        const std::string_view typeText = lex_.source().substr(typeStart, lex_.offset() - 2 - typeStart);
        auto *c = static_cast<TConstant *>(current_->Add(std::make_unique<TConstant>(name, typeText)));
        c->FLine = keyword.line;
        value(*c, "constant");
    }

    // generic ( NAME : TYPE [:= VALUE] { ; NAME : TYPE [:= VALUE] } ) ;
    void generic(const Token &keyword) {
        if (!isPunct(lex_.peek(), "(")) return;
        lex_.next();
        for (;;) {
            const size_t nameStart = lex_.offset();
            const Token colon = scanTo({":", ")", ";"}, false, keyword.line, "generic", "");
            if (!isPunct(colon, ":")) {
                if (isPunct(colon, ")")) skipStatement();
                return;
            }
            const std::string name(raw(nameStart, lex_.offset() - 1));
            const size_t typeStart = lex_.offset();
            Token stop = scanTo({":=", ";", ")"}, false, keyword.line, "generic", name);
            const std::string_view typeText =
                lex_.source().substr(typeStart, lex_.offset() - stop.text.size() - typeStart);
            auto *g =
                static_cast<TGenericParameter *>(current_->Add(std::make_unique<TGenericParameter>(name, typeText)));
            g->FLine = keyword.line;
            std::string text;
            int depth = 0;
            if (isPunct(stop, ":=")) {
                for (;;) {
                    stop = lex_.next();
                    if (stop.kind == Kind::End)
                        fail(lex_.line(), "file ends inside generic " + name + " begun at line " +
                                              std::to_string(keyword.line) + " (" + EListError(0).what() + ")");
                    if (stop.kind == Kind::String) {
                        if (stop.unclosed) fail(stop.line, "string literal not closed on its line in generic " + name);
                        text += stop.text;
                        continue;
                    }
                    if (isPunct(stop, "(")) ++depth;
                    if (isPunct(stop, ")") && depth-- == 0) break;
                    if (isPunct(stop, ";") && depth == 0) break;
                    if (!isPunct(stop, "&")) text += stop.text;
                }
            }
            g->FParameter.appendCopy(trimmed(text));
            g->FLines.push_back(keyword.line);
            if (isPunct(stop, ")")) {
                if (isPunct(lex_.peek(), ";")) lex_.next();
                return;
            }
        }
    }

    Lexer lex_;
    const std::string &file_;
    std::vector<std::unique_ptr<TEntityParameter>> &out_;
    const bool byTokens_;  // every statement token by token, for comparing with the whole-item readings
    std::vector<std::string_view> entries_;  // the entries of the value being read, and their lines
    std::vector<int> entryLines_;
    TEntityParameter *current_ = nullptr;
};

}  // namespace

void TBSDLFile::readEntities(std::string_view text, const std::string &fileName, bool byTokens) {
    Reader reader(text, fileName, FEntities, byTokens);
    if (reader.run() == 0) throw ESourceError(fileName, 0, "no entity found");
}

// The text is kept before it is read: the entities read before an error stay, and point into it.
void TBSDLFile::loadOwnedText(std::string text, const std::string &fileName, bool byTokens) {
    FTexts.push_front(std::move(text));
    const size_t before = FEntities.size();
    try {
        readEntities(FTexts.front(), fileName, byTokens);
    } catch (...) {
        if (FEntities.size() == before) FTexts.pop_front();
        throw;
    }
}

}  // namespace vantrel
