// SPDX-License-Identifier: GPL-3.0-or-later
// The settings the window and the command-line tool share: names, line formats, reading the file.
#include "probe/stored_settings.h"

#include <charconv>
#include <system_error>

#include "probe/probe_list.h"
#include "text/utils.h"
#include "text/xml_attributes.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// The window reads no larger settings file either.
constexpr std::uintmax_t maxSettingsBytes = std::uintmax_t{1} << 20;

#ifdef _WIN32
constexpr char listSeparator = ';';
#else
constexpr char listSeparator = ':';
#endif

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) parts.push_back(std::move(part));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Everything but letters, digits and "-._~" as %XX, so that no id or path breaks a line or hides
// a '/' or '='.
std::string percentEncoded(const std::string &text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecoded(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) return std::nullopt;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

struct ChoiceLine {
    std::string id;  // encoded
    int position = -1;
    std::string file;  // encoded
};

// "<id>/<position>=<file>"; false for a line that is not one.
bool parseChoice(const std::string &line, ChoiceLine &choice) {
    const size_t slash = line.find('/'), equals = line.find('=');
    if (slash == std::string::npos || equals == std::string::npos || equals < slash) return false;
    int position = -1;
    const char *first = line.data() + slash + 1, *last = line.data() + equals;
    const auto [end, ec] = std::from_chars(first, last, position);
    if (ec != std::errc() || end != last || position < 0) return false;
    choice = {line.substr(0, slash), position, line.substr(equals + 1)};
    return true;
}

}  // namespace

fs::path defaultSettingsFile() {
    const std::string folder = GetConfigDir("vantrel");
    return folder.empty() ? fs::path() : fs::path(folder) / settingsFileName;
}

std::vector<fs::path> bsdlFoldersOf(const std::optional<std::string> &lines, const std::string &older) {
    std::vector<fs::path> folders;
    for (const std::string &folder : lines ? split(*lines, '\n') : split(older, listSeparator))
        folders.emplace_back(folder);
    return folders;
}

std::string storedProbeId(const FoundProbe &probe) {
    const std::string channel(1, static_cast<char>('A' + probe.channel));
    if (!probe.serial.empty()) return "serial:" + probe.serial + "/" + channel;
    return "layout:" + probe.name + "/" + channel;
}

std::map<int, fs::path> fileChoicesOf(const std::string &lines, const std::string &probeId) {
    const std::string id = percentEncoded(probeId);
    std::map<int, fs::path> choices;
    for (const std::string &line : split(lines, '\n')) {
        ChoiceLine choice;
        if (!parseChoice(line, choice) || choice.id != id) continue;
        if (const auto file = percentDecoded(choice.file); file && !file->empty())
            choices[choice.position] = fs::path(*file);
    }
    return choices;
}

std::string withFileChoice(const std::string &lines, const std::string &probeId, int position, const fs::path &file) {
    const std::string id = percentEncoded(probeId);
    std::string kept;
    for (const std::string &line : split(lines, '\n')) {
        ChoiceLine choice;
        if (parseChoice(line, choice) && choice.id == id && choice.position == position) continue;
        kept += line + '\n';
    }
    if (!file.empty()) kept += id + "/" + std::to_string(position) + "=" + percentEncoded(file.string()) + '\n';
    if (!kept.empty()) kept.pop_back();
    return kept;
}

fs::path startupSequenceOf(const std::string &lines, const std::string &probeId) {
    const std::string id = percentEncoded(probeId) + "=";
    for (const std::string &line : split(lines, '\n')) {
        if (!line.starts_with(id)) continue;
        if (const auto file = percentDecoded(line.substr(id.size())); file && !file->empty()) return fs::path(*file);
    }
    return {};
}

std::string withStartupSequence(const std::string &lines, const std::string &probeId, const fs::path &file) {
    const std::string id = percentEncoded(probeId) + "=";
    std::string kept;
    for (const std::string &line : split(lines, '\n'))
        if (!line.starts_with(id)) kept += line + '\n';
    if (!file.empty()) kept += id + percentEncoded(file.string()) + '\n';
    if (!kept.empty()) kept.pop_back();
    return kept;
}

StoredSettings readStoredSettings(const fs::path &file) {
    StoredSettings settings;
    std::error_code ec;
    if (file.empty() || (!fs::exists(file, ec) && !fs::is_symlink(file, ec))) return settings;
    const auto values = readXmlElementAttributes(file, settingsElementPath, maxSettingsBytes);
    const auto lines = values.find(bsdlFolderLinesSetting);
    const auto older = values.find(bsdlFoldersSetting);
    settings.bsdlFolders = bsdlFoldersOf(lines == values.end() ? std::nullopt : std::optional(lines->second),
                                         older == values.end() ? std::string() : older->second);
    if (const auto choices = values.find(bsdlFileChoicesSetting); choices != values.end())
        settings.fileChoices = choices->second;
    if (const auto startups = values.find(startupSequencesSetting); startups != values.end())
        settings.startupSequences = startups->second;
    return settings;
}

}  // namespace vantrel
