// SPDX-License-Identifier: GPL-3.0-or-later
// Scanning the adapters and reading each chain for the commands that talk to hardware.
#include "adapter_chains.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "command_line.h"
#include "error_text.h"
#include "link/libusb_binding.h"
#include "probe/stored_settings.h"
#include "svf/svf_startup.h"
#include "text/errors.h"
#include "text/program_dir.h"

namespace vantrelscan {

using namespace vantrel;

Library takeLibrary(Args &args) {
    Library library;
    library.folders.push_back(DefaultDataDir());
    auto add = [&library](const std::filesystem::path &folder) {
        for (const auto &known : library.folders)
            if (sameFilePath(known, folder)) return;
        library.folders.push_back(folder);
    };
    const std::filesystem::path settingsFile = defaultSettingsFile();
    try {
        StoredSettings stored = readStoredSettings(settingsFile);
        for (const auto &folder : stored.bsdlFolders) add(folder);
        library.fileChoices = std::move(stored.fileChoices);
        library.startupSequences = std::move(stored.startupSequences);
    } catch (const std::exception &e) {
        std::cerr << "note: settings not used: " << errorText(e) << '\n';
    }
    while (std::find(args.begin(), args.end(), "--data") != args.end()) {
        const std::filesystem::path folder = takeOption(args, "--data", "");
        // A file or a typo would leave every chip of the folder unknown without a word.
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            throw UsageError("--data " + folder.string() + ": not a folder of BSDL files");
        add(folder);
    }
    return library;
}

ProbeOptions takeProbeOptions(Args &args) {
    ProbeOptions options;
    options.probe = takeOption(args, "--probe", "");
    const std::string tck = takeOption(args, "--tck", "");
    if (!tck.empty()) {
        const std::int64_t hz = parseFrequency(tck);
        if (hz <= 0 || hz > 0xFFFFFFFFLL)
            throw UsageError("--tck: \"" + tck + "\" is not a frequency (examples: 1000000, 500k, 6M, 1.5MHz)");
        options.tck = static_cast<std::uint32_t>(hz);
    }
    return options;
}

ProbeOptions takeChainOptions(Args &args) {
    ProbeOptions options = takeProbeOptions(args);
    options.startup = takeOption(args, "--startup", "");
    std::error_code ec;
    if (!options.startup.empty() && !std::filesystem::is_regular_file(options.startup, ec))
        throw UsageError("--startup " + options.startup.string() + ": no such file (an SVF or XSVF file)");
    return options;
}

namespace {

// The frequency is set before the chain is read; a probe that cannot be opened is told by Enumerate.
void setTck(AdapterChain &entry, std::uint32_t hz) {
    entry.tckAsked = hz;
    try {
        entry.chain->Probe().open();
        entry.tck = hz ? entry.chain->Probe().setTckFrequency(hz) : entry.chain->Probe().tckFrequency();
    } catch (const EAdapterError &) {
        entry.tck = 0;
    }
}

}  // namespace

std::vector<AdapterChain> readAllChains(const Library &library, const ProbeOptions &options,
                                        std::vector<std::string> *notes, std::vector<UnusableProbe> *unusable) {
    const std::vector<std::filesystem::path> &folders = library.folders;
    const std::filesystem::path &dataDir = folders.front();
    LoadDLL();
    std::vector<AdapterChain> chains;
    for (FoundProbe &probe : findProbes(notes, unusable)) {
        if (!options.probe.empty() && !probeMatches(probe, options.probe)) continue;
        AdapterChain entry;
        entry.index = static_cast<int>(chains.size());
        entry.chain = std::make_unique<TScanChain>(probe.makeBackend(), dataDir);
        entry.probe = std::move(probe);
        setTck(entry, options.tck);
        entry.chain->SetLibrary(folders, defaultBSDLIndexFile(folders));
        entry.chain->SetFileChoices(fileChoicesOf(library.fileChoices, storedProbeId(entry.probe)));
        entry.startup = options.startup;
        if (entry.startup.empty()) {
            entry.startup = startupSequenceOf(library.startupSequences, storedProbeId(entry.probe));
            entry.startupStored = !entry.startup.empty();
        }
        if (!entry.startup.empty()) entry.chain->SetStartup(startupSequence(entry.startup));
        entry.complete = entry.chain->Enumerate();
        chains.push_back(std::move(entry));
    }
    return chains;
}

std::vector<AdapterChain> readChainsFor(const Library &library, const ProbeOptions &options,
                                        std::vector<UnusableProbe> *unusable) {
    std::vector<AdapterChain> chains;
    std::vector<std::string> notes;
    std::vector<UnusableProbe> unused;
    try {
        chains = readAllChains(library, options, &notes, &unused);
    } catch (const std::exception &e) {
        throw UsageError(library.folders.front().string() + ": " + errorText(e));
    }
    for (const std::string &note : notes) std::cerr << "note: probe layout skipped: " << note << '\n';
    // A --probe that names no Vantrel adapter leaves them out, those that cannot be used too.
    FoundProbe vantrelAdapter;
    vantrelAdapter.name = vantrelProbeName;
    if (!options.probe.empty() && !probeMatches(vantrelAdapter, options.probe)) unused.clear();
    if (unusable)
        *unusable = std::move(unused);
    else
        for (const UnusableProbe &probe : unused) std::cerr << "warning: " << unusableText(probe) << '\n';
    for (const AdapterChain &entry : chains) {
        if (entry.startupStored)
            std::cerr << "note: adapter " << entry.index << ": start-up sequence " << entry.startup.string()
                      << " played after the read (from the window's settings; --startup names another)\n";
        if (!entry.tckAsked || entry.tck == entry.tckAsked) continue;
        if (entry.tck == 0)
            std::cerr << "note: adapter " << entry.index << " sets its own TCK; --tck is not used for it\n";
        else
            std::cerr << "note: adapter " << entry.index << ": TCK " << frequencyText(entry.tckAsked)
                      << " asked, set to " << frequencyText(entry.tck) << ", the nearest the probe can make\n";
    }
    throwSimulatorError(chains);
    if (chains.empty() && !options.probe.empty())
        throw UsageError(
            "--probe " + options.probe +
            ": no such probe found (give a layout name such as tigard, a CMSIS-DAP probe's product name, or a "
            "serial number)");
    return chains;
}

std::string probeText(const AdapterChain &entry) {
    const FoundProbe &probe = entry.probe;
    std::string text = probe.kind == ProbeKind::Vantrel ? "Vantrel adapter"
                       : probe.kind == ProbeKind::Ftdi  ? "FTDI probe " + probe.name
                                                        : "CMSIS-DAP probe " + probe.name;
    if (probe.kind == ProbeKind::Ftdi) text += std::string(", channel ") + static_cast<char>('A' + probe.channel);
    if (!probe.serial.empty()) text += ", serial " + probe.serial;
    text += ", bus " + std::to_string(probe.bus) + " device " + std::to_string(probe.address);
    if (entry.tck) text += ", TCK " + frequencyText(entry.tck);
    return text;
}

std::string unusableText(const UnusableProbe &probe) {
    return "Vantrel adapter, bus " + std::to_string(probe.bus) + " device " + std::to_string(probe.address) +
           ", cannot be used: " + probe.reason;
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
