// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan sample: loads an instruction into one device of a chain, applies pin states, shifts
// its boundary register and prints every pin of the package with the state it captured.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "adapter_chains.h"
#include "command_line.h"
#include "error_text.h"
#include "json_text.h"
#include "model/instruction_use.h"
#include "model/jtag_device.h"
#include "model/package_choice.h"
#include "model/pin_conflict.h"
#include "model/pin_map.h"
#include "sample_recording.h"
#include "svf/svf_chain_recording.h"
#include "text/program_dir.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrelscan {

using namespace vantrel;
using nlohmann::ordered_json;

namespace {

constexpr const char *sampleUsage =
    "usage: vantrelscan sample --adapter N --device K [--instruction SAMPLE|EXTEST|INTEST] [--package NAME]\n"
    "                          [--probe NAME|SERIAL] [--tck FREQ] [--startup FILE]\n"
    "                          [--set PIN=on|off|z ...] [--shifts N | --count N]\n"
    "                          [--watch K2[:INSTRUCTION][,K3...] ...] [--data DIR ...] [--json]\n"
    "                          [--count N --vcd FILE [--pins PIN,K:PIN,...]] [--svf FILE]";

struct PinRequest {
    std::string name;
    TJTAGPinState state;
};

// A chip of the same chain read in the same passes; its instruction as given, else chosen by the
// driving chip's (see watchedInstruction).
struct WatchRequest {
    int index;
    std::string instruction;
};

int parseCount(const std::string &text, const std::string &option, int minimum) {
    if (text.empty() || text.size() > 6 || !IsNumeric(text))
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    const int value = std::stoi(text);
    if (value < minimum) throw UsageError(option + " must be at least " + std::to_string(minimum));
    return value;
}

PinRequest parsePinRequest(const std::string &text) {
    const auto eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("--set needs PIN=on|off|z, not \"" + text + "\"");
    const std::string level = upperAscii(text.substr(eq + 1));
    TJTAGPinState state;
    if (level == "ON" || level == "1")
        state = JSON;
    else if (level == "OFF" || level == "0")
        state = JSOFF;
    else if (level == "Z")
        state = JSTRISTATE;
    else
        throw UsageError("--set needs PIN=on|off|z, not \"" + text + "\"");
    return {text.substr(0, eq), state};
}

// "2", "2:EXTEST", "2,3:SAMPLE", over as many --watch options as given.
std::vector<WatchRequest> parseWatches(Args &args) {
    std::vector<WatchRequest> watches;
    while (std::find(args.begin(), args.end(), "--watch") != args.end()) {
        const std::string text = takeOption(args, "--watch", "");
        for (const std::string &entry : splitList(text)) {
            const auto colon = entry.find(':');
            WatchRequest watch{parseCount(entry.substr(0, colon), "--watch", 0), {}};
            if (colon != std::string::npos) watch.instruction = upperAscii(entry.substr(colon + 1));
            if (colon != std::string::npos && watch.instruction.empty())
                throw UsageError("--watch needs K or K:INSTRUCTION, not \"" + entry + "\"");
            watches.push_back(watch);
        }
    }
    return watches;
}

// While the driving chip drives the board, a watched chip in SAMPLE would go on driving the nets
// from its own logic: it goes to EXTEST with its outputs released instead, where it has EXTEST.
std::string watchedInstruction(const TJTAGDevice &watched, const std::string &driving) {
    if (instructionDrivesPins(driving) && !watched.OpcodeOf("EXTEST").empty()) return "EXTEST";
    return "SAMPLE";
}

std::string stateText(TJTAGPinState state) {
    switch (state) {
        case JSON:
            return "on";
        case JSOFF:
            return "off";
        case JSTRISTATE:
            return "z";
        default:
            return "-";
    }
}

TJTAGDevice &pickDevice(const std::vector<AdapterChain> &chains, int adapter, int index) {
    if (adapter >= static_cast<int>(chains.size()))
        throw UsageError("adapter " + std::to_string(adapter) + " not found (" + std::to_string(chains.size()) +
                         " adapters)");
    const AdapterChain &entry = chains[static_cast<size_t>(adapter)];
    if (!entry.complete)
        throw UsageError("reading the chain of adapter " + std::to_string(adapter) + " failed" +
                         messageSuffix(*entry.chain));
    TJTAGDevice *device = entry.chain->GetDevices(index);
    if (!device)
        throw UsageError("device " + std::to_string(index) + " not found (" + std::to_string(entry.chain->Count()) +
                         " devices on adapter " + std::to_string(adapter) + ")");
    if (!device->FBSDLFile)
        throw UsageError("device " + std::to_string(index) + " (" + device->FName + ") has no BSDL description");
    return *device;
}

void choosePackage(TJTAGDevice &device, const std::string &wanted) {
    const std::string package = packageNamed(device, wanted);
    if (package.empty())
        throw UsageError("package \"" + (wanted.empty() ? trimmedCopy(device.FDefaultPinout) : wanted) +
                         "\" not found; " + device.FName + " offers: " + packageListText(device));
    device.FPins->SetPinout(package);
}

void loadInstruction(TJTAGDevice &device, const std::string &wanted) {
    const std::string instruction = upperAscii(wanted);  // the device keeps its names in upper case
    const bool offered = std::any_of(device.FInstructions.begin(), device.FInstructions.end(),
                                     [&](const TJTAGInstruction &i) { return i.NAME == instruction; });
    if (!offered) throw UsageError(device.FName + " has no instruction " + instruction);
    device.SetInstruction(instruction);
    if (device.FInstruction != instruction)
        throw UsageError("loading " + instruction + " into " + device.FName + " failed");
}

// Each pass is a whole data-register scan (Capture-DR, shift, Update-DR): pins set with --set are
// driven from the first update on and read back from the second pass. Nothing changes between the
// passes, so a probe that clocks bits takes several to a batch.
void shiftPasses(TScanChain &chain, int shifts) {
    chain.ShiftDataPathRepeated(shifts, nullptr);
}

// Whether the last capture shows the pins driven as set: an instruction that drives them, and a
// pass before the capture that put them out (see pinConflict).
bool capturedUnderDrive(const TJTAGDevice &device, int shifts) {
    return instructionDrivesPins(device.FInstruction) && shifts >= 2;
}

ordered_json pinsJson(const TJTAGPins &pins, bool underDrive) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < pins.Count(); ++i) {
        const TJTAGPin &pin = *pins.Get(i);
        const PinConflict conflict = pinConflict(pin, underDrive);
        list.push_back(
            {{"name", pin.FName},
             {"pin", pin.FPin},
             {"type",
              pin.CellCount() ? ordered_json(std::string(cellFunctionKeyword(pin.GetType()))) : ordered_json(nullptr)},
             {"state", stateText(pin.GetState())},
             {"in", stateText(pin.GetInState())},
             {"conflict", conflict == PinConflict::None ? ordered_json(nullptr)
                                                        : ordered_json(std::string(conflictWords(conflict)))}});
    }
    return list;
}

