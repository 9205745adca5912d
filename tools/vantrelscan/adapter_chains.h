// SPDX-License-Identifier: GPL-3.0-or-later
// The chains of every adapter found, read as the program reads them, for the chain and sample commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain/scan_chain.h"
#include "command_line.h"
#include "probe/probe_list.h"

namespace vantrelscan {

struct AdapterChain {
    int index = 0;
    std::unique_ptr<vantrel::TScanChain> chain;
    bool complete = false;  // Enumerate read the chain to the end
    vantrel::FoundProbe probe;
    std::uint32_t tckAsked = 0;     // 0: none asked for
    std::uint32_t tck = 0;          // as the probe set it; 0 when it sets its own
    std::filesystem::path startup;  // the start-up sequence played after the read; empty: none
    bool startupStored = false;     // taken from the window's settings
};

// Which probes to read and how fast: "--probe NAME|SERIAL" (a layout name such as tigard, or a
// serial number) and "--tck FREQ" (1000000, 500k, 6M, 1.5MHz), removed from args.
struct ProbeOptions {
    std::string probe;
    std::uint32_t tck = 0;
    std::filesystem::path startup;  // played after every chain read, instead of the window's per probe
};
ProbeOptions takeProbeOptions(Args &args);
// takeProbeOptions and "--startup FILE" for the commands that read chains: an SVF or XSVF file
// played after each read (a start-up sequence some chips need before their boundary register
// works). A file that does not exist is an error naming it.
ProbeOptions takeChainOptions(Args &args);

// The BSDL library a command identifies chips in, as the window does: the data folder beside the
// program (with idcodes.dat), the folders the window keeps in its settings file, then the folders of
// "--data DIR" options; and the files the window's user chose for chips of several candidates.
struct Library {
    std::vector<std::filesystem::path> folders;
    std::string fileChoices;       // the settings' lines (fileChoicesOf)
    std::string startupSequences;  // the settings' lines (startupSequenceOf)
};
// The library with the folders of repeated "--data DIR" options added (a folder already in it is not
// added twice), removed from args. A settings file that cannot be read is passed over with a note on
// stderr; a --data that is not a folder is an error naming it.
Library takeLibrary(Args &args);

// Loads the USB library (VANTREL_LIBUSB may name another file), scans for probes (Vantrel adapters,
// then FTDI probes) and reads every chain, identifying the devices across the library (its first
// folder is the data folder with idcodes.dat) through the index in the user's cache folder, with the
// files chosen for each probe's chips, and the start-up sequence of --startup (else the one the
// window keeps for the probe) played after each read. No probe: an empty list. Notes on probe layout files go to
// `notes`.
// Adapters that cannot be used go to `unusable` when given.
std::vector<AdapterChain> readAllChains(const Library &library, const ProbeOptions &options = {},
                                        std::vector<std::string> *notes = nullptr,
                                        std::vector<vantrel::UnusableProbe> *unusable = nullptr);

// readAllChains for a command: a failure of the data folder named, the simulator's reason when
// no probe was found, notes on layout files, on a TCK rounded or not settable and on a start-up
// sequence taken from the window's settings on stderr, and
// "--probe" naming no probe found an error. Adapters that cannot be used go to `unusable` when
// given, else each is a warning on stderr.
std::vector<AdapterChain> readChainsFor(const Library &library, const ProbeOptions &options,
                                        std::vector<vantrel::UnusableProbe> *unusable = nullptr);

// "Vantrel adapter, bus 1 device 2: the firmware-type request (FUNC_TYPE) failed (result -5). ...".
std::string unusableText(const vantrel::UnusableProbe &probe);

// "FT2232H probe tigard, channel B, serial TG1234, bus 1 device 4, TCK 1 MHz" and the like.
std::string probeText(const AdapterChain &entry);

// No adapter found and the simulated adapter library says why (its scenario did not load): that
// reason as the command's failure.
void throwSimulatorError(const std::vector<AdapterChain> &chains);

// "0x" and eight upper-case hexadecimal digits.
std::string idcodeText(std::uint32_t idcode);

}  // namespace vantrelscan
