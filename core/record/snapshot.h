// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots of a board: the captured level of every pin of every chip of a chain, saved as one JSON
// file and compared with the live board later (a golden-board test).
//
// File: {"format": "vantrel-snapshot", "version": 1, "chips": [{"index", "name", "idcode" ("0x1234ABCD"),
// "instruction", "package", "pins": [{"port", "designator", "level" ("0", "1", "z" or "x"),
// "dontcare" (optional, true skips the pin in comparisons)}]}]}, chips in chain order (nearest TDO first).
// "instruction" is what the chip held when read (absent in older files: SAMPLE), "package" the pin map
// its pins were named by (the chip's default package when none was chosen).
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
    std::string port;  // empty when the chip's instruction or package differs
    std::string designator;
    std::string saved, now;  // levels ("0", "1", "z", "x"), instructions or packages
    bool package = false;    // saved and now name packages (port empty)
};

// A chip compared by its IDCODE alone: one side was not read under an instruction that selects the
// boundary register (every pin unknown), so its levels say nothing.
struct TSnapshotIdcodeOnly {
    int chip = 0;
    std::string chipName;
    std::string savedInstruction, nowInstruction;
    bool described = true;  // false: neither side has a pin of it (no BSDL description)
};

struct TSnapshotComparison {
    std::vector<TSnapshotDifference> differences;
    std::vector<TSnapshotIdcodeOnly> idcodeOnly;
    std::size_t pinsCompared = 0;  // pins whose levels were compared, don't-care pins not counted
};

// True when the chip was read under a boundary instruction: some pin has a known level.
bool chipWasRead(const TSnapshotChip &chip);

// The levels the devices captured in their last shift (a device that is null, has no pins or did not
// select its boundary register gives unknown levels), one chip per device, with the IDCODEs read.
TSnapshot takeSnapshot(const std::vector<const TJTAGDevice *> &devices, const std::vector<std::uint32_t> &idcodes);

std::string snapshotJson(const TSnapshot &snapshot);
// Written safely (text/safe_file_write.h): a failure throws EFileWriteError and leaves the file that
// was there as it was.
void saveSnapshot(const std::filesystem::path &file, const TSnapshot &snapshot);
// Reads a snapshot; `source` names it in messages. Throws ESnapshotError.
TSnapshot parseSnapshot(const std::string &text, const std::string &source);
// Throws EFileOpenError as well: a missing file, one that is no regular file, or one too large.
TSnapshot loadSnapshot(const std::filesystem::path &file);

// The differences of the live board from the saved one: pins whose level differs (pins marked
// "don't care" skipped), chips whose instruction differs, and chips read in another package than the
// saved one (their pins not compared). A chip not read on one side is compared by its IDCODE alone
// (idcodeOnly). Throws ESnapshotError, comparing nothing, when the snapshot is of another chain (chip
// count or an IDCODE differs) or names pins a chip read in the same package does not have.
TSnapshotComparison compareBoard(const TSnapshot &saved, const TSnapshot &live, const std::string &source);
// The differences of compareBoard alone.
std::vector<TSnapshotDifference> compareSnapshot(const TSnapshot &saved, const TSnapshot &live,
                                                 const std::string &source);
// One line for a difference: "chip 1 (VT44Q) pin PB(0) [12]: saved 1, now 0".
std::string differenceText(const TSnapshotDifference &difference);
// "chip 1 (VT44Q): not read under a boundary instruction (saved IDCODE, now IDCODE), compared by IDCODE only".
std::string idcodeOnlyText(const TSnapshotIdcodeOnly &chip);

}  // namespace vantrel
