// SPDX-License-Identifier: GPL-3.0-or-later
// A chain's shifts recorded into an SVF file from Test-Logic-Reset on.
#include "svf/svf_chain_recording.h"

#include "text/errors.h"
#include "text/utils.h"

namespace vantrel {

namespace {

std::vector<const TJTAGDevice *> chipsOf(const TScanChain &chain) {
    std::vector<const TJTAGDevice *> chips;
    chips.reserve(static_cast<std::size_t>(chain.Count()));
    for (int i = 0; i < chain.Count(); ++i) chips.push_back(chain.GetDevices(i));
    return chips;
}

std::vector<std::uint32_t> idcodesOf(const TScanChain &chain) {
    std::vector<std::uint32_t> idcodes;
    idcodes.reserve(static_cast<std::size_t>(chain.Count()));
    for (int i = 0; i < chain.Count(); ++i) idcodes.push_back(chain.IDCode(i));
    return idcodes;
}

SvfExportHeader headerFor(const TScanChain &chain, const std::string &tool) {
    return {tool, utcNowText("%Y-%m-%d %H:%M:%S UTC"), chain.Probe().tckFrequency()};
}

}  // namespace

void SvfChainRecording::Probe::execute(std::span<const ScanOp> ops) {
    try {
        SvfRecordingProbe::execute(ops);
    } catch (...) {
        failed = true;
        throw;
    }
}

SvfChainRecording::SvfChainRecording(TScanChain &chain, const std::filesystem::path &file, const std::string &tool)
    : chain_(&chain),
      stream_(file),
      export_(stream_, chipsOf(chain), idcodesOf(chain), headerFor(chain, tool)),
      probe_(chain.Probe(), export_) {
    std::vector<std::string> held;
    held.reserve(static_cast<std::size_t>(chain.Count()));
    for (int i = 0; i < chain.Count(); ++i) held.push_back(chain.GetDevices(i)->FInstruction);
    chain.RouteThrough(&probe_);
    routed_ = true;
    try {
        chain.Reset();
        // Chip by chip, each preloaded on its way in where its instruction drives pins.
        for (int i = 0; i < chain.Count(); ++i) {
            TJTAGDevice &device = *chain.GetDevices(i);
            if (!held[static_cast<std::size_t>(i)].empty() && held[static_cast<std::size_t>(i)] != device.FInstruction)
                device.SetInstruction(held[static_cast<std::size_t>(i)]);
        }
    } catch (...) {
        chain.RouteThrough(nullptr);
        routed_ = false;
        throw;
    }
}

SvfChainRecording::~SvfChainRecording() {
    if (routed_) chain_->RouteThrough(nullptr);
}

void SvfChainRecording::commit() {
    chain_->RouteThrough(nullptr);
    routed_ = false;
    if (probe_.failed) throw EModelError("the probe failed while the SVF file was recorded; the file was not written");
    export_.finish();
    stream_.commit();
}

}  // namespace vantrel
