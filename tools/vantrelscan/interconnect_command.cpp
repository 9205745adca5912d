// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan interconnect: the interconnect test of a board (shorts, opens, stuck pins) against its
// netlist, the learning of a known-good board's nets, and a starting board file from the chain.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <ostream>

#include "adapter_chains.h"
#include "board/board_file.h"
#include "board/board_learn.h"
#include "board/board_nets.h"
#include "board/interconnect_report.h"
#include "board/interconnect_run.h"
#include "command_line.h"
#include "error_text.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "netlist/netlist.h"
#include "text/checksum.h"
#include "text/safe_file_write.h"
#include "text/text_file.h"
#include "text/utils.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace vantrelscan {

using namespace vantrel;

namespace {

constexpr int faultsFound = 1;
constexpr int couldNotRun = 2;

constexpr const char *usage =
    "usage: vantrelscan interconnect --board FILE [--netlist FILE] [--learn OUT] [--json] [--junit FILE]\n"
    "                                [--report FILE] [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--data DIR "
    "...]\n"
    "                                [--startup FILE]\n"
    "       vantrelscan interconnect --init FILE [--adapter N] [--probe NAME|SERIAL] [--data DIR ...] [--startup FILE]";

[[noreturn]] void cannotRun(const std::string &message) {
    throw UsageError(message, couldNotRun);
}

AdapterChain &pickChain(std::vector<AdapterChain> &chains, int adapter) {
    if (chains.empty()) cannotRun("no adapter found");
    if (adapter < 0 || adapter >= static_cast<int>(chains.size()))
        cannotRun("adapter " + std::to_string(adapter) + " not found (" + std::to_string(chains.size()) + " adapters)");
    AdapterChain &entry = chains[static_cast<size_t>(adapter)];
    if (!entry.complete)
        cannotRun("reading the chain of adapter " + std::to_string(adapter) + " failed" + messageSuffix(*entry.chain));
    return entry;
}

int adapterIndex(Args &args) {
    const std::string text = takeOption(args, "--adapter", "0");
    try {
        size_t used = 0;
        const int index = std::stoi(text, &used);
        if (used == text.size() && index >= 0) return index;
    } catch (const std::exception &) {  // NOLINT(bugprone-empty-catch)
    }
    cannotRun("--adapter \"" + text + "\" is not an adapter number (0, 1, ...)");
}

void writeOutput(const std::filesystem::path &file, const std::string &text) {
    try {
        writeFileSafely(file, text);
    } catch (const std::exception &e) {
        cannotRun(errorText(e));
    }
}

int init(const std::filesystem::path &file, const Library &library, const ProbeOptions &options, int adapter) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        cannotRun(file.string() + " exists already; remove it or name another file");
    std::vector<AdapterChain> chains = readChainsFor(library, options);
    const AdapterChain &entry = pickChain(chains, adapter);
    BoardFile board;
    for (int i = 0; i < entry.chain->Count(); ++i) {
        const TJTAGDevice &device = *entry.chain->GetDevices(i);
        BoardPart part;
        part.ref = "U" + std::to_string(i + 1);
        part.position = i;
        if (const std::uint32_t idcode = entry.chain->IDCode(i)) part.idcode = idcodeText(idcode);
        // Where several files fit the chip, the one in use is named, so the test reads the same.
        if (device.CandidateFiles().size() > 1)
            part.bsdl = std::filesystem::absolute(device.MatchedFile()).lexically_normal();
        if (device.FPins) part.package = device.FPins->FPinout;
        board.parts.push_back(std::move(part));
    }
    writeOutput(file, boardFileText(board));
    std::cout << "wrote " << file.string() << ": " << board.parts.size() << " parts (U1 nearest TDO)\n";
    return 0;
}

// Parts that name their BSDL file bind their chips to it: the chain is read again with those choices.
void applyBoardFiles(const BoardFile &board, AdapterChain &entry) {
    std::map<int, std::filesystem::path> choices;
    for (const BoardPart &part : board.parts) {
        if (part.bsdl.empty()) continue;
        int position = part.position;
        for (int i = 0; position < 0 && i < entry.chain->Count(); ++i)
            if (idcodeMatches(part.idcode, entry.chain->IDCode(i))) position = i;
        if (position >= 0) choices[position] = board.resolved(part.bsdl);
    }
    if (choices.empty()) return;
    entry.chain->SetFileChoices(std::move(choices));
    entry.complete = entry.chain->Enumerate();
    if (!entry.complete)
        cannotRun("reading the chain again with the board's BSDL files failed" + messageSuffix(*entry.chain));
}

// Ctrl+C during a run: the run stops before its next pass and releases every output first.
std::atomic<bool> interrupted{false};
extern "C" void onInterrupt(int) {
    interrupted = true;
}

struct InterruptGuard {
    InterruptGuard() { previous = std::signal(SIGINT, onInterrupt); }
    ~InterruptGuard() { std::signal(SIGINT, previous); }
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;
    void (*previous)(int);
};

