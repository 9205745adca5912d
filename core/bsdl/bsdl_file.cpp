// The object model of a read BSDL file: ownership, order and lookups.
#include "bsdl/bsdl_file.h"

#include <array>
#include <iterator>
#include <sstream>

#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace vantrel {

TBSDLParameter *TBSDLParameter::Get(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return FItems[static_cast<size_t>(index)].get();
}

TBSDLParameter *TBSDLParameter::Add(std::unique_ptr<TBSDLParameter> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TConstant::TConstant(std::string name, std::string_view typeText)
    : TValueStatement(std::move(name)), FType(trimmed(typeText)) {}

TBSDLParameter *TEntityParameter::GetParameter(std::string_view name) const {
    for (const auto &item : FItems)
        if (equalsNoCase(item->FName, name)) return item.get();
    return nullptr;
}

const TPortDeclaration *TEntityParameter::GetPort(std::string_view name) const {
    for (const auto &port : FPorts)
        if (equalsNoCase(port.Name, name)) return &port;
    return nullptr;
}

std::string joinedValue(const TBSDLParameter &statement) {
    std::string text;
    if (const auto *values = statement.Values())
        for (const auto &line : *values) text += line;
    return text;
}

TValueElements::TValueElements(const TBSDLParameter &statement) {
    const auto *values = statement.Values();
    const auto *lines = statement.ValueLines();
    if (!values) return;
    size_t total = 0;
    for (const auto &v : *values) total += v.size();
    FText.reserve(total);
    for (size_t i = 0; i < values->size(); ++i) {
        const int line = lines && i < lines->size() ? (*lines)[i] : statement.FLine;
        if (FLineAt.size() < 2 || FLineAt.back() != line) {
            FLineAt.push_back(static_cast<int>(FText.size()));
            FLineAt.push_back(line);
        }
        FText += (*values)[i];
    }
    size_t run = 0;  // index into FLineAt (pairs) of the run holding the current character
    auto lineOf = [&](size_t offset) {
        while (run + 2 < FLineAt.size() && static_cast<size_t>(FLineAt[run + 2]) <= offset) run += 2;
        return FLineAt.empty() ? statement.FLine : FLineAt[run + 1];
    };
    const std::string_view text(FText);
    int depth = 0;
    size_t start = 0;
    auto flush = [&](size_t end) {
        size_t b = start, e = end;
        while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
        while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
        if (b < e) FItems.push_back({text.substr(b, e - b), lineOf(b)});
    };
    // Most characters are none of '(', ')' and ','; one table look-up passes them by.
    static constexpr auto special = [] {
        std::array<bool, 256> table{};
        table['('] = table[')'] = table[','] = true;
        return table;
    }();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!special[static_cast<unsigned char>(c)]) continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0) --depth;
        } else if (c == ',' && depth == 0) {
            flush(i);
            start = i + 1;
        }
    }
    flush(text.size());
}

TEntityParameter *TBSDLFile::GetDeviceByIndex(int index) const {
    if (index < 0) throw EListError(index);
    if (index >= GetDeviceCount()) return nullptr;
    return FEntities[static_cast<size_t>(index)].get();
}

void TBSDLFile::LoadFromFile(const std::string &fileName) {
    // A folder, a FIFO or a device is as unreadable as a missing file.
    const std::string text = readTextFile(fileName);
    LoadFromText(text, fileName);
}

void TBSDLFile::LoadFromStream(std::istream &stream, const std::string &fileName) {
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    LoadFromText(text, fileName);
}

}  // namespace vantrel
