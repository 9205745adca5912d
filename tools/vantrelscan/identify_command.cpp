// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan identify IDCODE [--data DIR ...] [--json]: vendor, device and matched file of an IDCODE
// and every file of the library that matches it, found exactly as a device of the chain finds them.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "adapter_chains.h"
#include "command_line.h"
#include "json_text.h"
#include "model/bsdl_index.h"
#include "model/jtag_device.h"
#include "text/text_utils.h"

namespace vantrelscan {

using namespace vantrel;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Hex text with an optional 0x prefix, at most eight digits.
std::uint32_t parseIdcode(const std::string &text) {
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    if (digits.empty() || digits.size() > 8) throw UsageError("\"" + text + "\" is not a 32-bit hexadecimal IDCODE");
    std::uint32_t value = 0;
    for (const char c : digits) {
        int v;
        if (isDigit(c))
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            throw UsageError("\"" + text + "\" is not a 32-bit hexadecimal IDCODE");
        value = value << 4 | static_cast<std::uint32_t>(v);
    }
    return value;
}

std::string hex(std::uint32_t value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

}  // namespace

int runIdentify(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    const Library library = takeLibrary(args);
    if (args.size() != 1) throw UsageError("usage: vantrelscan identify IDCODE [--data DIR ...] [--json]");
    const std::uint32_t idcode = parseIdcode(args[0]);

    const auto manufacturer = TJTAGDevice::ManufacturerOf(idcode);
    const auto part = TJTAGDevice::PartNumberOf(idcode);
    const auto version = TJTAGDevice::VersionOf(idcode);
    std::unique_ptr<TJTAGDevice> device;
    try {
        // Through the library's index, as a chain's chips are identified.
        TBSDLIndex index(defaultBSDLIndexFile(library.folders));
        index.UpdateLibrary(library.folders);
        device = std::make_unique<TJTAGDevice>(manufacturer, part, version, library.folders,
                                               index.Candidates(manufacturer, part), fs::path());
    } catch (const std::exception &e) {
        throw UsageError(library.folders.front().string() + ": " + e.what());
    }
    // Values a chain reads that are no chip's IDCODE: said, since a script may have read them itself.
    if (idcode == 0xFFFFFFFFu)
        device->FNotes.insert(device->FNotes.begin(),
                              "all ones is what TDO reads past the chain's end, not a chip's IDCODE");
    else if ((idcode & 1u) == 0)
        device->FNotes.insert(device->FNotes.begin(),
                              "bit 0 is 0: not an IDCODE (every IDCODE ends in 1; a chip in BYPASS reads a 0 there)");
    const std::string file = device->MatchedFile().empty() ? "" : device->MatchedFile().filename().string();
    std::vector<std::string> candidates;
    for (const auto &path : device->CandidateFiles()) candidates.push_back(path.filename().string());

    if (json) {
        ordered_json doc = {{"idcode", hex(idcode, 8)},
                            {"manufacturer_id", manufacturer},
                            {"part_number", part},
                            {"version", version},
                            {"vendor", device->FVendorName},
                            {"name", device->FName},
                            {"file", file.empty() ? ordered_json(nullptr) : ordered_json(file)},
                            {"candidates", candidates},
                            {"notes", device->FNotes}};
        out << dumpJson(doc) << '\n';
    } else {
        out << "IDCODE:       " << hex(idcode, 8) << '\n'
            << "Manufacturer: " << hex(static_cast<std::uint32_t>(manufacturer), 3) << ' ' << device->FVendorName
            << '\n'
            << "Part number:  " << hex(static_cast<std::uint32_t>(part), 4) << '\n'
            << "Version:      " << version << '\n'
            << "Name:         " << device->FName << '\n'
            << "File:         " << (file.empty() ? "-" : file) << '\n';
        if (candidates.size() > 1)
            for (const auto &candidate : candidates) out << "Candidate:    " << candidate << '\n';
        for (const auto &note : device->FNotes) out << "Note:         " << note << '\n';
    }
    return 0;
}

}  // namespace vantrelscan