// A pin in conflict gets its words after the levels.
void printPins(std::ostream &out, const TJTAGPins &pins, bool underDrive) {
    out << "PIN    NAME              TYPE          SET  IN\n";
    for (int i = 0; i < pins.Count(); ++i) {
        const TJTAGPin &pin = *pins.Get(i);
        char line[160];
        std::snprintf(line, sizeof line, "%-6s %-17s %-13s %-4s %s", pin.FDesignator.c_str(), pin.FName.c_str(),
                      pin.CellCount() ? std::string(cellFunctionKeyword(pin.GetType())).c_str() : "-",
                      stateText(pin.GetState()).c_str(), stateText(pin.GetInState()).c_str());
        out << line;
        if (const PinConflict conflict = pinConflict(pin, underDrive); conflict != PinConflict::None)
            out << "  conflict: " << conflictWords(conflict);
        out << '\n';
    }
}

}  // namespace

int runSample(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    const Library library = takeLibrary(args);
    const ProbeOptions probeOptions = takeChainOptions(args);
    // With --probe, the first probe it names unless --adapter counts among them.
    const std::string adapterText = takeOption(args, "--adapter", probeOptions.probe.empty() ? "" : "0");
    const std::string deviceText = takeOption(args, "--device", "");
    const std::string instruction = takeOption(args, "--instruction", "SAMPLE");
    const std::string package = takeOption(args, "--package", "");
    // --svf FILE: everything shifted from a Test-Logic-Reset on, the passes included, as SVF.
    const std::string svfFile = takeOption(args, "--svf", "");
    // --count N: N passes and the rate they reached (--shifts is its older name); with --vcd FILE
    // the passes are recorded too.
    const bool shiftsGiven = std::find(args.begin(), args.end(), "--shifts") != args.end();
    const SampleRecording recording = takeRecordingOptions(args);
    if (recording.count > 0 && shiftsGiven) throw UsageError("--shifts and --count exclude each other");
    const int shifts =
        recording.count > 0 ? recording.count : parseCount(takeOption(args, "--shifts", "2"), "--shifts", 1);
    std::vector<WatchRequest> watches = parseWatches(args);
    std::vector<PinRequest> requests;
    while (std::find(args.begin(), args.end(), "--set") != args.end())
        requests.push_back(parsePinRequest(takeOption(args, "--set", "")));
    if (!args.empty() || adapterText.empty() || deviceText.empty()) throw UsageError(sampleUsage);
    // SAMPLE watches the pins; the instructions that drive them take the levels of --set.
    if (!equalsNoCase(instruction, "SAMPLE") && !instructionTakesLevels(upperAscii(instruction)))
        throw UsageError("--instruction must be SAMPLE, EXTEST or INTEST");
    if (!requests.empty() && !instructionTakesLevels(upperAscii(instruction)))
        throw UsageError("--set needs an instruction that drives pins (EXTEST, INTEST); under " +
                             upperAscii(instruction) + " the chip drives nothing of what is set",
                         refusedStatus);
    const int adapter = parseCount(adapterText, "--adapter", 0);
    const int deviceIndex = parseCount(deviceText, "--device", 0);

    std::vector<AdapterChain> chains = readChainsFor(library, probeOptions);
    TJTAGDevice &device = pickDevice(chains, adapter, deviceIndex);
    choosePackage(device, package);
    TScanChain &chain = *chains[static_cast<size_t>(adapter)].chain;
    std::unique_ptr<SvfChainRecording> svf;
    if (!svfFile.empty()) svf = std::make_unique<SvfChainRecording>(chain, svfFile, "vantrelscan sample");
    // Other devices of the same chain are read in the same passes, each under its instruction.
    std::vector<std::pair<int, TJTAGDevice *>> watched;
    for (WatchRequest &watch : watches) {
        TJTAGDevice &chip = pickDevice(chains, adapter, watch.index);
        if (&chip == &device) throw UsageError("--watch needs another device than --device");
        for (const auto &[index, other] : watched)
            if (other == &chip) throw UsageError("--watch names device " + std::to_string(index) + " twice");
        choosePackage(chip, "");
        if (watch.instruction.empty()) watch.instruction = watchedInstruction(chip, upperAscii(instruction));
        chip.FPins->releaseOutputs();
        loadInstruction(chip, watch.instruction);
        watched.emplace_back(watch.index, &chip);
    }
    // The levels are set before the instruction is loaded, so the chip drives them from its first
    // moment (they are preloaded), never the levels of a scan before.
    for (const auto &request : requests) {
        TJTAGPin *pin = device.FPins->GetPin(request.name);
        if (!pin) throw UsageError("pin \"" + request.name + "\" not found in package " + device.FPins->FPinout);
        if (pin->CellCount() == 0) throw UsageError("pin \"" + request.name + "\" has no boundary cell");
        if (!pin->CanDrive()) throw UsageError("pin \"" + request.name + "\" is an input and cannot be driven");
        pin->SetState(request.state);
    }
    loadInstruction(device, instruction);
    RecordingSummary summary;
    if (recording.active()) {
        std::vector<RecordedDevice> recorded{{deviceIndex, &device}};
        for (const auto &[index, chip] : watched) recorded.emplace_back(index, chip);
        summary = recordPasses(recording, recorded, chain);
    } else {
        shiftPasses(chain, shifts);
    }
    const double rate = chain.CyclesPerSecond();
    if (svf) svf->commit();

    const TJTAGPins &pins = *device.FPins;
    const bool underDrive = capturedUnderDrive(device, shifts);
    if (json) {
        ordered_json doc{{"adapter", adapter},
                         {"device", deviceIndex},
                         {"name", device.FName},
                         {"package", pins.FPinout},
                         {"instruction", device.FInstruction},
                         {"shifts", shifts},
                         {"cycles_per_second", rate > 0 ? ordered_json(rate) : ordered_json(nullptr)},
                         {"pins", pinsJson(pins, underDrive)}};
        if (recording.active())
            doc["recording"] = {{"captures", summary.captures},
                                {"signals", summary.signals},
                                {"milliseconds", summary.milliseconds},
                                {"vcd", summary.vcd},
                                {"written", summary.error.empty()}};
        // "watch" is the first watched device, as ever; "watches" every one.
        ordered_json watches = ordered_json::array();
        for (const auto &[index, chip] : watched)
            watches.push_back({{"device", index},
                               {"name", chip->FName},
                               {"package", chip->FPins->FPinout},
                               {"instruction", chip->FInstruction},
                               {"pins", pinsJson(*chip->FPins, false)}});
        if (svf)
            doc["svf"] = {
                {"file", svfFile}, {"scans", svf->content().scans()}, {"compared", svf->content().compared()}};
        if (!watched.empty()) {
            doc["watch"] = watches.front();
            doc["watches"] = watches;
        }
        out << dumpJson(doc) << '\n';
        if (!summary.error.empty()) throw UsageError(summary.error);
        return 0;
    }
    out << "Adapter " << adapter << ", device " << deviceIndex << ": " << device.FName << ", package " << pins.FPinout
        << ", instruction " << device.FInstruction << ", " << shifts << (shifts == 1 ? " shift" : " shifts");
    if (rate > 0) {
        char text[48];
        std::snprintf(text, sizeof text, ", %.1f cycles/s", rate);
        out << text;
    }
    out << '\n';
    printPins(out, pins, underDrive);
    for (const auto &[index, chip] : watched) {
        out << "\nWatched device " << index << ": " << chip->FName << ", package " << chip->FPins->FPinout
            << ", instruction " << chip->FInstruction << '\n';
        printPins(out, *chip->FPins, false);
    }
    if (!summary.error.empty()) throw UsageError(summary.error);
    if (svf)
        out << "\nSVF: " << svf->content().scans() << " scans, " << svf->content().compared()
            << " with TDO compared, written to " << svfFile << '\n';
    if (recording.active()) {
        char line[160];
        std::snprintf(line, sizeof line, "\nRecorded %d captures of %d pins in %.1f ms into ", summary.captures,
                      summary.signals, summary.milliseconds);
        out << line << summary.vcd << '\n';
    }
    return 0;
}

}  // namespace vantrelscan
