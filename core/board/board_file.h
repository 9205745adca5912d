// SPDX-License-Identifier: GPL-3.0-or-later
// The board file of the interconnect test (JSON): the boundary-scan parts with their reference
// designators, where they sit in the chain, their BSDL files and packages; the power nets, the nets
// the test must not drive and the pins it holds at a level.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct BoardPart {
    std::string ref;    // "U1"
    int position = -1;  // chain position, nearest TDO 0; -1: found by its IDCODE
    // The IDCODE the chip must read, 8 hexadecimal digits where X matches any digit ("X4BA00477").
    std::string idcode;
    std::filesystem::path bsdl;  // empty: found by IDCODE in the library
    std::string package;         // empty: the file's default package
};

struct BoardHold {
    std::string ref;
    std::string pin;  // the package pin ("23", "B4")
    bool high = false;
};

struct BoardFile {
    std::filesystem::path file;     // where it was read from (relative names are relative to its folder)
    std::filesystem::path netlist;  // empty: none named
    std::filesystem::path startup;  // the chain's start-up sequence (SVF or XSVF); empty: none
    std::vector<BoardPart> parts;
    std::vector<std::string> powerNets;  // besides those known by name (isPowerNetName)
    std::vector<std::string> noDrive;    // nets the test leaves undriven: resets, clocks, enables
    std::vector<BoardHold> holds;
    // The part of the reference designator, or null.
    const BoardPart *part(const std::string &ref) const;
    // A name of the file made absolute against the board file's folder.
    std::filesystem::path resolved(const std::filesystem::path &name) const;
};

// Throws ESourceError naming the file and, for JSON that does not parse, the line; for a wrong
// field, where it is ("part 2 (U3): \"position\" must be a whole number of 0 or more").
BoardFile parseBoardFile(const std::string &text, const std::filesystem::path &file);
BoardFile readBoardFile(const std::filesystem::path &file);
std::string boardFileText(const BoardFile &board);

// Whether an IDCODE pattern as the board file writes it matches the chip's IDCODE; an empty
// pattern matches any.
bool idcodeMatches(const std::string &pattern, std::uint32_t idcode);

// Ground and supply nets known by their names: GND, AGND, VSS, VCC*, VDD*, +3V3, 5V, -12V, ...
// (without regard to case, a leading hierarchy path "/sheet/" left out).
bool isPowerNetName(const std::string &net);

}  // namespace vantrel
