// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the board file.
#include "board/board_file.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "text/errors.h"
#include "text/text_file.h"

namespace vantrel {

using nlohmann::ordered_json;

namespace {

constexpr std::uintmax_t maxBoardFileBytes = std::uintmax_t{16} * 1024 * 1024;

std::string upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The checks of one file's fields, each failure naming the field's place.
class Fields {
public:
    explicit Fields(std::string file) : file_(std::move(file)) {}
    [[noreturn]] void fail(const std::string &where, const std::string &what) const {
        throw ESourceError(file_, 0, where + ": " + what);
    }
    std::string text(const ordered_json &object, const char *key, const std::string &where) const {
        const auto &value = object.at(key);
        if (!value.is_string() || value.get<std::string>().empty())
            fail(where, std::string("\"") + key + "\" must be a text that is not empty");
        return value.get<std::string>();
    }
    std::vector<std::string> texts(const ordered_json &object, const char *key) const {
        std::vector<std::string> list;
        if (!object.contains(key)) return list;
        const auto &value = object.at(key);
        if (!value.is_array()) fail(key, "must be a list of net names");
        for (const auto &item : value) {
            if (!item.is_string() || item.get<std::string>().empty())
                fail(key, "must be a list of net names, found " + item.dump());
            list.push_back(item.get<std::string>());
        }
        return list;
    }

private:
    std::string file_;
};

bool validIdcodePattern(const std::string &pattern) {
    std::string digits = pattern;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    return digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) || c == 'x' || c == 'X';
           });
}

BoardPart readPart(const Fields &fields, const ordered_json &entry, std::size_t index) {
    std::string where = "part " + std::to_string(index + 1);
    if (!entry.is_object()) fields.fail(where, "must be an object with at least \"ref\"");
    if (!entry.contains("ref")) fields.fail(where, "\"ref\" (the reference designator, such as U1) is missing");
    BoardPart part;
    part.ref = fields.text(entry, "ref", where);
    where += " (" + part.ref + ")";
    if (entry.contains("position")) {
        const auto &position = entry.at("position");
        if (!position.is_number_integer() || position.get<long long>() < 0 || position.get<long long>() > 100000)
            fields.fail(where, "\"position\" must be a whole number of 0 or more (the chain position, 0 nearest TDO)");
        part.position = position.get<int>();
    }
    if (entry.contains("idcode")) {
        part.idcode = fields.text(entry, "idcode", where);
        if (!validIdcodePattern(part.idcode))
            fields.fail(where, "\"idcode\" \"" + part.idcode +
                                   "\" must be 8 hexadecimal digits, X for any digit (0x4BA00477, 0xX4BA00477)");
    }
    if (part.position < 0 && part.idcode.empty())
        fields.fail(where, "needs a \"position\" in the chain or an \"idcode\" to find it by");
    if (entry.contains("bsdl")) part.bsdl = fields.text(entry, "bsdl", where);
    if (entry.contains("package")) part.package = fields.text(entry, "package", where);
    return part;
}

BoardHold readHold(const Fields &fields, const ordered_json &entry, std::size_t index) {
    const std::string where = "hold " + std::to_string(index + 1);
    if (!entry.is_object() || !entry.contains("pin") || !entry.contains("level"))
        fields.fail(where, "must be an object like {\"pin\": \"U1.23\", \"level\": 0}");
    const std::string pin = fields.text(entry, "pin", where);
    const size_t dot = pin.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == pin.size())
        fields.fail(where, "\"pin\" \"" + pin + "\" must be REF.PIN, such as U1.23 or U3.B4");
    const auto &level = entry.at("level");
    if (!level.is_number_integer() || (level.get<long long>() != 0 && level.get<long long>() != 1))
        fields.fail(where, "\"level\" must be 0 or 1");
    return {pin.substr(0, dot), pin.substr(dot + 1), level.get<int>() == 1};
}

}  // namespace

const BoardPart *BoardFile::part(const std::string &ref) const {
    for (const BoardPart &p : parts)
        if (p.ref == ref) return &p;
    return nullptr;
}

std::filesystem::path BoardFile::resolved(const std::filesystem::path &name) const {
    if (name.empty() || name.is_absolute()) return name;
    return file.parent_path() / name;
}

