// SPDX-License-Identifier: GPL-3.0-or-later
// Package pin maps: entries "PORT : designator" and "PORT : (designator, ...)", several to a
// literal or line, and the device's pins rebuilt from them.
#include "model/pin_map.h"

#include <algorithm>
#include <charconv>

#include "bsdl/bsdl_file.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace {

bool isPinMapConstant(const TBSDLParameter &statement) {
    const auto *constant = dynamic_cast<const TConstant *>(&statement);
    return constant && equalsNoCase(constant->FType, "PIN_MAP_STRING");
}

// A pin designator: a number (blanks around it allowed) or a name of letters, digits and '_'
// beginning with a letter (BGA balls "A1", "AC17", bare-die pads "BARE158").
bool validDesignator(std::string_view d) {
    if (d.empty()) return false;
    if (IsNumeric(d)) return d.size() <= 9;
    if (!((d[0] >= 'A' && d[0] <= 'Z') || (d[0] >= 'a' && d[0] <= 'z'))) return false;
    for (const char c : d)
        if (!(isDigit(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

struct EntryContext {
    const std::string &file;
    const std::string &package;
    int line;
    std::string_view entry;
    [[noreturn]] void fail(const std::string &message) const {
        throw ESourceError(file, line,
                           "pin map " + package + ": " + message + " in entry \"" + std::string(entry) + "\"");
    }
};

// The designator of an element, checked: trimmed text.
std::string_view designator(const EntryContext &at, std::string_view text) {
    const std::string_view d = trimmed(text);
    if (!validDesignator(d)) at.fail("\"" + std::string(d) + "\" is not a pin designator");
    return d;
}

// The value of a designator that is a number (at most nine digits, as checked); 0 for a ball name.
std::int32_t designatorNumber(std::string_view d) {
    std::int32_t n = 0;
    for (const char c : d) {
        if (!isDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

PinMapElement element(std::string_view d, std::string label, std::string port) {
    PinMapElement e;
    e.Label = std::move(label);
    e.PortName = std::move(port);
    e.Designator.assign(d);
    e.Number = designatorNumber(d);
    return e;
}

}  // namespace

const TBSDLParameter *findPinMap(const TEntityParameter &entity, std::string_view name) {
    for (int i = 0; i < entity.Count(); ++i) {
        const TBSDLParameter *statement = entity.Get(i);
        if (isPinMapConstant(*statement) && equalsNoCase(statement->FName, name)) return statement;
    }
    return nullptr;
}

std::vector<std::string> pinMapNames(const TEntityParameter &entity) {
    std::vector<std::string> names;
    for (int i = 0; i < entity.Count(); ++i)
        if (isPinMapConstant(*entity.Get(i))) names.push_back(entity.Get(i)->FName);
    return names;
}

std::vector<std::string> pinMapNames(const TBSDLFile &file) {
    const TEntityParameter *first = file.GetDeviceByIndex(0);
    return first ? pinMapNames(*first) : std::vector<std::string>{};
}

namespace {

// Walks the entries of a pin map: entry(port, rest, isList, line) for each entry, then
// element(designator, index) for each of its designators, index the element's index in the port's
// declared range (k for element k of a port the port clause does not declare; -1 for a scalar).
template <typename OnEntry, typename OnElement>
void walkPinMap(const TBSDLParameter &map, const TEntityParameter &entity, OnEntry &&onEntry, OnElement &&onElement) {
    const TValueElements elements(map);
    for (const auto &item : elements.Items()) {
        const EntryContext at{entity.FFileName, map.FName, item.Line, item.Text};
        size_t colon = 0;  // entries are short: a loop, not a library search
        while (colon < item.Text.size() && item.Text[colon] != ':') ++colon;
        if (colon == item.Text.size()) at.fail("':' missing");
        const std::string_view port = trimmed(item.Text.substr(0, colon));
        if (port.empty()) at.fail("port name missing");
        const std::string_view rest = trimmed(item.Text.substr(colon + 1));
        const bool isList = !rest.empty() && rest.front() == '(';
        if (!isList) {
            const std::string_view d = designator(at, rest);
            onEntry(port, d, false, item.Line);
            onElement(d, -1);
            continue;
        }
        if (rest.back() != ')') at.fail("')' missing");
        onEntry(port, rest, true, item.Line);
        const TPortDeclaration *decl = entity.GetPort(port);
        std::string_view list = rest.substr(1, rest.size() - 2);
        for (int k = 0;; ++k) {
            const size_t comma = list.find(',');
            onElement(designator(at, list.substr(0, comma)), decl && decl->Vector ? decl->IndexOf(k) : k);
            if (comma == std::string_view::npos) break;
            list = list.substr(comma + 1);
        }
    }
}

// The decimal text of index into digits; the view of it.
std::string_view indexText(char (&digits)[16], int index) {
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
    return {digits, static_cast<size_t>(end - digits)};
}

}  // namespace

std::vector<PinMapEntry> parsePinMap(const TBSDLParameter &map, const TEntityParameter &entity) {
    std::vector<PinMapEntry> entries;
    walkPinMap(
        map, entity,
        [&](std::string_view port, std::string_view rest, bool isList, int line) {
            PinMapEntry &entry = entries.emplace_back();
            entry.Line = line;
            entry.Port.assign(port);
            entry.IsList = isList;
            if (isList) {
                entry.Elements.reserve(static_cast<size_t>(std::count(rest.begin(), rest.end(), ',')) + 1);
                entry.Rest.reserve(rest.size());
                entry.Rest += '(';
            } else {
                entry.Rest.assign(rest);
            }
        },
        [&](std::string_view d, int index) {
            PinMapEntry &entry = entries.back();
            if (index < 0) {
                entry.Elements.push_back(element(d, entry.Port, entry.Port));
                return;
            }
            char digits[16];
            const std::string_view i = indexText(digits, index);
            std::string label, port;
            label.reserve(entry.Port.size() + i.size() + 2);
            // PB and 0 read as PB0; VCCO_35 and 1 would read as VCCO_351, so a port name that ends in
            // a digit takes its index in brackets: VCCO_35[1].
            if (!entry.Port.empty() && isDigit(entry.Port.back()))
                label.append(entry.Port).append(1, '[').append(i).append(1, ']');
            else
                label.append(entry.Port).append(i);
            port.reserve(entry.Port.size() + i.size() + 2);
            port.append(entry.Port).append(1, '(').append(i).append(1, ')');
            entry.Elements.push_back(element(d, std::move(label), std::move(port)));
            if (entry.Rest.size() > 1) entry.Rest += ", ";
            entry.Rest += d;
        });
    for (auto &entry : entries)
        if (entry.IsList) entry.Rest += ')';
    return entries;
}

std::optional<std::vector<PinMapEntry>> devicePinMap(const TJTAGDevice &device, std::string_view name) {
    if (!device.FBSDLFile) return std::nullopt;
    const TEntityParameter *entity = device.FBSDLDevice ? device.FBSDLDevice : device.FBSDLFile->GetDeviceByIndex(0);
    const TBSDLParameter *map = entity ? findPinMap(*entity, name) : nullptr;
    if (!map) return std::nullopt;
    return parsePinMap(*map, *entity);
}

// A map name that no constant has leaves the device without pins; a map that cannot be read
// leaves it without pins and raises the parser's error.
void TJTAGPins::SetPinout(const std::string &name) {
    if (name == FPinout || !FParent || !FParent->FBSDLFile) return;
    FPinout = name;
    Clear();
    // No pin of another package may go on driving unseen: every output starts released.
    releaseOutputs();
    const TEntityParameter *entity =
        FParent->FBSDLDevice ? FParent->FBSDLDevice : FParent->FBSDLFile->GetDeviceByIndex(0);
    const TBSDLParameter *map = entity ? findPinMap(*entity, name) : nullptr;
    if (!map) return;
    const TJTAGPin::TRegisterIndex index(FBoundaryRegister);
    std::string_view port;  // the entry's port, a view into the map that lives through the walk
    std::string portName;   // the element's port name, for an element of a list
    try {
        walkPinMap(
            *map, *entity, [&](std::string_view p, std::string_view, bool, int) { port = p; },
            [&](std::string_view d, int i) {
                std::string_view pinName = port;
                if (i >= 0) {
                    char digits[16];
                    portName.assign(port).append(1, '(').append(indexText(digits, i)).append(1, ')');
                    pinName = portName;
                }
                TJTAGPin *pin = makePin();
                pin->SetName(pinName, index);
                pin->FPin = designatorNumber(d);
                pin->FDesignator.assign(d);
            });
    } catch (...) {
        Clear();
        throw;
    }
}

}  // namespace vantrel
