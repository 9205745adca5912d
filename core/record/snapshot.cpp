// SPDX-License-Identifier: GPL-3.0-or-later
// Taking, writing, reading and comparing snapshots.
#include "record/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <vector>

#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "text/errors.h"
#include "text/safe_file_write.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

using nlohmann::ordered_json;
constexpr const char *kFormat = "vantrel-snapshot";

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string chipLabel(int index, const std::string &name) {
    return "chip " + std::to_string(index) + (name.empty() ? "" : " (" + name + ")");
}

// Reading one field with a message that names the file and the place.
class Reader {
public:
    explicit Reader(std::string source) : FSource(std::move(source)) {}

    [[noreturn]] void fail(const std::string &where, const std::string &what) const {
        throw ESnapshotError(FSource + ": " + where + ": " + what);
    }
    const ordered_json &field(const ordered_json &object, const char *key, const std::string &where) const {
        if (!object.is_object()) fail(where, "expected an object");
        const auto it = object.find(key);
        if (it == object.end()) fail(where, std::string("\"") + key + "\" is missing");
        return *it;
    }
    std::string text(const ordered_json &object, const char *key, const std::string &where) const {
        const auto &value = field(object, key, where);
        if (!value.is_string()) fail(where, std::string("\"") + key + "\" must be a text");
        return value.get<std::string>();
    }

private:
    std::string FSource;
};

TLevel parseLevel(const std::string &text, bool &ok) {
    ok = true;
    if (text == "0") return TLevel::Low;
    if (text == "1") return TLevel::High;
    if (text == "z" || text == "Z") return TLevel::Z;
    if (text == "x" || text == "X") return TLevel::Unknown;
    ok = false;
    return TLevel::Unknown;
}

std::uint32_t parseIdcode(const std::string &text, bool &ok) {
    ok = false;
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    ok = true;
    return value;
}

}  // namespace

TSnapshot takeSnapshot(const std::vector<const TJTAGDevice *> &devices, const std::vector<std::uint32_t> &idcodes) {
    TRecording recording(1);
    recording.Start(devices);
    recording.Capture();
    TSnapshot snapshot;
    for (std::size_t d = 0; d < devices.size(); ++d) {
        TSnapshotChip chip;
        chip.idcode = d < idcodes.size() ? idcodes[d] : 0;
        if (const TJTAGDevice *device = devices[d]) {
            chip.name = device->FName;
            chip.instruction = device->FInstruction;
            if (device->FPins) {
                // A chip shown in no package yet has its pins named by its default one.
                chip.package =
                    device->FPins->FPinout.empty() ? trimmedCopy(device->FDefaultPinout) : device->FPins->FPinout;
                for (int p = 0; p < device->FPins->Count(); ++p) {
                    const TJTAGPin &pin = *device->FPins->Get(p);
                    const int signal = recording.SignalOf(device, p);
                    chip.pins.push_back({pin.FName,
                                         pin.FDesignator.empty() ? std::to_string(pin.FPin) : pin.FDesignator,
                                         signal >= 0 ? recording.Level(signal, 0) : TLevel::Unknown, false});
                }
            }
        }
        snapshot.chips.push_back(std::move(chip));
    }
    return snapshot;
}

