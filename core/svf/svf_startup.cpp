// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up sequences: played whole or not at all, a mismatch worded with its place in the file.
#include "svf/svf_startup.h"

#include "svf/svf_file.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

bool isXsvf(const std::filesystem::path &file) {
    return upperAscii(file.extension().string()) == ".XSVF";
}

}  // namespace

void playStartupSequence(const std::filesystem::path &file, ScanQueue &queue) {
    ScanBackend &probe = queue.backend();
    const std::uint32_t tck = probe.tckFrequency();
    SvfPlayOptions options;
    options.tckLimit = tck;
    const SvfSummary summary = isXsvf(file) ? playXsvfFile(file, queue, options) : playSvfFile(file, queue, options);
    if (tck != 0 && probe.tckFrequency() != tck) probe.setTckFrequency(tck);
    if (summary.passed) return;
    const SvfMismatch &m = summary.mismatch;
    const std::string name = file.string();
    const std::string text = svfMismatchText(name, m);
    const std::string place = m.byte >= 0 ? name + ": " : sourcePlace(name, m.line);
    throw ESourceError(name, m.byte >= 0 ? 0 : m.line, text.substr(place.size()));
}

TScanChain::StartupSequence startupSequence(const std::filesystem::path &file) {
    return {file, [file](ScanQueue &queue) { playStartupSequence(file, queue); }};
}

}  // namespace vantrel
