// Pin-map lines into entries and elements, and the package picture built from them.
#include "drawing/pin_map_entry.h"

#include "drawing/drawable_ic_pinout.h"
#include "model/jtag_device.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

std::string_view PinMapEntry::trimmedRest() const {
    return trimmed(Rest);
}

PinMapEntry parsePinMapLine(std::string_view line) {
    PinMapEntry entry;
    entry.Port = trimmedCopy(textBefore(line, ':'));
    std::string_view rest = textAfter(line, ':');
    // A comma after the last ')' (or with no ')') ends the entry; the ')' of a list stays.
    const int lastComma = RPos(",", rest);
    if (lastComma > RPos(")", rest)) rest = pascalCopy(rest, 1, lastComma - 1);
    entry.Rest = std::string(rest);
    entry.IsList = pascalPos('(', rest) > 0;
    if (!entry.IsList) return entry;

    // The element base is the node text up to its first blank: the port name.
    const std::string base(textBefore(entry.NodeText(), ' '));
    rest = textAfter(rest, '(');
    int k = 0;
    auto add = [&](std::string_view item) {
        const std::string index = std::to_string(k++);
        entry.Elements.push_back({base + index, base + "(" + index + ")", std::string(item)});
    };
    while (pascalPos(',', rest) > 0) {
        add(textBefore(rest, ','));
        rest = textAfter(rest, ',');
    }
    add(textBefore(rest, ')'));
    return entry;
}

namespace {

void addDrawable(TJTAGPins &pins, TDrawableICPinout &pinout, int number, const std::string &label,
                 const std::string &portName) {
    TDrawableICPin *drawable = pinout.Add(std::make_unique<TDrawableICPin>(number, label));
    if (TJTAGPin *pin = pins.GetPin(portName)) pin->FDrawable = drawable;
}

}  // namespace

void buildDrawablePinout(TJTAGDevice &device, const std::string &name, TDrawableICPinout &pinout) {
    if (!device.FBSDLFile || !device.FPins) return;
    const TEntityParameter *entity = device.FBSDLFile->GetDeviceByIndex(0);
    if (!entity) return;
    for (int i = 0; i < entity->Count(); ++i) {
        const auto *constant = dynamic_cast<const TConstant *>(entity->Get(i));
        if (!constant || constant->FName != name) continue;
        device.FPins->SetPinout(name);
        for (const std::string &line : constant->FParameter) {
            const PinMapEntry entry = parsePinMapLine(line);
            if (!entry.IsList) {
                addDrawable(*device.FPins, pinout, StrToInt(entry.trimmedRest()), entry.Port, entry.Port);
                continue;
            }
            for (const PinMapElement &element : entry.Elements)
                addDrawable(*device.FPins, pinout, StrToInt(element.NumberText), element.Label, element.PortName);
        }
    }
}

}  // namespace vantrel
