// SPDX-License-Identifier: GPL-3.0-or-later
// Collecting the nets of a netlist while its file is read: nets by name in the order they first
// appear, and the check that no pin stands in two nets.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "netlist/netlist.h"

namespace vantrel {

class NetlistBuilder {
public:
    NetlistBuilder(std::string fileName, std::string format);

    // The net of that name, added with its line when it is new.
    size_t net(const std::string &name, int line);
    // Adds a pin to a net; a pin already in a net is an ESourceError at this line naming both.
    void pin(size_t net, std::string ref, std::string pin, int line);

    const std::string &fileName() const { return FFileName; }
    Netlist take() { return std::move(FNetlist); }

private:
    struct Place {
        size_t net;
        int line;
    };
    std::string FFileName;
    Netlist FNetlist;
    std::map<std::string, size_t> FNetByName;
    std::map<std::pair<std::string, std::string>, Place> FPinPlace;
};

// The text without a leading UTF-8 byte-order mark.
std::string_view withoutByteOrderMark(std::string_view text);

// Throws the empty-file error when text holds nothing but blanks and line breaks.
void requireContent(std::string_view text, const std::string &fileName);

}  // namespace vantrel
