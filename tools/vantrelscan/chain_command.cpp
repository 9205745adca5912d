// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan chain [--probe NAME|SERIAL] [--tck FREQ] [--data DIR ...] [--json]: every probe found,
// its device count and every device.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "adapter_chains.h"
#include "command_line.h"
#include "error_text.h"
#include "json_text.h"
#include "link/libusb_binding.h"
#include "text/program_dir.h"

namespace vantrelscan {

using namespace vantrel;
using nlohmann::ordered_json;

namespace {

std::string matchedFile(const TJTAGDevice &device) {
    return device.MatchedFile().empty() ? "" : device.MatchedFile().filename().string();
}

// The files of the library that match the chip, by name as "file" gives it, the one used first.
std::vector<std::string> candidateNames(const TJTAGDevice &device) {
    std::vector<std::string> names;
    for (const auto &file : device.CandidateFiles()) names.push_back(file.filename().string());
    return names;
}

// A chain whose reading stopped early lists no devices, as the program's device box does.
int listedDevices(const AdapterChain &entry) {
    return entry.complete ? entry.chain->Count() : 0;
}

ordered_json checksJson(const TJTAGDevice &device) {
    ordered_json checks = ordered_json::array();
    for (const auto &check : device.FChecks)
        checks.push_back({{"check", check.id},
                          {"ok", check.ok},
                          {"expected", check.expected},
                          {"measured", check.measured},
                          {"note", check.note}});
    return checks;
}

ordered_json probeJson(const AdapterChain &entry) {
    const FoundProbe &probe = entry.probe;
    const char *kind = probe.kind == ProbeKind::Vantrel ? "vantrel"
                       : probe.kind == ProbeKind::Ftdi  ? "ftdi"
                                                        : "cmsisdap";
    ordered_json json{{"kind", kind},
                      {"name", probe.name},
                      {"serial", probe.serial.empty() ? ordered_json(nullptr) : ordered_json(probe.serial)},
                      {"bus", probe.bus},
                      {"address", probe.address}};
    if (probe.kind == ProbeKind::Ftdi) json["channel"] = std::string(1, static_cast<char>('A' + probe.channel));
    json["tck_hz"] = entry.tck ? ordered_json(entry.tck) : ordered_json(nullptr);
    if (entry.tckAsked) json["tck_asked_hz"] = entry.tckAsked;
    return json;
}

void printJson(const std::vector<AdapterChain> &chains, const std::vector<UnusableProbe> &unusable, std::ostream &out) {
    ordered_json adapters = ordered_json::array();
    for (const auto &entry : chains) {
        ordered_json devices = ordered_json::array();
        for (int i = 0; i < listedDevices(entry); ++i) {
            const TJTAGDevice &device = *entry.chain->GetDevices(i);
            const std::string file = matchedFile(device);
            const std::uint32_t idcode = entry.chain->IDCode(i);
            devices.push_back({{"idcode", idcode ? ordered_json(idcodeText(idcode)) : ordered_json(nullptr)},
                               {"vendor", device.FVendorName},
                               {"name", device.FName},
                               {"file", file.empty() ? ordered_json(nullptr) : ordered_json(file)},
                               {"candidates", candidateNames(device)},
                               {"checks", checksJson(device)}});
        }
        ordered_json adapter{{"index", entry.index},
                             {"probe", probeJson(entry)},
                             {"device_count", entry.chain->DeviceCount},
                             {"devices", std::move(devices)}};
        if (const std::string message = chainMessageText(*entry.chain); !message.empty()) {
            adapter["message"] = message;
            const ErrorKind kind = entry.chain->MessageInfo.kind;
            adapter["message_kind"] = kind == ErrorKind::None ? ordered_json(nullptr) : ordered_json(errorKindId(kind));
        }
        adapters.push_back(std::move(adapter));
    }
    ordered_json doc{{"adapters", std::move(adapters)}};
    if (!unusable.empty()) {
        ordered_json unused = ordered_json::array();
        for (const UnusableProbe &probe : unusable)
            unused.push_back({{"kind", "vantrel"},
                              {"bus", probe.bus},
                              {"address", probe.address},
                              {"failed", probe.failed},
                              {"reason", probe.reason}});
        doc["unusable"] = std::move(unused);
    }
    out << dumpJson(doc) << '\n';
}

void printText(const std::vector<AdapterChain> &chains, const std::vector<UnusableProbe> &unusable, std::ostream &out) {
    for (const UnusableProbe &probe : unusable) out << unusableText(probe) << '\n';
    if (chains.empty() && unusable.empty()) {
        out << (LibUSBLoaded() ? "No adapter found.\n" : "No adapter found (the USB library could not be loaded).\n");
        return;
    }
    for (const auto &entry : chains) {
        const int count = entry.chain->DeviceCount;
        out << "Adapter " << entry.index << " (" << probeText(entry) << "): ";
        if (count < 0)
            out << "chain not readable (no device count)\n";
        else
            out << count << (count == 1 ? " device\n" : " devices\n");
        if (!entry.complete) out << "  reading the chain failed" << messageSuffix(*entry.chain) << '\n';
        for (int i = 0; i < listedDevices(entry); ++i) {
            const TJTAGDevice &device = *entry.chain->GetDevices(i);
            const std::string file = matchedFile(device);
            const std::uint32_t idcode = entry.chain->IDCode(i);
            out << "  " << i << "  " << (idcode ? idcodeText(idcode) : std::string("-         ")) << "  "
                << device.FName << "  [" << (device.FVendorName.empty() ? "-" : device.FVendorName) << "]  "
                << (file.empty() ? "-" : file) << '\n';
            if (const auto names = candidateNames(device); names.size() > 1) {
                out << "      " << names.size() << " files match: " << names.front() << " (used)";
                for (size_t k = 1; k < names.size(); ++k) out << ", " << names[k];
                out << '\n';
            }
            for (const auto &check : device.FChecks)
                if (!check.ok)
                    out << "      " << (check.note ? "note: " : "check failed: ") << checkText(check.id) << ": file "
                        << check.expected << ", chip " << check.measured << '\n';
        }
    }
}

}  // namespace

int runChain(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    const Library library = takeLibrary(args);
    const ProbeOptions options = takeChainOptions(args);
    if (!args.empty())
        throw UsageError(
            "usage: vantrelscan chain [--probe NAME|SERIAL] [--tck FREQ] [--startup FILE] [--data DIR ...] [--json]");
    std::vector<UnusableProbe> unusable;
    std::vector<AdapterChain> chains = readChainsFor(library, options, &unusable);
    if (json)
        printJson(chains, unusable, out);
    else
        printText(chains, unusable, out);
    // As check does for files: a chain that could not be read to its end fails the command, and so
    // does an adapter whose firmware could not even be asked.
    const bool allRead = std::all_of(chains.begin(), chains.end(), [](const AdapterChain &c) { return c.complete; });
    const bool allAsked =
        std::none_of(unusable.begin(), unusable.end(), [](const UnusableProbe &p) { return p.failed; });
    return allRead && allAsked ? 0 : 1;
}

}  // namespace vantrelscan
