// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a chip as a snapshot chip was read, before it is read again: the same package and the same
// instruction, so that a file saved in the window and one saved by vantrelscan compare alike.
#pragma once

#include <string>

#include "record/snapshot.h"

namespace vantrel {

// Chooses the package the snapshot names where the device offers it (else, and for none, its
// default), then loads the instruction it names (SAMPLE for none) through the chain, which preloads
// the update latches first. A snapshot keeps levels read, never levels driven: before an instruction
// that drives pins every output of the device is released. Throws ESnapshotError (naming `source`
// and the chip at `index`) for an instruction the device lacks or that configures the chip.
void applySnapshotChip(TJTAGDevice &device, const TSnapshotChip *saved, int index, const std::string &source);

}  // namespace vantrel
