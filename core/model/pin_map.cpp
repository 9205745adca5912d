// Rebuilding a device's pins from a package pin map (a constant of type PIN_MAP_STRING).
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace {

// One entry "PORT : n," or "PORT : (n, m, ...),"; a vector entry creates one pin per element.
void addEntry(TJTAGPins &pins, std::string_view line) {
    TJTAGPin *pin = pins.Add(std::make_unique<TJTAGPin>(&pins));
    pin->SetName(std::string(trimmed(textBefore(line, ':'))));
    const std::string base = pin->FName;
    std::string_view rest = textAfter(line, ':');
    // Drop the separator comma that ends the entry.
    const int lastComma = RPos(",", rest);
    if (lastComma > RPos(")", rest)) rest = pascalCopy(rest, 1, lastComma - 1);
    if (IsNumeric(trimmed(rest))) {
        pin->FDesignator = std::string(trimmed(rest));
        pin->FPin = StrToInt(trimmed(rest));
        return;
    }
    if (pascalPos('(', rest) == 0) return;
    rest = textAfter(rest, '(');
    int k = 0;
    while (pascalPos(',', rest) > 0) {
        pin->SetName(base + "(" + std::to_string(k) + ")");
        pin->FDesignator = std::string(trimmed(textBefore(rest, ',')));
        pin->FPin = StrToInt(textBefore(rest, ','));
        ++k;
        rest = textAfter(rest, ',');
        pin = pins.Add(std::make_unique<TJTAGPin>(&pins));
    }
    pin->SetName(base + "(" + std::to_string(k) + ")");
    pin->FDesignator = std::string(trimmed(textBefore(rest, ')')));
    pin->FPin = StrToInt(textBefore(rest, ')'));
}

}  // namespace

// The map is looked up in the file's first entity, which is the matched one only when it comes first.
void TJTAGPins::SetPinout(const std::string &name) {
    if (name == FPinout || !FParent || !FParent->FBSDLFile) return;
    FPinout = name;
    Clear();
    const TEntityParameter *entity = FParent->FBSDLFile->GetDeviceByIndex(0);
    if (!entity) return;
    for (int i = 0; i < entity->Count(); ++i) {
        const auto *constant = dynamic_cast<const TConstant *>(entity->Get(i));
        if (!constant || constant->FName != name) continue;
        for (const auto &line : constant->FParameter) addEntry(*this, line);
    }
}

std::vector<std::string> pinMapNames(const TBSDLFile &file) {
    std::vector<std::string> names;
    if (const TEntityParameter *first = file.GetDeviceByIndex(0))
        for (int i = 0; i < first->Count(); ++i)
            if (const auto *c = dynamic_cast<const TConstant *>(first->Get(i)); c && c->FType == "PIN_MAP_STRING")
                names.push_back(c->FName);
    return names;
}

}  // namespace vantrel