// One pin to a line, so that a file is easy to read and to mark "dontcare" by hand.
std::string snapshotJson(const TSnapshot &snapshot) {
    std::string text = "{\n \"format\": \"" + std::string(kFormat) + "\",\n \"version\": 1,\n \"chips\": [";
    for (std::size_t c = 0; c < snapshot.chips.size(); ++c) {
        const TSnapshotChip &chip = snapshot.chips[c];
        const ordered_json head{{"index", c},
                                {"name", chip.name},
                                {"idcode", hex32(chip.idcode)},
                                {"instruction", chip.instruction},
                                {"package", chip.package}};
        std::string fields = head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        fields.pop_back();  // the closing brace: the pins follow
        text += std::string(c ? "," : "") + "\n  " + fields + ",\"pins\":[";
        for (std::size_t p = 0; p < chip.pins.size(); ++p) {
            const TSnapshotPin &pin = chip.pins[p];
            ordered_json entry{
                {"port", pin.port}, {"designator", pin.designator}, {"level", std::string(levelText(pin.level))}};
            if (pin.dontCare) entry["dontcare"] = true;
            text += std::string(p ? "," : "") + "\n   " +
                    entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        text += chip.pins.empty() ? "]}" : "\n  ]}";
    }
    return text + (snapshot.chips.empty() ? "]\n}\n" : "\n ]\n}\n");
}

void saveSnapshot(const std::filesystem::path &file, const TSnapshot &snapshot) {
    writeFileSafely(file, snapshotJson(snapshot));
}

TSnapshot parseSnapshot(const std::string &text, const std::string &source) {
    ordered_json doc;
    try {
        doc = ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error &e) {
        // The parser's byte offset as a line number, without its own wording.
        const std::size_t at = std::min<std::size_t>(e.byte, text.size());
        const auto line =
            1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at ? at - 1 : 0), '\n');
        throw ESnapshotError(source + ": line " + std::to_string(line) + ": not a snapshot (no valid JSON)");
    }
    const Reader r(source);
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
        r.fail("top level", std::string("not a snapshot (\"format\" must be \"") + kFormat + "\")");
    const auto &version = r.field(doc, "version", "top level");
    if (!version.is_number_integer() || version.get<long long>() != 1)
        r.fail("top level", "snapshot version " + version.dump() + " is not supported (only 1)");
    const auto &chips = r.field(doc, "chips", "top level");
    if (!chips.is_array()) r.fail("top level", "\"chips\" must be a list");
    TSnapshot snapshot;
    for (std::size_t c = 0; c < chips.size(); ++c) {
        const std::string where = "chip " + std::to_string(c);
        const auto &entry = chips[c];
        TSnapshotChip chip;
        chip.name = r.text(entry, "name", where);
        bool ok = false;
        const std::string id = r.text(entry, "idcode", where);
        chip.idcode = parseIdcode(id, ok);
        if (!ok) r.fail(where, "idcode \"" + id + "\" is not a hexadecimal number like 0x1234ABCD");
        // Files of older versions of the tool name neither: every chip was read under SAMPLE there.
        chip.instruction = entry.contains("instruction") ? r.text(entry, "instruction", where) : "SAMPLE";
        if (entry.contains("package")) chip.package = r.text(entry, "package", where);
        const auto &pins = r.field(entry, "pins", where);
        if (!pins.is_array()) r.fail(where, "\"pins\" must be a list");
        std::map<std::string, int> seen;
        for (std::size_t p = 0; p < pins.size(); ++p) {
            const std::string at = where + ", pin " + std::to_string(p);
            TSnapshotPin pin;
            pin.port = r.text(pins[p], "port", at);
            pin.designator = r.text(pins[p], "designator", at);
            const std::string level = r.text(pins[p], "level", at);
            pin.level = parseLevel(level, ok);
            if (!ok) r.fail(at + " (" + pin.port + ")", "level \"" + level + "\" must be 0, 1, z or x");
            if (pins[p].contains("dontcare")) {
                if (!pins[p]["dontcare"].is_boolean())
                    r.fail(at + " (" + pin.port + ")", "\"dontcare\" must be true or false");
                pin.dontCare = pins[p]["dontcare"].get<bool>();
            }
            if (seen[pin.port]++) r.fail(at, "pin " + pin.port + " is listed twice");
            chip.pins.push_back(std::move(pin));
        }
        snapshot.chips.push_back(std::move(chip));
    }
    return snapshot;
}

TSnapshot loadSnapshot(const std::filesystem::path &file) {
    return parseSnapshot(readTextFile(file), file.string());
}

bool chipWasRead(const TSnapshotChip &chip) {
    return std::any_of(chip.pins.begin(), chip.pins.end(),
                       [](const TSnapshotPin &pin) { return pin.level != TLevel::Unknown; });
}

namespace {

// The first names of a list, and how many more: a snapshot of a large board may name thousands.
std::string shortList(const std::vector<std::string_view> &names) {
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i) text.append(i ? ", " : "").append(names[i]);
    if (names.size() > shown) text.append(" and ").append(std::to_string(names.size() - shown)).append(" more");
    return text;
}

