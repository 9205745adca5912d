// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan sample --count N [--pins PINS] --vcd FILE: every pass recorded, written as a value change dump.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "chain/scan_chain.h"
#include "command_line.h"
#include "model/jtag_device.h"

namespace vantrelscan {

struct SampleRecording {
    int count = 0;     // passes to run (and captures to record); 0 when --count is not given
    std::string vcd;   // the file to write; empty when the passes are not recorded
    std::string pins;  // "PIN,K:PIN,..." or empty for every pin
    bool active() const { return !vcd.empty(); }
};

// Takes --count, --vcd and --pins from args; --vcd needs --count, --pins needs --vcd.
SampleRecording takeRecordingOptions(Args &args);

// A device to record: its chain index and the device.
using RecordedDevice = std::pair<int, vantrel::TJTAGDevice *>;

struct RecordingSummary {
    int captures = 0;
    int signals = 0;
    double milliseconds = 0;  // from the first capture to the last
    std::string vcd;
    std::string error;  // why the file was not written; empty when it was
};

// Runs request.count passes of the chain (batched where the probe allows), recording every pin of the devices (the
// first is --device), and writes the chosen pins as a value change dump. Unknown pins are a usage
// error before any pass; a file that cannot be written (text/safe_file_write.h) is one too, and one
// that fails later is reported in the summary, an older file of its name left as it was.
RecordingSummary recordPasses(const SampleRecording &request, const std::vector<RecordedDevice> &devices,
                              vantrel::TScanChain &chain);

}  // namespace vantrelscan
