// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan svf FILE and xsvf FILE: play an SVF or XSVF file through one probe, or check it whole
// with --dry-run.
// Exit status 0 when every TDO matched, 1 at the first mismatch, 2 for a file that cannot be
// played or a probe that cannot play it.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "adapter_chains.h"
#include "command_line.h"
#include "error_text.h"
#include "link/libusb_binding.h"
#include "probe/probe_list.h"
#include "svf/svf_file.h"
#include "text/errors.h"

namespace vantrelscan {

using namespace vantrel;

namespace {

std::string usage(bool xsvf) {
    return std::string("usage: vantrelscan ") + (xsvf ? "xsvf" : "svf") +
           " FILE [--adapter N] [--probe NAME|SERIAL] [--tck FREQ] [--dry-run] [--progress]";
}

int adapterIndex(const std::string &text) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError("--adapter needs a number, not \"" + text + "\"", refusedStatus);
    return std::stoi(text);
}

// Progress on stderr each time another tenth of the file is read.
SvfProgress progressPrinter(const std::filesystem::path &file, bool wanted, const char *doing) {
    if (!wanted) return {};
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return {};
    return [size, doing, shown = -1](std::uint64_t bytes, int line) mutable {
        const int tenth = static_cast<int>(bytes * 10 / size);
        if (tenth <= shown) return;
        shown = tenth;
        std::cerr << doing << ' ' << tenth * 10 << "% (line " << line << ")\n";
    };
}

std::string summaryText(const SvfSummary &s) {
    return std::to_string(s.statements) + " statements, " + std::to_string(s.scans) + " scans, " +
           std::to_string(s.compared) + " with TDO compared";
}

// The probe --adapter and --probe name, counted as `chain` counts them, without reading its chain.
FoundProbe pickProbe(const ProbeOptions &options, int adapter) {
    LoadDLL();
    std::vector<std::string> notes;
    std::vector<FoundProbe> probes;
    for (FoundProbe &probe : findProbes(&notes))
        if (options.probe.empty() || probeMatches(probe, options.probe)) probes.push_back(std::move(probe));
    for (const std::string &note : notes) std::cerr << "note: probe layout skipped: " << note << '\n';
    if (probes.empty()) {
        if (const std::string reason = SimulatorLastError(); !reason.empty())
            throw UsageError("simulated adapter: " + reason, refusedStatus);
        throw UsageError(
            options.probe.empty() ? "no probe found" : "--probe " + options.probe + ": no such probe found",
            refusedStatus);
    }
    if (adapter >= static_cast<int>(probes.size()))
        throw UsageError(
            "adapter " + std::to_string(adapter) + " not found (" + std::to_string(probes.size()) + " probes)",
            refusedStatus);
    return std::move(probes[static_cast<std::size_t>(adapter)]);
}

int play(const std::filesystem::path &file, bool xsvf, const ProbeOptions &options, int adapter, bool progress,
         std::ostream &out) {
    FoundProbe probe = pickProbe(options, adapter);
    std::unique_ptr<ScanBackend> backend = probe.makeBackend();
    backend->open();
    if (options.tck) {
        const std::uint32_t set = backend->setTckFrequency(options.tck);
        if (set == 0)
            std::cerr << "note: the probe sets its own TCK; --tck is not used\n";
        else if (set != options.tck)
            std::cerr << "note: TCK " << frequencyText(options.tck) << " asked, set to " << frequencyText(set)
                      << ", the nearest the probe can make\n";
    }
    ScanQueue queue(*backend);
    SvfPlayOptions playOptions;
    playOptions.tckLimit = options.tck;
    playOptions.note = [](const std::string &note) { std::cerr << "note: " << note << '\n'; };
    const SvfProgress printer = progressPrinter(file, progress, "played");
    const SvfSummary summary =
        xsvf ? playXsvfFile(file, queue, playOptions, printer) : playSvfFile(file, queue, playOptions, printer);
    backend->close();
    if (!summary.passed) {
        out.flush();
        std::cerr << svfMismatchText(file.string(), summary.mismatch) << '\n';
        if (summary.mismatch.byte >= 0)
            out << file.string() << ": FAIL at byte " << summary.mismatch.byte << '\n';
        else
            out << file.string() << ": FAIL at line " << summary.mismatch.line << '\n';
        return 1;
    }
    out << file.string() << ": PASS (" << summaryText(summary) << ")\n";
    return 0;
}

int runPlayer(const Args &argsIn, std::ostream &out, bool xsvf) {
    Args args = argsIn;
    try {
        const ProbeOptions options = takeProbeOptions(args);
        const int adapter = adapterIndex(takeOption(args, "--adapter", "0"));
        const bool dryRun = takeFlag(args, "--dry-run");
        const bool progress = takeFlag(args, "--progress");
        if (args.size() != 1 || args[0].starts_with("--")) throw UsageError(usage(xsvf), refusedStatus);
        const std::filesystem::path file = args[0];
        if (dryRun) {
            const SvfProgress printer = progressPrinter(file, progress, "checked");
            const SvfSummary summary =
                xsvf ? checkXsvfFile(file, nullptr, printer) : checkSvfFile(file, nullptr, printer);
            out << file.string() << ": OK, not played (" << summaryText(summary) << ")\n";
            return 0;
        }
        return play(file, xsvf, options, adapter, progress, out);
    } catch (const UsageError &e) {
        throw UsageError(e.message, refusedStatus);
    } catch (const std::exception &e) {
        // A file that cannot be played and a probe that fails alike: nothing was compared.
        throw UsageError(errorText(e), refusedStatus);
    }
}

}  // namespace

int runSvf(const Args &args, std::ostream &out) {
    return runPlayer(args, out, false);
}

int runXsvf(const Args &args, std::ostream &out) {
    return runPlayer(args, out, true);
}

}  // namespace vantrelscan
