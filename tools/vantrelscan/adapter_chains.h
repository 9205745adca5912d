// The chains of every adapter found, read as the program reads them, for the chain and sample commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain/scan_chain.h"
#include "command_line.h"

namespace vantrelscan {

struct AdapterChain {
    int index = 0;
    std::unique_ptr<vantrel::TScanChain> chain;
    bool complete = false;  // Enumerate read the chain to the end
};

// Loads the USB library (VANTREL_LIBUSB may name another file), scans for adapters and reads
// every chain, identifying the devices across the library of folders (the first is the data
// folder with idcodes.dat) through the index in the user's cache folder. No library: an empty list.
std::vector<AdapterChain> readAllChains(const std::vector<std::filesystem::path> &folders);

// The folders of repeated "--data DIR" options (the first replaces the data folder beside the
// program, the others are added after it), removed from args.
std::vector<std::filesystem::path> takeDataFolders(Args &args);

// No adapter found and the simulated adapter library says why (its scenario did not load): that
// reason as the command's failure.
void throwSimulatorError(const std::vector<AdapterChain> &chains);

// "0x" and eight upper-case hexadecimal digits.
std::string idcodeText(std::uint32_t idcode);

}  // namespace vantrelscan
