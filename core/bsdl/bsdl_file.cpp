// SPDX-License-Identifier: GPL-3.0-or-later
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

TValueLines &TValueLines::operator=(const std::vector<std::string> &lines) {
    clear();
    FViews.reserve(lines.size());
    for (const auto &line : lines) appendCopy(line);
    return *this;
}

void TValueLines::appendCopy(std::string_view text) {
    FOwned.emplace_front(text);
    appendView(FOwned.front());
}

void TValueLines::clear() {
    FViews.clear();
    FOwned.clear();
    FStringsMade = false;
}

const std::vector<std::string> &TValueLines::Strings() const {
    if (!FStringsMade) {
        FStrings.assign(FViews.begin(), FViews.end());
        FStringsMade = true;
    }
    return FStrings;
}

bool operator==(const TValueLines &a, const std::vector<std::string> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

std::string joinedValue(const TBSDLParameter &statement) {
    std::string text;
    if (const auto *values = statement.ValueViews()) {
        size_t total = 0;
        for (const auto line : *values) total += line.size();
        text.reserve(total);
        for (const auto line : *values) text += line;
    }
    return text;
}

std::string TValueElements::Text() const {
    return joinedValue(FStatement);
}

// The value is scanned line by line as one text: a position is (line index, offset). An element
// that begins and ends in one line is a view of it; one that runs over several is joined.
TValueElements::TValueElements(const TBSDLParameter &statement) : FStatement(statement) {
    const TValueLines *values = statement.ValueViews();
    if (!values) return;
    const auto *lines = statement.ValueLines();
    const size_t n = values->size();
    auto lineOf = [&](size_t i) { return lines && i < lines->size() ? (*lines)[i] : statement.FLine; };
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    // The element from (bi, bo) up to (ei, eo), exclusive, trimmed across line boundaries.
    auto flush = [&](size_t bi, size_t bo, size_t ei, size_t eo) {
        for (;;) {  // skip leading blanks, and lines they use up
            const std::string_view line = (*values)[bi];
            const size_t stop = bi == ei ? eo : line.size();
            while (bo < stop && isBlank(line[bo])) ++bo;
            if (bo < stop || bi == ei) break;
            ++bi;
            bo = 0;
        }
        for (;;) {  // drop trailing blanks, and lines they empty
            const std::string_view line = (*values)[ei];
            const size_t from = bi == ei ? bo : 0;
            while (eo > from && isBlank(line[eo - 1])) --eo;
            if (eo > from || bi == ei) break;
            --ei;
            eo = (*values)[ei].size();
        }
        if (bi == ei) {
            if (bo < eo) FItems.push_back({(*values)[bi].substr(bo, eo - bo), lineOf(bi)});
            return;
        }
        std::string joined((*values)[bi].substr(bo));
        for (size_t i = bi + 1; i < ei; ++i) joined += (*values)[i];
        joined += (*values)[ei].substr(0, eo);
        FJoined.push_front(std::move(joined));
        FItems.push_back({FJoined.front(), lineOf(bi)});
    };
    int depth = 0;
    size_t si = 0, so = 0;  // where the current element begins
    for (size_t i = 0; i < n; ++i) {
        const std::string_view text = (*values)[i];
        const char *const begin = text.data(), *const end = begin + text.size();
        for (const char *p = begin; (p = findFirstOf(p, end, '(', ')', ',')) != end; ++p) {
            const char c = *p;
            const auto k = static_cast<size_t>(p - begin);
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (depth > 0) --depth;
            } else if (depth == 0) {
                flush(si, so, i, k);
                si = i;
                so = k + 1;
            }
        }
    }
    if (n) flush(si, so, n - 1, (*values)[n - 1].size());
}

TEntityParameter *TBSDLFile::GetDeviceByIndex(int index) const {
    if (index < 0) throw EListError(index);
    if (index >= GetDeviceCount()) return nullptr;
    return FEntities[static_cast<size_t>(index)].get();
}

void TBSDLFile::LoadFromFile(const std::string &fileName) {
    // A folder, a FIFO or a device is as unreadable as a missing file.
    loadOwnedText(readTextFile(fileName), fileName);
}

void TBSDLFile::LoadFromStream(std::istream &stream, const std::string &fileName) {
    loadOwnedText({std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()}, fileName);
}

void TBSDLFile::LoadFromText(std::string_view text, const std::string &fileName, bool byTokens) {
    loadOwnedText(std::string(text), fileName, byTokens);
}

void TBSDLFile::LoadFromBorrowedText(std::string_view text, const std::string &fileName) {
    readEntities(text, fileName);
}

}  // namespace vantrel
