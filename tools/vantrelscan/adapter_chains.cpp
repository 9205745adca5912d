// Scanning the adapters and reading each chain for the commands that talk to hardware.
#include "adapter_chains.h"

#include <algorithm>
#include <cstdio>

#include "command_line.h"
#include "link/adapter_scan.h"
#include "link/libusb_binding.h"
#include "link/vantrel_jtag_interface.h"
#include "text/program_dir.h"

namespace vantrelscan {

using namespace vantrel;

std::vector<std::filesystem::path> takeDataFolders(Args &args) {
    std::vector<std::filesystem::path> folders{DefaultDataDir()};
    for (bool first = true; std::find(args.begin(), args.end(), "--data") != args.end(); first = false) {
        const std::string folder = takeOption(args, "--data", "");
        if (first)
            folders.front() = folder;
        else
            folders.push_back(folder);
    }
    return folders;
}

std::vector<AdapterChain> readAllChains(const std::vector<std::filesystem::path> &folders) {
    const std::filesystem::path &dataDir = folders.front();
    LoadDLL();
    std::vector<AdapterChain> chains;
    for (PUSBDevice dev : ScanAdapters()) {
        AdapterChain entry;
        entry.index = static_cast<int>(chains.size());
        entry.chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(dev), dataDir);
        entry.chain->SetLibrary(folders, defaultBSDLIndexFile(folders));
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