BoardFile parseBoardFile(const std::string &text, const std::filesystem::path &file) {
    ordered_json doc;
    try {
        doc = ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error &e) {
        const std::size_t at = std::min<std::size_t>(e.byte, text.size());
        const auto line =
            1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at ? at - 1 : 0), '\n');
        throw ESourceError(file.string(), static_cast<int>(line), "not a board file (no valid JSON)");
    }
    const Fields fields(file.string());
    if (!doc.is_object()) fields.fail("top level", "a board file is a JSON object with \"parts\"");
    if (!doc.contains("parts") || !doc["parts"].is_array() || doc["parts"].empty())
        fields.fail("top level", "\"parts\" must be a list of the boundary-scan parts");

    BoardFile board;
    board.file = file;
    for (std::size_t i = 0; i < doc["parts"].size(); ++i) {
        BoardPart part = readPart(fields, doc["parts"][i], i);
        for (const BoardPart &other : board.parts) {
            if (upper(other.ref) == upper(part.ref))
                fields.fail("part " + std::to_string(i + 1), "\"" + part.ref + "\" is named twice");
            if (part.position >= 0 && other.position == part.position)
                fields.fail(
                    "part " + std::to_string(i + 1) + " (" + part.ref + ")",
                    "chain position " + std::to_string(part.position) + " is taken by " + other.ref + " already");
        }
        board.parts.push_back(std::move(part));
    }
    if (doc.contains("netlist")) board.netlist = fields.text(doc, "netlist", "top level");
    if (doc.contains("startup")) board.startup = fields.text(doc, "startup", "top level");
    board.powerNets = fields.texts(doc, "power_nets");
    board.noDrive = fields.texts(doc, "no_drive");
    if (doc.contains("hold")) {
        if (!doc["hold"].is_array()) fields.fail("hold", "must be a list like [{\"pin\": \"U1.23\", \"level\": 0}]");
        for (std::size_t i = 0; i < doc["hold"].size(); ++i) {
            BoardHold hold = readHold(fields, doc["hold"][i], i);
            if (!board.part(hold.ref))
                fields.fail("hold " + std::to_string(i + 1), "part " + hold.ref + " is not among the \"parts\"");
            board.holds.push_back(std::move(hold));
        }
    }
    for (const auto &[key, value] : doc.items()) {
        static const std::vector<std::string> known{"board",      "netlist",  "startup", "parts",
                                                    "power_nets", "no_drive", "hold"};
        if (std::find(known.begin(), known.end(), key) == known.end())
            fields.fail("top level", "unknown field \"" + key +
                                         "\" (known: board, netlist, startup, parts, power_nets, no_drive, hold)");
    }
    return board;
}

BoardFile readBoardFile(const std::filesystem::path &file) {
    return parseBoardFile(readTextFile(file, maxBoardFileBytes), file);
}

std::string boardFileText(const BoardFile &board) {
    ordered_json doc;
    if (!board.netlist.empty()) doc["netlist"] = board.netlist.generic_string();
    if (!board.startup.empty()) doc["startup"] = board.startup.generic_string();
    ordered_json parts = ordered_json::array();
    for (const BoardPart &part : board.parts) {
        ordered_json entry{{"ref", part.ref}};
        if (part.position >= 0) entry["position"] = part.position;
        if (!part.idcode.empty()) entry["idcode"] = part.idcode;
        if (!part.bsdl.empty()) entry["bsdl"] = part.bsdl.generic_string();
        if (!part.package.empty()) entry["package"] = part.package;
        parts.push_back(std::move(entry));
    }
    doc["parts"] = std::move(parts);
    doc["power_nets"] = board.powerNets;
    doc["no_drive"] = board.noDrive;
    ordered_json holds = ordered_json::array();
    for (const BoardHold &hold : board.holds)
        holds.push_back({{"pin", hold.ref + "." + hold.pin}, {"level", hold.high ? 1 : 0}});
    doc["hold"] = std::move(holds);
    return doc.dump(2) + "\n";
}

bool idcodeMatches(const std::string &pattern, std::uint32_t idcode) {
    if (pattern.empty()) return true;
    std::string digits = pattern;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    if (digits.size() != 8) return false;
    for (int i = 0; i < 8; ++i) {
        const char c = digits[static_cast<size_t>(i)];
        if (c == 'x' || c == 'X') continue;
        const unsigned nibble = (idcode >> (4 * (7 - i))) & 0xF;
        const unsigned want =
            static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
        if (nibble != want) return false;
    }
    return true;
}

bool isPowerNetName(const std::string &net) {
    std::string name = upper(net.substr(net.rfind('/') == std::string::npos ? 0 : net.rfind('/') + 1));
    if (name.empty()) return false;
    auto startsWith = [&](std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
    auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (startsWith("GND") || endsWith("GND") || startsWith("VSS") || startsWith("VCC") || startsWith("VDD") ||
        startsWith("VEE") || startsWith("VBAT"))
        return true;
    // A voltage: +3V3, 3.3V, -12V, +5V_USB, 1V8.
    size_t i = (name[0] == '+' || name[0] == '-') ? 1 : 0;
    const size_t digitsFrom = i;
    while (i < name.size() && (std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == '.')) ++i;
    if (i == digitsFrom || i >= name.size() || name[i] != 'V') return false;
    ++i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    return i == name.size() || name[i] == '_' || name[i] == '-';
}

}  // namespace vantrel
