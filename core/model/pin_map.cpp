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

PinMapElement element(std::string_view d, std::string label, std::string port) {
    PinMapElement e;
    e.Label = std::move(label);
    e.PortName = std::move(port);
    e.Designator.assign(d);
    e.Number = IsNumeric(d) ? StrToInt(d) : 0;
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

std::vector<PinMapEntry> parsePinMap(const TBSDLParameter &map, const TEntityParameter &entity) {
    std::vector<PinMapEntry> entries;
    const TValueElements elements(map);
    entries.reserve(elements.Items().size());
    for (const auto &item : elements.Items()) {
        const EntryContext at{entity.FFileName, map.FName, item.Line, item.Text};
        const size_t colon = item.Text.find(':');
        if (colon == std::string_view::npos) at.fail("':' missing");
        PinMapEntry entry;
        entry.Line = item.Line;
        entry.Port = trimmedCopy(item.Text.substr(0, colon));
        if (entry.Port.empty()) at.fail("port name missing");
        const std::string_view rest = trimmed(item.Text.substr(colon + 1));
        entry.IsList = !rest.empty() && rest.front() == '(';
        if (!entry.IsList) {
            const std::string_view d = designator(at, rest);
            entry.Elements.push_back(element(d, entry.Port, entry.Port));
            entry.Rest.assign(d);
        } else {
            if (rest.back() != ')') at.fail("')' missing");
            const TPortDeclaration *decl = entity.GetPort(entry.Port);
            std::string_view list = rest.substr(1, rest.size() - 2);
            entry.Elements.reserve(static_cast<size_t>(std::count(list.begin(), list.end(), ',')) + 1);
            entry.Rest.reserve(list.size() + 2);
            entry.Rest += '(';
            for (int k = 0;; ++k) {
                const size_t comma = list.find(',');
                const std::string_view d = designator(at, list.substr(0, comma));
                char digits[16];
                const auto [end, ec] =
                    std::to_chars(digits, digits + sizeof digits, decl && decl->Vector ? decl->IndexOf(k) : k);
                const std::string_view index(digits, static_cast<size_t>(end - digits));
                std::string label, port;
                label.reserve(entry.Port.size() + index.size());
                label.append(entry.Port).append(index);
                port.reserve(entry.Port.size() + index.size() + 2);
                port.append(entry.Port).append(1, '(').append(index).append(1, ')');
                entry.Elements.push_back(element(d, std::move(label), std::move(port)));
                if (k) entry.Rest += ", ";
                entry.Rest += d;
                if (comma == std::string_view::npos) break;
                list = list.substr(comma + 1);
            }
            entry.Rest += ')';
        }
        entries.push_back(std::move(entry));
    }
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
    auto entries = devicePinMap(*FParent, name);
    if (!entries) return;
    const TJTAGPin::TRegisterIndex index(FBoundaryRegister);
    size_t count = 0;
    for (const PinMapEntry &entry : *entries) count += entry.Elements.size();
    FItems.reserve(FItems.size() + count);
    for (PinMapEntry &entry : *entries)
        for (PinMapElement &element : entry.Elements) {
            TJTAGPin *pin = Add(std::make_unique<TJTAGPin>(this));
            pin->SetName(element.PortName, index);
            pin->FPin = element.Number;
            pin->FDesignator = std::move(element.Designator);
        }
}

}  // namespace vantrel
