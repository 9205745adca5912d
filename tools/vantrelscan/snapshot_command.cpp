// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan snapshot save|compare FILE [--adapter N] [--data DIR]: the level of every pin of every chip
// of a chain, saved as a golden board or compared with one.
#include <algorithm>
#include <filesystem>
#include <ostream>

#include "adapter_chains.h"
#include "command_line.h"
#include "error_text.h"
#include "record/snapshot.h"
#include "text/errors.h"
#include "text/program_dir.h"
#include "text/text_utils.h"

namespace vantrelscan {

using namespace vantrel;

namespace {

constexpr const char *snapshotUsage =
    "usage: vantrelscan snapshot save|compare FILE [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--data DIR]";
constexpr int kPasses = 2;  // the first pass loads what the update latches hold, the second reads the pins

int parseIndex(const std::string &text, const std::string &option) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    return std::stoi(text);
}

// Every described chip in SAMPLE with the package asked for (its default when none), two passes, then
// the levels of every chip. `packages` gives a package per chip index (empty: the default).
TSnapshot sampleChain(TScanChain &chain, const std::vector<std::string> &packages) {
    std::vector<const TJTAGDevice *> devices;
    std::vector<std::uint32_t> idcodes;
    TJTAGDevice *shifter = nullptr;
    for (int i = 0; i < chain.Count(); ++i) {
        TJTAGDevice *device = chain.GetDevices(i);
        devices.push_back(device);
        idcodes.push_back(chain.IDCode(i));
        if (!device || !device->FBSDLFile) continue;
        std::string package = i < static_cast<int>(packages.size()) ? packages[static_cast<size_t>(i)] : "";
        if (package.empty()) package = trimmedCopy(device->FDefaultPinout);
        const auto offered = pinMapNames(*device->FBSDLFile);
        if (std::find(offered.begin(), offered.end(), package) != offered.end()) device->FPins->SetPinout(package);
        if (device->OpcodeOf("SAMPLE").empty()) continue;
        device->SetInstruction("SAMPLE");
        if (device->FInstruction != "SAMPLE")
            throw UsageError("loading SAMPLE into device " + std::to_string(i) + " (" + device->FName + ") failed");
        shifter = device;
    }
    if (!shifter) throw UsageError("no device of the chain offers SAMPLE (no BSDL description?)");
    for (int pass = 0; pass < kPasses; ++pass) shifter->ShiftInOut();
    return takeSnapshot(devices, idcodes);
}

}  // namespace

int runSnapshot(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const Library library = takeLibrary(args);
    const ProbeOptions probeOptions = takeProbeOptions(args);
    const int adapter = parseIndex(takeOption(args, "--adapter", "0"), "--adapter");
    if (args.size() != 2 || (args[0] != "save" && args[0] != "compare")) throw UsageError(snapshotUsage);
    const bool save = args[0] == "save";
    const std::filesystem::path file = args[1];

    // The file is read before the board is touched: a bad file stops here.
    TSnapshot saved;
    if (!save) {
        try {
            saved = loadSnapshot(file);
        } catch (const EFileOpenError &) {
            throw UsageError("cannot read snapshot \"" + file.string() + "\"");
        }
    }

    std::vector<AdapterChain> chains = readChainsFor(library, probeOptions);
    if (adapter >= static_cast<int>(chains.size()))
        throw UsageError("adapter " + std::to_string(adapter) + " not found (" + std::to_string(chains.size()) +
                         " adapters)");
    AdapterChain &entry = chains[static_cast<size_t>(adapter)];
    if (!entry.complete)
        throw UsageError("reading the chain of adapter " + std::to_string(adapter) + " failed" +
                         messageSuffix(*entry.chain));

    std::vector<std::string> packages;
    for (const auto &chip : saved.chips) packages.push_back(chip.package);
    const TSnapshot live = sampleChain(*entry.chain, packages);
    if (save) {
        try {
            saveSnapshot(file, live);
        } catch (const EFileOpenError &) {
            throw UsageError("cannot write snapshot \"" + file.string() + "\" (no such folder or no permission)");
        }
        std::size_t pins = 0;
        for (const auto &chip : live.chips) pins += chip.pins.size();
        out << "Saved " << pins << " pins of " << live.chips.size() << " chips to " << file.string() << '\n';
        return 0;
    }
    const auto differences = compareSnapshot(saved, live, file.string());
    for (const auto &d : differences) out << differenceText(d) << '\n';
    std::size_t compared = 0;
    for (const auto &chip : saved.chips)
        compared += static_cast<std::size_t>(
            std::count_if(chip.pins.begin(), chip.pins.end(), [](const TSnapshotPin &p) { return !p.dontCare; }));
    if (!differences.empty()) {
        out << differences.size() << (differences.size() == 1 ? " difference" : " differences") << " from "
            << file.string() << '\n';
        return 1;
    }
    out << "The board matches " << file.string() << " (" << compared << " pins compared)\n";
    return 0;
}

}  // namespace vantrelscan
