// SPDX-License-Identifier: GPL-3.0-or-later
// An SVF or XSVF file played a few statements at a time, so that a window can show its progress and
// stop it between two statements; the whole file is checked against the probe before anything is
// sent, as playSvfFile does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "svf/svf_file.h"
#include "svf/xsvf_reader.h"

namespace vantrel {

class SvfPlayback {
public:
    // Checks the whole file against the queue's probe (throws as checkSvfFile, checkXsvfFile: then
    // nothing was sent) and opens it for playing; an XSVF file when `xsvf`.
    SvfPlayback(const std::filesystem::path &file, bool xsvf, ScanQueue &queue, SvfPlayOptions options = {});
    SvfPlayback(const SvfPlayback &) = delete;
    SvfPlayback &operator=(const SvfPlayback &) = delete;
    ~SvfPlayback();

    // Plays up to `statements` more statements (XSVF: commands). False once the file is played to
    // its end or a TDO differed (summary().passed says which). Throws EAdapterError when the probe
    // fails.
    bool step(int statements);
    bool done() const { return done_; }
    // Stops between two statements: what is queued goes to the probe, then the controller walks to
    // Run-Test/Idle, a state every chip keeps its instruction in.
    void stop();

    // The statements, scans and compared scans played so far (XSVF: the whole file's, as checked),
    // and the mismatch once one stopped the play.
    const SvfSummary &summary() const { return summary_; }
    std::uint64_t bytesRead() const;
    std::uint64_t fileSize() const { return size_; }
    // The line reached (0 for XSVF).
    int line() const;

private:
    std::ifstream in_;
    std::string name_;
    std::uint64_t size_ = 0;
    ScanQueue *queue_;
    SvfPlayer player_;
    std::optional<SvfReader> svf_;
    std::optional<SvfInterpreter> interpreter_;
    std::optional<XsvfReader> xsvf_;
    SvfStatement statement_;
    SvfSummary summary_;
    bool done_ = false;

    void finish();
};

}  // namespace vantrel
