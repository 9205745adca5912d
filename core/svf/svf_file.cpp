// SPDX-License-Identifier: GPL-3.0-or-later
// Checking and playing SVF files: one pass to check, one to play.
#include "svf/svf_file.h"

#include <system_error>

#include "chain/tap_path.h"
#include "svf/xsvf_reader.h"
#include "text/errors.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Takes every statement without sending anything; refuses what the probe cannot do.
class SvfChecker : public SvfSink {
public:
    SvfChecker(std::string file, const ProbeCapabilities *caps) : file_(std::move(file)), caps_(caps) {}

    void scan(const SvfScan &scan) override {
        ++scans;
        if (!scan.tdo.empty()) ++compared;
        // A probe of whole bytes pads a scan at its start, which a scan that goes on would take in.
        if (caps_ && !caps_->clocksBits && isShiftState(scan.end) && scan.bits % 8 != 0)
            throw ESourceError(file_, scan.line,
                               (scan.byte >= 0 ? "byte " + std::to_string(scan.byte) + ": " : std::string()) +
                                   (scan.command ? scan.command : "scan") + ": " + std::to_string(scan.bits) +
                                   " bits that stay in Shift-DR need a probe that clocks single bits (this one "
                                   "shifts whole bytes), such as an FTDI probe");
    }
    void walk(TTapState from, TTapState, std::span<const TTapState> path, int line) override {
        if (!caps_ || caps_->clocksBits) return;
        for (std::size_t k = 0; k < path.size(); ++k)
            if (path[k] == (k == 0 ? from : path[k - 1]))
                throw ESourceError(file_, line,
                                   std::string("STATE: the path stays in ") + svfStateName(path[k]) +
                                       " for a clock, which this probe cannot clock (it walks to named states "
                                       "only); use a probe that clocks TMS freely, such as an FTDI probe");
    }
    void runTest(TTapState state, std::int64_t clocks, double, TTapState, int line) override {
        if (!caps_ || caps_->clocksBits || clocks == 0) return;
        throw ESourceError(file_, line,
                           "RUNTEST: " + std::to_string(clocks) + " TCK in " + svfStateName(state) +
                               " cannot be clocked by this probe (it walks to named states only); use a probe "
                               "that clocks TCK freely, such as an FTDI probe");
    }
    void frequency(double, int) override {}
    void trst(SvfTrst mode, int line) override {
        if (caps_ && mode == SvfTrst::On && !caps_->hasTrst)
            throw ESourceError(file_, line,
                               "TRST ON: this probe has no nTRST line; its layout must name one, or the file "
                               "must reset the TAP by STATE RESET");
    }

    std::int64_t scans = 0;
    std::int64_t compared = 0;

private:
    std::string file_;
    const ProbeCapabilities *caps_;
};

}  // namespace

std::ifstream openSvfFile(const fs::path &path) {
    const std::string name = path.string();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw EFileOpenError(name);
    if (!fs::is_regular_file(status)) throw EFileOpenError(name, "not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw EFileOpenError(name);
    return in;
}

SvfSummary checkSvfFile(const fs::path &path, const ProbeCapabilities *caps, const SvfProgress &progress) {
    std::ifstream in = openSvfFile(path);
    const std::string name = path.string();
    SvfReader reader(in, name);
    SvfInterpreter interpreter(name);
    SvfChecker checker(name, caps);
    SvfStatement st;
    SvfSummary summary;
    while (reader.next(st)) {
        interpreter.apply(st, checker);
        ++summary.statements;
        if (progress) progress(reader.bytesRead(), reader.line());
    }
    if (in.bad()) throw EFileOpenError(name, "read error");
    if (summary.statements == 0) throw ESourceError(name, 0, "no SVF statement in the file (is it an SVF file?)");
    summary.scans = checker.scans;
    summary.compared = checker.compared;
    return summary;
}

SvfSummary playSvfFile(const fs::path &path, ScanQueue &queue, const SvfPlayOptions &options,
                       const SvfProgress &progress) {
    const ProbeCapabilities caps = queue.backend().capabilities();
    checkSvfFile(path, &caps);
    std::ifstream in = openSvfFile(path);
    const std::string name = path.string();
    SvfReader reader(in, name);
    SvfInterpreter interpreter(name);
    SvfPlayer player(queue, options);
    SvfStatement st;
    SvfSummary summary;
    while (reader.next(st)) {
        const bool isScan = st.command == SvfCommand::Sir || st.command == SvfCommand::Sdr;
        if (isScan) {
            ++summary.scans;
            if (st.hasTdo) ++summary.compared;
        }
        interpreter.apply(st, player);
        ++summary.statements;
        if (player.failed()) {
            summary.passed = false;
            summary.mismatch = player.mismatch();
            return summary;
        }
        if (progress) progress(reader.bytesRead(), reader.line());
    }
    player.finish();
    return summary;
}

SvfSummary checkXsvfFile(const fs::path &path, const ProbeCapabilities *caps, const SvfProgress &progress) {
    std::ifstream in = openSvfFile(path);
    const std::string name = path.string();
    XsvfReader reader(in, name);
    SvfChecker checker(name, caps);
    reader.run(checker, [&] {
        if (progress) progress(reader.bytesRead(), 0);
        return false;
    });
    if (in.bad()) throw EFileOpenError(name, "read error");
    SvfSummary summary;
    summary.statements = reader.commands();
    summary.scans = checker.scans;
    summary.compared = checker.compared;
    return summary;
}

SvfSummary playXsvfFile(const fs::path &path, ScanQueue &queue, const SvfPlayOptions &options,
                        const SvfProgress &progress) {
    const ProbeCapabilities caps = queue.backend().capabilities();
    SvfSummary summary = checkXsvfFile(path, &caps);
    std::ifstream in = openSvfFile(path);
    XsvfReader reader(in, path.string());
    SvfPlayer player(queue, options);
    reader.run(player, [&] {
        if (progress) progress(reader.bytesRead(), 0);
        return player.failed();
    });
    if (player.failed()) {
        summary.passed = false;
        summary.mismatch = player.mismatch();
        return summary;
    }
    player.finish();
    return summary;
}

}  // namespace vantrel
