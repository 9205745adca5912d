// One line of a package pin map taken apart the way the pin tree and the package picture need it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TDrawableICPinout;
class TJTAGDevice;

// One element of a multi-pin entry "VCC : (10, 30)": label "VCC1", port "VCC(1)", number text " 30".
struct PinMapElement {
    std::string Label;       // the drawable pin's name and the tree node's text before " [...]"
    std::string PortName;    // the boundary-scan pin it stands for
    std::string NumberText;  // as written between the separators, converted untrimmed
};

struct PinMapEntry {
    std::string Port;  // trimmed text before the first ':'
    std::string Rest;  // after the ':', without the separator comma that ends the entry
    bool IsList = false;
    std::vector<PinMapElement> Elements;  // only for a list; the last element ends at the first ')'
    std::string NodeText() const { return Port + " [" + std::string(trimmedRest()) + "]"; }
    std::string_view trimmedRest() const;
};

// Takes a pin-map value line apart; converting the numbers is left to the caller (StrToInt).
PinMapEntry parsePinMapLine(std::string_view line);

// Builds the package picture of the device's pin map `name` as the scan-chain panel does: applies
// the map to the device's pins, adds one drawable pin per package pin (entries and list elements
// in order) and links each boundary-scan pin of that name to its drawable pin. A number that is
// not an integer raises the conversion error; the pins built up to there stay in `pinout`.
void buildDrawablePinout(TJTAGDevice &device, const std::string &name, TDrawableICPinout &pinout);

}  // namespace vantrel