// A line on stderr per tenth of the run, when stderr is a terminal.
std::function<void(int, int)> terminalProgress(const std::string &what) {
    if (!isatty(fileno(stderr))) return {};
    return [what, shown = -1](int done, int total) mutable {
        const int tenth = total ? done * 10 / total : 10;
        if (tenth == shown) return;
        shown = tenth;
        std::cerr << "\r" << what << ": " << tenth * 10 << " %" << (done == total ? "\n" : "") << std::flush;
    };
}

std::string today() {
    return utcNowText("%Y-%m-%dT%H:%M:%SZ");
}

int learn(const BoardFile &board, AdapterChain &entry, const std::filesystem::path &out) {
    const std::vector<BoundPart> parts = bindParts(board, *entry.chain);
    const InterruptGuard guard;
    const LearnedBoard learned =
        learnNets(*entry.chain, parts, terminalProgress("learning"), [] { return interrupted.load(); });
    for (const std::string &note : learned.notes) std::cerr << "note: " << note << '\n';
    writeOutput(out, csvNetlistText(learnedNetlist(learned)));
    std::cout << "learned " << learned.nets.size() << " nets, written to " << out.string() << '\n';
    return 0;
}

int test(const BoardFile &board, AdapterChain &entry, const std::filesystem::path &netlistFile, bool json,
         const std::string &junit, const std::string &reportFile, std::ostream &out) {
    const std::string netlistText = readTextFile(netlistFile, maxNetlistFileBytes);
    const Netlist netlist = parseNetlist(netlistText, netlistFile.string());
    const BoundBoard bound = bindBoard(board, netlist, netlistFile.string(), *entry.chain);
    for (const std::string &note : bound.notes) std::cerr << "note: " << note << '\n';
    if (bound.testableNets().empty())
        cannotRun("no net of " + netlistFile.string() + " can be tested: " + netKindSummary(bound));

    InterconnectObserver observer;
    observer.progress = terminalProgress("interconnect test");
    observer.cancelled = [] { return interrupted.load(); };
    const InterruptGuard guard;
    const InterconnectReport report = runInterconnect(*entry.chain, bound, observer);

    const ReportSource source{board.file, netlistFile, crc32Of(netlistText), today()};
    if (!reportFile.empty()) writeOutput(reportFile, interconnectReportJson(report, bound, source));
    if (!junit.empty()) writeOutput(junit, interconnectJunit(report, bound));
    if (json) {
        out << interconnectReportJson(report, bound, source);
    } else {
        out << (report.passed ? "PASS" : "FAIL") << ": " << report.testableNets << " nets tested with "
            << report.vectors << " vectors (" << netKindSummary(bound) << ")\n";
        for (const InterconnectFault &fault : report.faults) {
            out << fault.text << '\n';
            for (const std::string &alternative : fault.alternatives) out << "  or: " << alternative << '\n';
        }
    }
    return report.passed ? 0 : faultsFound;
}

int runInterconnectCommand(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    const std::string initFile = takeOption(args, "--init", "");
    const std::string boardFile = takeOption(args, "--board", "");
    const std::string netlistOption = takeOption(args, "--netlist", "");
    const std::string learnFile = takeOption(args, "--learn", "");
    const std::string junit = takeOption(args, "--junit", "");
    const std::string reportFile = takeOption(args, "--report", "");
    const int adapter = adapterIndex(args);
    Library library = takeLibrary(args);
    ProbeOptions options = takeChainOptions(args);
    if (!args.empty() || (initFile.empty() == boardFile.empty())) cannotRun(usage);
    if (!initFile.empty()) return init(initFile, library, options, adapter);

    const BoardFile board = readBoardFile(boardFile);
    if (options.startup.empty() && !board.startup.empty()) {
        options.startup = board.resolved(board.startup);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(options.startup, ec))
            cannotRun(boardFile + ": \"startup\": " + options.startup.string() + ": no such file");
    }
    for (const BoardPart &part : board.parts)
        if (!part.bsdl.empty()) library.folders.push_back(board.resolved(part.bsdl).parent_path());
    const std::filesystem::path netlistFile =
        netlistOption.empty() ? board.resolved(board.netlist) : std::filesystem::path(netlistOption);
    if (learnFile.empty() && netlistFile.empty())
        cannotRun(
            "no netlist: give --netlist FILE, name one in the board file (\"netlist\"), or learn one with --learn OUT");

    std::vector<AdapterChain> chains = readChainsFor(library, options);
    AdapterChain &entry = pickChain(chains, adapter);
    applyBoardFiles(board, entry);
    if (!learnFile.empty()) return learn(board, entry, learnFile);
    return test(board, entry, netlistFile, json, junit, reportFile, out);
}

}  // namespace

// Any failure before the verdict means the test could not run: exit status 2, never 1 (faults found).
int runInterconnect(const Args &args, std::ostream &out) {
    try {
        return runInterconnectCommand(args, out);
    } catch (const UsageError &e) {
        throw UsageError(e.message, couldNotRun);
    } catch (const InterconnectCancelled &) {
        throw UsageError("cancelled: no verdict; every output was released", couldNotRun);
    } catch (const std::exception &e) {
        throw UsageError(errorText(e), couldNotRun);
    }
}

}  // namespace vantrelscan
