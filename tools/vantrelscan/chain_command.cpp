// vantrelscan chain [--data DIR] [--json]: every adapter found, its device count and every device.
#include <nlohmann/json.hpp>
#include <ostream>

#include "adapter_chains.h"
#include "command_line.h"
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

// A chain whose reading stopped early lists no devices, as the program's device box does.
int listedDevices(const AdapterChain &entry) {
    return entry.complete ? entry.chain->Count() : 0;
}

void printJson(const std::vector<AdapterChain> &chains, std::ostream &out) {
    ordered_json adapters = ordered_json::array();
    for (const auto &entry : chains) {
        ordered_json devices = ordered_json::array();
        for (int i = 0; i < listedDevices(entry); ++i) {
            const TJTAGDevice &device = *entry.chain->GetDevices(i);
            const std::string file = matchedFile(device);
            devices.push_back({{"idcode", idcodeText(entry.chain->IDCode(i))},
                               {"vendor", device.FVendorName},
                               {"name", device.FName},
                               {"file", file.empty() ? ordered_json(nullptr) : ordered_json(file)}});
        }
        adapters.push_back(
            {{"index", entry.index}, {"device_count", entry.chain->DeviceCount}, {"devices", std::move(devices)}});
    }
    out << dumpJson(ordered_json{{"adapters", std::move(adapters)}}) << '\n';
}

void printText(const std::vector<AdapterChain> &chains, std::ostream &out) {
    if (chains.empty()) {
        out << (LibUSBLoaded() ? "No adapter found.\n" : "No adapter found (the USB library could not be loaded).\n");
        return;
    }
    for (const auto &entry : chains) {
        const int count = entry.chain->DeviceCount;
        out << "Adapter " << entry.index << ": ";
        if (count < 0)
            out << "chain not readable (no device count)\n";
        else
            out << count << (count == 1 ? " device\n" : " devices\n");
        if (!entry.complete) out << "  reading the chain failed\n";
        for (int i = 0; i < listedDevices(entry); ++i) {
            const TJTAGDevice &device = *entry.chain->GetDevices(i);
            const std::string file = matchedFile(device);
            out << "  " << i << "  " << idcodeText(entry.chain->IDCode(i)) << "  " << device.FName << "  ["
                << (device.FVendorName.empty() ? "-" : device.FVendorName) << "]  " << (file.empty() ? "-" : file)
                << '\n';
        }
    }
}

}  // namespace

int runChain(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    const std::string dataDir = takeOption(args, "--data", DefaultDataDir().string());
    if (!args.empty()) throw UsageError("usage: vantrelscan chain [--data DIR] [--json]");
    std::vector<AdapterChain> chains;
    try {
        chains = readAllChains(dataDir);
    } catch (const std::exception &e) {
        throw UsageError(dataDir + ": " + e.what());
    }
    if (json)
        printJson(chains, out);
    else
        printText(chains, out);
    return 0;
}

}  // namespace vantrelscan
