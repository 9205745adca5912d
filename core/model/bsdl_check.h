// SPDX-License-Identifier: GPL-3.0-or-later
// The whole model built from a BSDL text, as a user's library check and the benchmarks need it:
// the reader, a device for every entity (instructions, boundary register) and every pin map.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/bsdl_rules.h"

namespace vantrel {

class TBSDLFile;
class TJTAGDevice;

struct TEntitySummary {
    std::string Name;
    std::string Idcode;         // "0x4BA00477", an X for each nibble with a don't-care bit; empty without one
    std::string IdcodePattern;  // the IDCODE_REGISTER text as joined (idcodeMatches); empty without one
    int Cells = 0;              // the boundary register's length in cells
    int Instructions = 0;
    std::vector<std::string> Packages;
    std::vector<TBSDLFinding> Warnings;  // what the file does wrong that the tool copes with
};

// The IDCODE_REGISTER text as hexadecimal ("0xX6413041"); empty when it is not 32 bits of 0, 1, X.
std::string idcodeHex(std::string_view pattern);

// Builds a device for each entity of the file, one after another, handing each to visit with every
// pin map applied in turn (visit is called once per device, after SetPinout of each map has been
// checked; the device's pins then hold the last map). The file passes from device to device, so
// the text is read once. Throws the first error (ESourceError: file:line: message).
void forEachEntityDevice(std::unique_ptr<TBSDLFile> file,
                         const std::function<void(TJTAGDevice &device, int index)> &visit);

// Reads the text and checks every entity and pin map, and each entity against the rules of
// entityFindings; throws the first error (ESourceError: file:line: message), the warnings kept.
std::vector<TEntitySummary> checkBSDLText(std::string_view text, const std::string &fileName);

}  // namespace vantrel
