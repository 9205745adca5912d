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
#include "record/snapshot_setup.h"
#include "text/errors.h"
#include "text/program_dir.h"
#include "text/text_utils.h"

namespace vantrelscan {

using namespace vantrel;

namespace {

constexpr const char *snapshotUsage =
    "usage: vantrelscan snapshot save|compare FILE [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--startup FILE] "
    "[--data DIR]";
constexpr int kPasses = 2;  // the first pass loads what the update latches hold, the second reads the pins

int parseIndex(const std::string &text, const std::string &option) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    return std::stoi(text);
}

// Every described chip put as the snapshot read it (package and instruction; SAMPLE in its default
// package when saving, or for a chip the file does not describe), two passes, then the levels of every
// chip.
TSnapshot sampleChain(TScanChain &chain, const TSnapshot &saved, const std::string &source) {
    std::vector<const TJTAGDevice *> devices;
    std::vector<std::uint32_t> idcodes;
    TJTAGDevice *shifter = nullptr;
    for (int i = 0; i < chain.Count(); ++i) {
        TJTAGDevice *device = chain.GetDevices(i);
        devices.push_back(device);
        idcodes.push_back(chain.IDCode(i));
        if (!device || !device->FBSDLFile) continue;
        const auto at = static_cast<std::size_t>(i);
        applySnapshotChip(*device, at < saved.chips.size() ? &saved.chips[at] : nullptr, i, source);
        shifter = device;
    }
    if (!shifter) throw UsageError("no device of the chain has a BSDL description");
    for (int pass = 0; pass < kPasses; ++pass) shifter->ShiftInOut();
    return takeSnapshot(devices, idcodes);
}

}  // namespace

int runSnapshot(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const Library library = takeLibrary(args);
    const ProbeOptions probeOptions = takeChainOptions(args);
    const int adapter = parseIndex(takeOption(args, "--adapter", "0"), "--adapter");
    if (args.size() != 2 || (args[0] != "save" && args[0] != "compare")) throw UsageError(snapshotUsage);
    const bool save = args[0] == "save";
    const std::filesystem::path file = args[1];

    // The file is read before the board is touched: a bad file stops here.
    TSnapshot saved;
    if (!save) {
        try {
            saved = loadSnapshot(file);
        } catch (const EFileOpenError &e) {
            throw UsageError("cannot read snapshot: " + std::string(e.what()));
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

    // A snapshot of another board (chip count, IDCODEs) is refused before any instruction is loaded.
    if (!save) {
        TSnapshot identities;
        for (int i = 0; i < entry.chain->Count(); ++i) {
            const TJTAGDevice *device = entry.chain->GetDevices(i);
            identities.chips.push_back({device ? device->FName : "", entry.chain->IDCode(i), "", "", {}});
        }
        compareBoard(saved, identities, file.string());
    }
    const TSnapshot live = sampleChain(*entry.chain, saved, file.string());
    if (save) {
        try {
            saveSnapshot(file, live);
        } catch (const EFileWriteError &e) {
            throw UsageError("cannot write snapshot \"" + e.file() + "\": " + e.reason());
        }
        std::size_t pins = 0;
        for (const auto &chip : live.chips) pins += chip.pins.size();
        out << "Saved " << pins << " pins of " << live.chips.size() << " chips to " << file.string() << '\n';
        return 0;
    }
    const TSnapshotComparison comparison = compareBoard(saved, live, file.string());
    const auto &differences = comparison.differences;
    for (const auto &chip : comparison.idcodeOnly) out << idcodeOnlyText(chip) << '\n';
    for (const auto &d : differences) out << differenceText(d) << '\n';
    const std::size_t compared = comparison.pinsCompared;
    if (!differences.empty()) {
        out << differences.size() << (differences.size() == 1 ? " difference" : " differences") << " from "
            << file.string() << '\n';
        return 1;
    }
    // A snapshot without a pin to compare proves nothing: never a match.
    if (compared == 0)
        throw UsageError("nothing compared: " + file.string() +
                         " holds no pin that is not marked dontcare; save the snapshot again from a good board");
    out << "The board matches " << file.string() << " (" << compared << " pins compared)\n";
    return 0;
}

}  // namespace vantrelscan
