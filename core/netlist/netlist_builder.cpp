// SPDX-License-Identifier: GPL-3.0-or-later
#include "netlist/netlist_builder.h"

#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

NetlistBuilder::NetlistBuilder(std::string fileName, std::string format) : FFileName(std::move(fileName)) {
    FNetlist.format = std::move(format);
}

size_t NetlistBuilder::net(const std::string &name, int line) {
    const auto [it, added] = FNetByName.emplace(name, FNetlist.nets.size());
    if (added) FNetlist.nets.push_back(NetlistNet{name, {}, line});
    return it->second;
}

void NetlistBuilder::pin(size_t net, std::string ref, std::string pin, int line) {
    const auto [it, added] = FPinPlace.emplace(std::make_pair(ref, pin), Place{net, line});
    if (!added) {
        const std::string what = "pin " + ref + "." + pin;
        const Place &first = it->second;
        const std::string &name = FNetlist.nets[net].name;
        if (first.net == net)
            throw ESourceError(FFileName, line,
                               what + " is listed twice in net \"" + name + "\" (lines " + std::to_string(first.line) +
                                   " and " + std::to_string(line) + "); a pin belongs to one net once");
        throw ESourceError(FFileName, line,
                           what + " stands in two nets: \"" + FNetlist.nets[first.net].name + "\" (line " +
                               std::to_string(first.line) + ") and \"" + name + "\" (line " + std::to_string(line) +
                               "); a pin belongs to one net");
    }
    FNetlist.nets[net].pins.push_back(NetlistPin{std::move(ref), std::move(pin), line});
}

std::string_view withoutByteOrderMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

void requireContent(std::string_view text, const std::string &fileName) {
    if (trimmed(text).empty())
        throw ESourceError(fileName, 1, "the file is empty; expected a netlist (KiCad, IPC-D-356 or CSV)");
}

}  // namespace vantrel
