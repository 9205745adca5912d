// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots of a board: the captured level of every pin of every chip of a chain, saved as one JSON
// file and compared with the live board later (a golden-board test).
//
// File: {"format": "vantrel-snapshot", "version": 1, "chips": [{"index", "name", "idcode" ("0x1234ABCD"),
// "instruction", "package", "pins": [{"port", "designator", "level" ("0", "1", "z" or "x"),
// "dontcare" (optional, true skips the pin in comparisons)}]}]}, chips in chain order (nearest TDO first).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/recording.h"

namespace vantrel {

class TJTAGDevice;

// A snapshot file that cannot be read or does not fit the chain; the message says which file, what
// and where.
class ESnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSnapshotPin {
    std::string port;
    std::string designator;
    TLevel level = TLevel::Unknown;
    bool dontCare = false;
};

struct TSnapshotChip {
    std::string name;
    std::uint32_t idcode = 0;
    std::string instruction;
    std::string package;
    std::vector<TSnapshotPin> pins;
};

struct TSnapshot {
    std::vector<TSnapshotChip> chips;
};

struct TSnapshotDifference {
    int chip = 0;  // index in the chain
    std::string chipName;
    std::string port;  // empty when the chip's instruction differs
    std::string designator;
    std::string saved, now;  // levels ("0", "1", "z", "x") or instructions
};

// The levels the devices captured in their last shift (a device that is null, has no pins or did not
// select its boundary register gives unknown levels), one chip per device, with the IDCODEs read.
TSnapshot takeSnapshot(const std::vector<const TJTAGDevice *> &devices, const std::vector<std::uint32_t> &idcodes);

std::string snapshotJson(const TSnapshot &snapshot);
// Throws EFileOpenError when the file cannot be written.
void saveSnapshot(const std::filesystem::path &file, const TSnapshot &snapshot);
// Reads a snapshot; `source` names it in messages. Throws ESnapshotError.
TSnapshot parseSnapshot(const std::string &text, const std::string &source);
TSnapshot loadSnapshot(const std::filesystem::path &file);

// The differences of the live board from the saved one: pins whose level differs (pins marked
// "don't care" skipped) and chips whose instruction differs. Throws ESnapshotError, comparing nothing,
// when the snapshot is of another chain (chip count or an IDCODE differs), of another package, or names
// pins the live chip does not have.
std::vector<TSnapshotDifference> compareSnapshot(const TSnapshot &saved, const TSnapshot &live,
                                                 const std::string &source);
// One line for a difference: "chip 1 (VT44Q) pin PB(0) [12]: saved 1, now 0".
std::string differenceText(const TSnapshotDifference &difference);

}  // namespace vantrel
