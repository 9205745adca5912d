// SPDX-License-Identifier: GPL-3.0-or-later
// Recording the passes of vantrelscan sample and writing them as a value change dump.
#include "sample_recording.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "error_text.h"
#include "record/recording.h"
#include "record/vcd_writer.h"
#include "text/safe_file_write.h"
#include "text/text_utils.h"

namespace vantrelscan {

using namespace vantrel;

namespace {

// At most the ring's size: every capture asked for is kept and written.
int parseCaptureCount(const std::string &text) {
    if (text.empty() || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError("--count needs a number, not \"" + text + "\"");
    const int value = std::stoi(text);
    if (value < 1) throw UsageError("--count must be at least 1");
    if (static_cast<std::size_t>(value) > TRecording::kDefaultCapacity)
        throw UsageError("--count must be at most " + std::to_string(TRecording::kDefaultCapacity));
    return value;
}

// The signals named by --pins: "PIN" a pin of the first device, "K:PIN" one of device K.
std::vector<int> chosenSignals(const std::string &list, const std::vector<RecordedDevice> &devices,
                               const TRecording &recording) {
    std::vector<int> signals;
    for (const std::string &item : splitList(list)) {
        const TJTAGDevice *device = devices.front().second;
        std::string name = item;
        if (const auto colon = item.find(':'); colon != std::string::npos) {
            const std::string index = item.substr(0, colon);
            const auto it = std::find_if(devices.begin(), devices.end(),
                                         [&](const RecordedDevice &d) { return std::to_string(d.first) == index; });
            if (it == devices.end())
                throw UsageError(std::string("--pins: device ")
                                     .append(index)
                                     .append(" in \"")
                                     .append(item)
                                     .append("\" is not recorded (use --device or --watch)"));
            device = it->second;
            name = item.substr(colon + 1);
        }
        const TJTAGPin *pin = device->FPins->GetPin(name);
        if (!pin)
            throw UsageError("--pins: pin \"" + name + "\" not found in package " + device->FPins->FPinout + " of " +
                             device->FName);
        int p = 0;
        while (device->FPins->Get(p) != pin) ++p;
        const int signal = recording.SignalOf(device, p);
        if (std::find(signals.begin(), signals.end(), signal) == signals.end()) signals.push_back(signal);
    }
    if (signals.empty()) throw UsageError("--pins names no pin");
    return signals;
}

}  // namespace

SampleRecording takeRecordingOptions(Args &args) {
    SampleRecording request;
    const std::string count = takeOption(args, "--count", "");
    request.vcd = takeOption(args, "--vcd", "");
    request.pins = takeOption(args, "--pins", "");
    if (!request.vcd.empty() && count.empty()) throw UsageError("--vcd FILE needs --count N");
    if (!request.pins.empty() && request.vcd.empty()) throw UsageError("--pins needs --count N and --vcd FILE");
    if (!count.empty()) request.count = parseCaptureCount(count);
    return request;
}

RecordingSummary recordPasses(const SampleRecording &request, const std::vector<RecordedDevice> &devices,
                              TScanChain &chain) {
    TRecording recording(static_cast<std::size_t>(request.count));
    std::vector<const TJTAGDevice *> recorded;
    std::vector<std::string> names;
    for (const auto &[index, device] : devices) {
        recorded.push_back(device);
        names.push_back(device->FName + "_" + std::to_string(index));
    }
    recording.Start(recorded, names);
    const std::vector<int> signals =
        request.pins.empty() ? std::vector<int>{} : chosenSignals(request.pins, devices, recording);
    // The file is checked and its temporary made before the passes, so a place that cannot be
    // written stops here; the dump goes into the temporary and replaces the file at the end.
    std::optional<SafeFileStream> file;
    try {
        file.emplace(request.vcd);
    } catch (const EFileWriteError &e) {
        throw UsageError("cannot write the recording to \"" + e.file() + "\": " + e.reason());
    }

    chain.ShiftDataPathRepeated(request.count, [&](std::chrono::steady_clock::time_point at) {
        recording.CaptureAt(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
    });
    RecordingSummary summary;
    summary.captures = static_cast<int>(recording.Size());
    summary.signals = signals.empty() ? recording.SignalCount() : static_cast<int>(signals.size());
    summary.milliseconds =
        static_cast<double>(recording.Time(recording.End() - 1) - recording.Time(recording.Begin())) / 1e6;
    summary.vcd = request.vcd;
    try {
        writeVcd(*file, recording, signals);
        file->commit();
    } catch (const std::exception &e) {
        summary.error =
            errorText(e) + "; the recording of " + std::to_string(summary.captures) + " captures was not saved";
    }
    return summary;
}

}  // namespace vantrelscan