// Pins are compared where both sides read the chip in the same package; a package the file does not
// name (older files) is taken to be the one read now.
bool comparesPins(const TSnapshotChip &saved, const TSnapshotChip &live) {
    return chipWasRead(saved) && chipWasRead(live) && (saved.package.empty() || saved.package == live.package);
}

}  // namespace

TSnapshotComparison compareBoard(const TSnapshot &saved, const TSnapshot &live, const std::string &source) {
    auto fail = [&](const std::string &what) { throw ESnapshotError(source + ": " + what + "; nothing compared"); };
    if (saved.chips.size() != live.chips.size())
        fail("the snapshot holds " + std::to_string(saved.chips.size()) + " chips, the chain " +
             std::to_string(live.chips.size()) + " (another board?)");
    for (std::size_t c = 0; c < saved.chips.size(); ++c) {
        const auto &s = saved.chips[c];
        const auto &l = live.chips[c];
        if (s.idcode != l.idcode)
            fail(chipLabel(static_cast<int>(c), l.name) + ": IDCODE " + hex32(l.idcode) + ", the snapshot has " +
                 hex32(s.idcode) + " (another board?)");
        if (!comparesPins(s, l)) continue;
        std::set<std::string_view> ports;
        for (const auto &pin : l.pins) ports.insert(pin.port);
        std::vector<std::string_view> unknown;
        for (const auto &pin : s.pins)
            if (!ports.contains(pin.port)) unknown.push_back(pin.port);
        if (!unknown.empty())
            fail(chipLabel(static_cast<int>(c), l.name) + " has no pin " + shortList(unknown) + " in package \"" +
                 l.package + "\"");
    }
    TSnapshotComparison result;
    for (std::size_t c = 0; c < saved.chips.size(); ++c) {
        const auto &s = saved.chips[c];
        const auto &l = live.chips[c];
        const int index = static_cast<int>(c);
        if (s.instruction != l.instruction)
            result.differences.push_back({index, l.name, "", "", s.instruction, l.instruction});
        if (!chipWasRead(s) || !chipWasRead(l)) {
            result.idcodeOnly.push_back(
                {index, l.name, s.instruction, l.instruction, !s.pins.empty() || !l.pins.empty()});
            continue;
        }
        if (!comparesPins(s, l)) {
            result.differences.push_back({index, l.name, "", "", s.package, l.package, true});
            continue;
        }
        std::map<std::string, const TSnapshotPin *> now;
        for (const auto &pin : l.pins) now.emplace(pin.port, &pin);
        for (const auto &pin : s.pins) {
            if (pin.dontCare) continue;
            ++result.pinsCompared;
            const TSnapshotPin &current = *now.at(pin.port);
            if (current.level != pin.level)
                result.differences.push_back({index, l.name, pin.port, current.designator,
                                              std::string(levelText(pin.level)),
                                              std::string(levelText(current.level))});
        }
    }
    return result;
}

std::vector<TSnapshotDifference> compareSnapshot(const TSnapshot &saved, const TSnapshot &live,
                                                 const std::string &source) {
    return compareBoard(saved, live, source).differences;
}

std::string differenceText(const TSnapshotDifference &d) {
    std::string text = chipLabel(d.chip, d.chipName);
    if (d.port.empty())
        return text + (d.package ? ": package " : ": instruction ") + d.saved + " saved, " + d.now + " now" +
               (d.package ? " (pins not compared)" : "");
    text += " pin " + d.port;
    if (!d.designator.empty()) text += " [" + d.designator + "]";
    return text + ": saved " + d.saved + ", now " + d.now;
}

std::string idcodeOnlyText(const TSnapshotIdcodeOnly &chip) {
    if (!chip.described) return chipLabel(chip.chip, chip.chipName) + ": no pins described, compared by IDCODE only";
    return chipLabel(chip.chip, chip.chipName) + ": not read under a boundary instruction (saved " +
           chip.savedInstruction + ", now " + chip.nowInstruction + "), compared by IDCODE only";
}

}  // namespace vantrel
