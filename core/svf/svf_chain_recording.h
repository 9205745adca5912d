// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a chain shifts, recorded into an SVF file from a fresh start: the recording sends
// Test-Logic-Reset and loads every chip's instruction again the way the chain loads instructions
// (outputs preloaded), so that the file, played from any state, sets the chain up as it was.
#pragma once

#include <filesystem>
#include <string>

#include "chain/scan_chain.h"
#include "svf/svf_export.h"
#include "text/safe_file_write.h"

namespace vantrel {

class SvfChainRecording {
public:
    // Refuses a file that cannot be written (EFileWriteError) before anything is sent; then routes
    // the chain's batches through the recording and sends the start. `tool` names the writer in
    // the file's header. Throws what the chain throws (the file is not written then).
    SvfChainRecording(TScanChain &chain, const std::filesystem::path &file, const std::string &tool);
    // The chain goes straight to its probe again; a recording not committed leaves no file (one of
    // that name stays as it was).
    ~SvfChainRecording();
    SvfChainRecording(const SvfChainRecording &) = delete;
    SvfChainRecording &operator=(const SvfChainRecording &) = delete;

    // Ends the recording and puts the file in place. Throws EFileWriteError when it cannot be
    // written, EModelError when a batch failed while recording (the file is incomplete then).
    void commit();

    const SvfExport &content() const { return export_; }

private:
    // Notes a batch that failed: what the file holds then is not what was sent.
    class Probe : public SvfRecordingProbe {
    public:
        using SvfRecordingProbe::SvfRecordingProbe;
        void execute(std::span<const ScanOp> ops) override;
        bool failed = false;
    };
    TScanChain *chain_;
    SafeFileStream stream_;
    SvfExport export_;
    Probe probe_;
    bool routed_ = false;
};

}  // namespace vantrel
