// SPDX-License-Identifier: GPL-3.0-or-later
// Binding the board file and its netlist to the chain read.
#include "board/board_nets.h"

#include <algorithm>
#include <map>

#include "chain/scan_chain.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "model/package_choice.h"
#include "netlist/netlist.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {
namespace {

std::string hex8(std::uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
    return text;
}

bool namedIn(const std::vector<std::string> &names, const std::string &net) {
    return std::any_of(names.begin(), names.end(), [&](const std::string &n) { return equalsNoCase(n, net); });
}

int positionOf(const BoardFile &board, const BoardPart &part, const TScanChain &chain, const std::vector<int> &taken) {
    const std::string file = board.file.string();
    if (part.position >= 0) {
        if (part.position >= chain.Count())
            throw ESourceError(file, 0,
                               "part " + part.ref + ": chain position " + std::to_string(part.position) +
                                   " does not exist, the chain has " + std::to_string(chain.Count()) + " chips");
        if (!idcodeMatches(part.idcode, chain.IDCode(part.position)))
            throw ESourceError(file, 0,
                               "part " + part.ref + ": the chip at chain position " + std::to_string(part.position) +
                                   " reads IDCODE " + hex8(chain.IDCode(part.position)) + ", the board file expects " +
                                   part.idcode);
        return part.position;
    }
    std::string read;
    for (int i = 0; i < chain.Count(); ++i) {
        if (idcodeMatches(part.idcode, chain.IDCode(i)) && std::find(taken.begin(), taken.end(), i) == taken.end())
            return i;
        read += (read.empty() ? "" : ", ") + hex8(chain.IDCode(i));
    }
    throw ESourceError(file, 0,
                       "part " + part.ref + " (IDCODE " + part.idcode + ") is not in the chain; its chips read " +
                           (read.empty() ? std::string("nothing") : read));
}

void checkFile(const BoardFile &board, const BoardPart &part, const TJTAGDevice &device, int chip) {
    const std::string where =
        "part " + part.ref + " (" + device.FName + ", chain position " + std::to_string(chip) + ")";
    if (!device.FBSDLFile || !device.FBSDLDevice)
        throw ESourceError(board.file.string(), 0,
                           where + " has no BSDL file: add its folder with --data or name the file in \"bsdl\"");
    if (!part.bsdl.empty()) {
        std::error_code ec;
        const auto wanted = std::filesystem::weakly_canonical(board.resolved(part.bsdl), ec);
        const auto used = std::filesystem::weakly_canonical(device.MatchedFile(), ec);
        if (wanted != used)
            throw ESourceError(board.file.string(), 0,
                               where + " is read with " + device.MatchedFile().filename().string() +
                                   ", not with the file the board names (" + part.bsdl.string() + ")");
    }
}

std::string upper(const std::string &text) {
    return upperAscii(text);
}

}  // namespace

std::string BoardPin::text() const {
    std::string text = ref + " pin " + pin;
    if (jtag && !equalsNoCase(jtag->FName, pin)) text += " (" + jtag->FName + ")";
    return text;
}

std::vector<int> BoundBoard::testableNets() const {
    std::vector<int> list;
    for (size_t i = 0; i < nets.size(); ++i)
        if (nets[i].kind == NetKind::Testable) list.push_back(static_cast<int>(i));
    return list;
}

std::string BoundBoard::netMembersText(const BoardNet &net) const {
    std::string text;
    for (const int p : net.pins)
        text +=
            (text.empty() ? "" : ", ") + pins[static_cast<size_t>(p)].ref + " pin " + pins[static_cast<size_t>(p)].pin;
    for (const std::string &other : net.others) {  // "R3.1" as "R3 pin 1"
        const size_t dot = other.rfind('.');
        text += (text.empty() ? "" : ", ") + other.substr(0, dot) + " pin " + other.substr(dot + 1);
    }
    return text;
}

std::vector<BoundPart> bindParts(const BoardFile &board, TScanChain &chain) {
    std::vector<BoundPart> bound;
    std::vector<int> taken;
    for (const BoardPart &part : board.parts) {
        const int chip = positionOf(board, part, chain, taken);
        taken.push_back(chip);
        TJTAGDevice &device = *chain.GetDevices(chip);
        checkFile(board, part, device, chip);
        const std::string package = packageNamed(device, part.package);
        if (package.empty())
            throw ESourceError(board.file.string(), 0,
                               "part " + part.ref + ": package \"" +
                                   (part.package.empty() ? trimmedCopy(device.FDefaultPinout) : part.package) +
                                   "\" not found; " + device.FName + " offers: " + packageListText(device));
        if (device.FPins->FPinout != package) device.FPins->SetPinout(package);
        bound.push_back({&part, chip, &device});
    }
    return bound;
}

