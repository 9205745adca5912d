// SPDX-License-Identifier: GPL-3.0-or-later
// Learning the nets of a known-good board.
#include "board/board_learn.h"

#include <map>
#include <set>

#include "board/interconnect_run.h"
#include "chain/net_check.h"
#include "chain/scan_chain.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "netlist/netlist.h"
#include "text/error_info.h"
#include "text/errors.h"

namespace vantrel {

LearnedBoard learnNets(TScanChain &chain, const std::vector<BoundPart> &parts,
                       const std::function<void(int, int)> &progress, const std::function<bool()> &cancelled) {
    std::map<int, const BoundPart *> byChip;
    for (const BoundPart &part : parts) byChip[part.chip] = &part;

    // The pins that may be driven alone: an output with a control cell of its own.
    std::vector<std::pair<const BoundPart *, TJTAGPin *>> drivers;
    for (const BoundPart &part : parts)
        for (int i = 0; i < part.device->FPins->Count(); ++i) {
            TJTAGPin *pin = part.device->FPins->Get(i);
            if (pin->CanDrive() && pin->hasControlCell() && pin->FParent->sharingControl(*pin).empty())
                drivers.emplace_back(&part, pin);
        }

    LearnedBoard learned;
    std::set<std::pair<int, std::string>> onNet;  // (chip, designator) of pins already on a learned net
    int done = 0;
    for (const auto &[part, pin] : drivers) {
        if (cancelled && cancelled()) {
            chain.ExtestAllReleased();
            throw InterconnectCancelled();
        }
        if (!onNet.contains({part->chip, pin->FDesignator})) {
            try {
                const NetCheckResult result = followingPins(chain, *pin);
                std::vector<std::pair<std::string, std::string>> net;
                for (const NetPin &follower : result.following)
                    if (const auto found = byChip.find(follower.chip); found != byChip.end())
                        net.emplace_back(found->second->part->ref, follower.designator);
                if (!net.empty()) {
                    net.insert(net.begin(), {part->part->ref, pin->FDesignator});
                    for (const auto &[ref, designator] : net)
                        for (const auto &[chip, bound] : byChip)
                            if (bound->part->ref == ref) onNet.insert({chip, designator});
                    learned.nets.push_back(std::move(net));
                }
            } catch (const EModelError &e) {
                if (e.kind() != ErrorKind::NetCheckRefused) throw;
                learned.notes.push_back(part->part->ref + " pin " + pin->FDesignator + " left out: " + e.what());
            }
        }
        if (progress) progress(++done, static_cast<int>(drivers.size()));
    }
    return learned;
}

Netlist learnedNetlist(const LearnedBoard &learned) {
    Netlist netlist;
    netlist.format = "csv";
    for (const auto &net : learned.nets) {
        NetlistNet entry;
        entry.name = net.front().first + "_" + net.front().second;
        for (const auto &[ref, designator] : net) entry.pins.push_back({ref, designator, 0});
        netlist.nets.push_back(std::move(entry));
    }
    return netlist;
}

}  // namespace vantrel
