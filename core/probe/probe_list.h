// SPDX-License-Identifier: GPL-3.0-or-later
// Every probe the program can drive, found on the bus in one list: Vantrel adapters first, then
// FTDI probe channels and CMSIS-DAP probes (where the build has them), each with what names it and
// a way to open it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chain/scan_backend.h"

namespace vantrel {

enum class ProbeKind { Vantrel, Ftdi, CmsisDap };

// The name of every Vantrel adapter (FoundProbe::name).
inline constexpr const char *vantrelProbeName = "vantrel";

struct FoundProbe {
    ProbeKind kind = ProbeKind::Vantrel;
    std::string name;         // the layout's name ("tigard"); a CMSIS-DAP probe's product string; for a
                              // Vantrel adapter vantrelProbeName
    std::string description;  // for people: "Tigard, Kanal B, Seriennummer TG1234"
    std::string serial;       // empty: none, or not readable
    int bus = 0;
    int address = 0;
    int channel = 0;     // 0 = A
    std::string note;    // what limits the entry, for the user (e.g. no access to its strings)
    const void *device;  // the bus library's record (Vantrel), stable while plugged; null for the others
    // Makes the backend; the probe is opened by the chain that drives it.
    std::function<std::unique_ptr<ScanBackend>()> makeBackend;

    // Stays the same while the probe stays plugged in: kind, bus, address and channel.
    std::string key() const;
};

// A device with a probe's IDs that cannot be used: a Vantrel adapter that could not be asked for its
// firmware, did not answer the request, or runs another firmware.
struct UnusableProbe {
    ProbeKind kind = ProbeKind::Vantrel;
    int bus = 0;
    int address = 0;
    bool failed = false;  // a request failed (or the device could not be opened), as against another firmware
    std::string reason;   // in English: "the firmware-type request failed (result -5); ..."
};

// Vantrel adapters with the JTAG firmware (through the libusb 0.1 binding, which must be loaded),
// then FTDI probe channels, then CMSIS-DAP probes. Layout files that could not be used are noted in
// `notes` ("file:line: message") when given. A bus that cannot be listed adds nothing but a note.
// Adapters that cannot be used are listed in `unusable` when given.
std::vector<FoundProbe> findProbes(std::vector<std::string> *notes = nullptr,
                                   std::vector<UnusableProbe> *unusable = nullptr);

// Whether `wanted` names the probe: its layout name or a CMSIS-DAP probe's product (any case), or
// its serial number.
bool probeMatches(const FoundProbe &probe, std::string_view wanted);

// A TCK frequency as users write it: "1000000", "500k", "6M", "1.5MHz", "400 kHz". -1 when the
// text is not one.
std::int64_t parseFrequency(std::string_view text);
// "6 MHz", "468.75 kHz", "1 kHz", "32 Hz".
std::string frequencyText(std::uint32_t hz);

}  // namespace vantrel