BoundBoard bindBoard(const BoardFile &board, const Netlist &netlist, const std::string &netlistFile,
                     TScanChain &chain) {
    BoundBoard result;
    result.parts = bindParts(board, chain);

    // Per part, its package pins by designator (upper case).
    std::map<std::string, std::pair<const BoundPart *, std::map<std::string, TJTAGPin *>>> byRef;
    for (const BoundPart &part : result.parts) {
        auto &entry = byRef[upper(part.part->ref)];
        entry.first = &part;
        for (int i = 0; i < part.device->FPins->Count(); ++i) {
            TJTAGPin *pin = part.device->FPins->Get(i);
            entry.second[upper(pin->FDesignator)] = pin;
        }
    }
    std::map<const TJTAGPin *, int> pinIndex;
    auto addPin = [&](const BoundPart &part, const std::string &designator, TJTAGPin *pin, int net) {
        if (const auto known = pinIndex.find(pin); known != pinIndex.end()) return known->second;
        result.pins.push_back({part.part->ref, designator, part.chip, pin, net});
        return pinIndex[pin] = static_cast<int>(result.pins.size() - 1);
    };

    for (const NetlistNet &source : netlist.nets) {
        BoardNet net{source.name, source.line, NetKind::Untestable, {}, {}, -1, {}};
        const int netIndex = static_cast<int>(result.nets.size());
        for (const NetlistPin &member : source.pins) {
            const auto part = byRef.find(upper(member.ref));
            if (part == byRef.end()) {
                net.others.push_back(member.ref + "." + member.pin);
                continue;
            }
            const BoundPart &bound = *part->second.first;
            const auto pin = part->second.second.find(upper(member.pin));
            if (pin == part->second.second.end())
                throw ESourceError(netlistFile, member.line,
                                   member.ref + " has no pin \"" + member.pin + "\" in package " +
                                       bound.device->FPins->FPinout + " of " + bound.device->FName + " (" +
                                       bound.device->MatchedFile().filename().string() +
                                       "): check the part's package in the board file");
            if (pin->second->CellCount() == 0) {  // a supply or JTAG pin: on the net, but not reachable
                net.others.push_back(member.ref + "." + member.pin);
                continue;
            }
            net.pins.push_back(addPin(bound, member.pin, pin->second, netIndex));
        }
        result.nets.push_back(std::move(net));
    }

    for (const BoardHold &hold : board.holds) {
        TJTAGPin *pin = nullptr;
        const auto part = byRef.find(upper(hold.ref));
        if (part != byRef.end())
            if (const auto found = part->second.second.find(upper(hold.pin)); found != part->second.second.end())
                pin = found->second;
        if (!pin || !pin->CanDrive())
            throw ESourceError(
                board.file.string(), 0,
                "hold " + hold.ref + "." + hold.pin +
                    ": no pin of that name that can drive (an output or bidirectional pin of the package)");
        result.holds.emplace_back(addPin(*part->second.first, hold.pin, pin, -1), hold.high);
    }

    for (BoardNet &net : result.nets) {
        std::vector<int> fixed, switchable;
        bool held = false;
        for (const int p : net.pins) {
            const TJTAGPin &pin = *result.pins[static_cast<size_t>(p)].jtag;
            held = held ||
                   std::any_of(result.holds.begin(), result.holds.end(), [&](const auto &h) { return h.first == p; });
            if (pin.readsPad()) net.receivers.push_back(p);
            if (!pin.CanDrive()) continue;
            if (!pin.hasControlCell())
                fixed.push_back(p);
            else if (pin.FParent->sharingControl(pin).empty())
                switchable.push_back(p);
        }
        if (fixed.size() > 1)
            throw ESourceError(netlistFile, net.line,
                               "net " + net.name + " is driven by " +
                                   result.pins[static_cast<size_t>(fixed[0])].text() + " and " +
                                   result.pins[static_cast<size_t>(fixed[1])].text() +
                                   ", outputs that no control cell switches off: under EXTEST they would drive "
                                   "against each other; the board cannot be tested this way");
        if (isPowerNetName(net.name) || namedIn(board.powerNets, net.name))
            net.kind = NetKind::Power;
        else if (namedIn(board.noDrive, net.name))
            net.kind = NetKind::NotDriven;
        else if (held)
            net.kind = NetKind::Held;
        else if (!fixed.empty() || !switchable.empty())
            net.kind = net.receivers.empty() ? NetKind::Untestable : NetKind::Testable;
        else
            net.kind = net.receivers.empty() ? NetKind::Untestable : NetKind::ObserveOnly;
        if (net.kind == NetKind::Testable) net.driver = fixed.empty() ? switchable.front() : fixed.front();
        if (!fixed.empty() && net.kind != NetKind::Testable)
            result.notes.push_back("net " + net.name + ": " + result.pins[static_cast<size_t>(fixed[0])].text() +
                                   " is an output no control cell switches off; it drives the net during the test");
    }
    for (const BoundPart &part : result.parts)
        if (std::none_of(result.pins.begin(), result.pins.end(),
                         [&](const BoardPin &p) { return p.chip == part.chip; }))
            result.notes.push_back("part " + part.part->ref + " has no pin on a net of the netlist");
    return result;
}

}  // namespace vantrel
