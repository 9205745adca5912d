// Scanning the adapters and reading each chain for the commands that talk to hardware.
#include "adapter_chains.h"

#include <cstdio>

#include "command_line.h"
#include "link/adapter_scan.h"
#include "link/libusb_binding.h"
#include "link/vantrel_jtag_interface.h"

namespace vantrelscan {

using namespace vantrel;

std::vector<AdapterChain> readAllChains(const std::filesystem::path &dataDir) {
    LoadDLL();
    std::vector<AdapterChain> chains;
    for (PUSBDevice dev : ScanAdapters()) {
        AdapterChain entry;
        entry.index = static_cast<int>(chains.size());
        entry.chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(dev), dataDir);
        entry.complete = entry.chain->Enumerate();
        chains.push_back(std::move(entry));
    }
    return chains;
}

void throwSimulatorError(const std::vector<AdapterChain> &chains) {
    if (!chains.empty()) return;
    if (const std::string reason = SimulatorLastError(); !reason.empty())
        throw UsageError("simulated adapter: " + reason);
}

std::string idcodeText(std::uint32_t idcode) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", idcode);
    return buf;
}

}  // namespace vantrelscan
