// The line-oriented BSDL reader: picks entity headers, attributes, constants and generics out of
// the text without parsing BSDL as a language. Markers that are missing count as position 0.
#include "bsdl/bsdl_file.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

// The text split at CR LF, lone CR and lone LF, walked as a queue of remaining lines.
class LineQueue {
public:
    explicit LineQueue(std::string_view text) : text_(text) { advance(); }
    bool empty() const { return atEnd_; }
    std::string_view front() const { return line_; }
    void pop() { advance(); }

private:
    void advance() {
        if (pos_ >= text_.size()) {
            atEnd_ = true;
            return;
        }
        const size_t start = pos_;
        size_t i = start;
        while (i < text_.size() && text_[i] != '\r' && text_[i] != '\n') ++i;
        line_ = text_.substr(start, i - start);
        if (i < text_.size()) {
            i += (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ? 2 : 1;
        }
        pos_ = i;
    }

    std::string_view text_;
    std::string_view line_;
    size_t pos_ = 0;
    bool atEnd_ = false;
};

// The first literal of a line that begins with a quote: up to the next quote, empty if unclosed.
std::string_view quotedTake(std::string_view t) {
    const std::string_view afterQuote = t.substr(1);
    const auto close = afterQuote.find('"');
    return close == std::string_view::npos ? std::string_view{} : afterQuote.substr(0, close);
}

// Collects the value lines of an attribute or constant; leaves the queue at the line holding
// the ';'. Running out of lines is the list's index error with index 0.
void collectValue(LineQueue &lines, std::string_view firstLine, std::vector<std::string> &values) {
    std::string_view line = firstLine;
    while (line.find(';') == std::string_view::npos) {
        const std::string_view t = trimmed(line);
        if (!t.starts_with("--")) {
            const std::string_view take = trimmed(t.starts_with('"') ? quotedTake(t) : t);
            if (!take.empty()) values.emplace_back(take);
        }
        lines.pop();
        if (lines.empty()) throw EListError(0);
        line = trimmed(lines.front());
    }
    std::string_view take = trimmed(textBefore(line, ';'));
    if (take.starts_with('"')) take = quotedTake(take);
    values.emplace_back(trimmed(take));
}

// "name : type := value": the name before the first ':', the type up to the first ":=" after it.
std::string_view declaredName(std::string_view rest) {
    return trimmed(textBefore(rest, ':'));
}
std::string_view declaredType(std::string_view rest) {
    return textBefore(pascalCopy(rest, pascalPos(':', rest) + 1), ":=");
}

}  // namespace

void TBSDLFile::LoadFromText(std::string_view text) {
    LineQueue lines(text);
    TEntityParameter *current = nullptr;
    while (!lines.empty()) {
        const std::string_view t = trimmed(lines.front());
        if (startsWithNoCase(t, "entity")) {
            const std::string_view rest = pascalCopy(t, 7);
            const std::string_view name = trimmed(pascalCopy(rest, 1, posNoCase("IS", rest) - 1));
            FEntities.push_back(std::make_unique<TEntityParameter>(std::string(name)));
            current = FEntities.back().get();
        } else if (startsWithNoCase(t, "end")) {
            current = nullptr;
        } else if (current && startsWithNoCase(t, "attribute")) {
            std::string_view rest = pascalCopy(t, 10);
            const int of = posNoCase(" OF", rest);
            auto *attr = static_cast<TAttribute *>(
                current->Add(std::make_unique<TAttribute>(std::string(trimmed(pascalCopy(rest, 1, of - 1))))));
            rest = pascalCopy(rest, of + 4);
            rest = pascalCopy(rest, posNoCase(" IS", rest) + 4);
            collectValue(lines, rest, attr->FParameter);
        } else if (current && startsWithNoCase(t, "constant")) {
            std::string_view rest = pascalCopy(t, 9);
            auto *constant = static_cast<TConstant *>(
                current->Add(std::make_unique<TConstant>(std::string(declaredName(rest)), declaredType(rest))));
            rest = pascalCopy(rest, pascalPos(":=", rest) + 3);
            collectValue(lines, rest, constant->FParameter);
        } else if (current && startsWithNoCase(t, "generic")) {
            std::string_view rest = textAfter(t, '(');
            auto *generic = static_cast<TGenericParameter *>(
                current->Add(std::make_unique<TGenericParameter>(std::string(declaredName(rest)), declaredType(rest))));
            rest = textAfter(rest, ":=");
            std::string value;
            for (const char c : textBefore(rest, ')'))
                if (c != '"') value += c;
            generic->FParameter.emplace_back(trimmed(value));
        }
        lines.pop();
    }
}

}  // namespace vantrel
