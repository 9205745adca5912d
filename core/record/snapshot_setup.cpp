// SPDX-License-Identifier: GPL-3.0-or-later
// A chip put as a snapshot saved it.
#include "record/snapshot_setup.h"

#include <algorithm>

#include "model/instruction_use.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "model/pin_map.h"
#include "text/text_utils.h"

namespace vantrel {

void applySnapshotChip(TJTAGDevice &device, const TSnapshotChip *saved, int index, const std::string &source) {
    if (!device.FBSDLFile || !device.FPins) return;
    const auto offered = pinMapNames(device.FBSDLDevice ? *device.FBSDLDevice : *device.FBSDLFile->GetDeviceByIndex(0));
    std::string package = saved ? saved->package : std::string();
    if (std::find(offered.begin(), offered.end(), package) == offered.end())
        package = trimmedCopy(device.FDefaultPinout);
    if (std::find(offered.begin(), offered.end(), package) != offered.end()) device.FPins->SetPinout(package);

    const std::string instruction = saved && !saved->instruction.empty() ? saved->instruction : "SAMPLE";
    const std::string chip = "chip " + std::to_string(index) + " (" + device.FName + ")";
    if (device.OpcodeOf(instruction).empty())
        throw ESnapshotError(source + ": " + chip + " has no instruction " + instruction +
                             " (another BSDL file?); nothing compared");
    if (configuresTheChip(instruction))
        throw ESnapshotError(source + ": " + chip + ": instruction " + instruction +
                             " configures the chip and is never loaded for a snapshot; nothing compared");
    if (instructionDrivesPins(instruction)) device.FPins->releaseOutputs();
    device.SetInstruction(instruction);
}

}  // namespace vantrel
