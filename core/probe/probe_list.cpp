// SPDX-License-Identifier: GPL-3.0-or-later
// The bus scan over every kind of probe, and the frequencies users ask for.
#include "probe/probe_list.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "chain/interface_backend.h"
#include "link/adapter_scan.h"
#include "link/vantrel_jtag_interface.h"
#include "text/errors.h"
#ifdef VANTREL_HAVE_FTDI
#include "probe/ftdi/ftdi_discovery.h"
#endif
#ifdef VANTREL_HAVE_CMSISDAP
#include "probe/cmsisdap/dap_discovery.h"
#endif

namespace vantrel {

namespace {

constexpr const char *vantrelDescription = "Vantrel JTAG Interface";

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Why an adapter without the JTAG firmware's answer cannot be used, and what to do.
UnusableProbe unusableAdapter(const AdapterFound &adapter) {
    UnusableProbe probe;
    probe.bus = adapter.Bus;
    probe.address = adapter.Address;
    probe.failed = adapter.FirmwareType < 0;
    if (!adapter.Opened)
        probe.reason =
            "it could not be opened to ask for its firmware (no access to the USB device, or another program holds "
            "it)";
    else if (adapter.FirmwareType < 0)
        probe.reason = "the firmware-type request (FUNC_TYPE) failed (result " +
                       std::to_string(adapter.FirmwareResult) +
                       "). Plug the adapter in again; if it stays so, load its JTAG firmware again";
    else
        probe.reason = "it runs firmware type " + std::to_string(adapter.FirmwareType) +
                       ", not the JTAG firmware (type " + std::to_string(firmwareTypeJTAG) +
                       "). Load the JTAG firmware and plug it in again";
    return probe;
}

void addVantrelAdapters(std::vector<FoundProbe> &probes, std::vector<UnusableProbe> *unusable) {
    for (const AdapterFound &adapter : ScanAllAdapters()) {
        if (!adapter.IsJTAG()) {
            if (unusable) unusable->push_back(unusableAdapter(adapter));
            continue;
        }
        FoundProbe probe;
        probe.kind = ProbeKind::Vantrel;
        probe.name = vantrelProbeName;
        probe.description = vantrelDescription;
        probe.bus = adapter.Bus;
        probe.address = adapter.Address;
        probe.device = adapter.Device;
        PUSBDevice dev = adapter.Device;
        probe.makeBackend = [dev] {
            return std::make_unique<JtagInterfaceBackend>(std::make_unique<TVantrelJTAGInterface>(dev));
        };
        probes.push_back(std::move(probe));
    }
}

#ifdef VANTREL_HAVE_FTDI
void addFtdiProbes(std::vector<FoundProbe> &probes, std::vector<std::string> *notes) {
    const ProbeLayoutSet layouts = loadLayouts();
    if (notes)
        for (const LayoutNote &note : layouts.notes()) notes->push_back(note.text());
    std::vector<FtdiProbeEntry> entries;
    try {
        entries = discoverFtdiProbes(layouts);
    } catch (const EAdapterError &e) {
        if (notes) notes->push_back(e.what());
        return;
    }
    for (FtdiProbeEntry &entry : entries) {
        FoundProbe probe;
        probe.kind = ProbeKind::Ftdi;
        probe.name = entry.layout.name;
        probe.description = entry.displayName();
        probe.serial = entry.location.serial;
        probe.bus = entry.location.bus;
        probe.address = entry.location.address;
        probe.channel = entry.location.channel;
        probe.note = entry.note;
        probe.device = nullptr;
        probe.makeBackend = [entry] { return std::unique_ptr<ScanBackend>(entry.makeProbe()); };
        probes.push_back(std::move(probe));
    }
}
#endif

#ifdef VANTREL_HAVE_CMSISDAP
void addDapProbes(std::vector<FoundProbe> &probes, std::vector<std::string> *notes) {
    std::vector<DapProbeEntry> entries;
    try {
        entries = discoverDapProbes();
    } catch (const EAdapterError &e) {
        if (notes) notes->push_back(e.what());
        return;
    }
    for (DapProbeEntry &entry : entries) {
        FoundProbe probe;
        probe.kind = ProbeKind::CmsisDap;
        probe.name = entry.location.product;
        probe.description = entry.displayName();
        probe.serial = entry.location.serial;
        probe.bus = entry.location.bus;
        probe.address = entry.location.address;
        probe.device = nullptr;
        probe.makeBackend = [entry] { return std::unique_ptr<ScanBackend>(entry.makeProbe()); };
        probes.push_back(std::move(probe));
    }
}
#endif

const char *kindKey(ProbeKind kind) {
    switch (kind) {
        case ProbeKind::Vantrel:
            return "vantrel:";
        case ProbeKind::Ftdi:
            return "ftdi:";
        case ProbeKind::CmsisDap:
            return "cmsisdap:";
    }
    return "";
}

}  // namespace

std::string FoundProbe::key() const {
    return kindKey(kind) + std::to_string(bus) + ":" + std::to_string(address) + ":" + std::to_string(channel);
}

std::vector<FoundProbe> findProbes(std::vector<std::string> *notes, std::vector<UnusableProbe> *unusable) {
    std::vector<FoundProbe> probes;
    addVantrelAdapters(probes, unusable);
#ifdef VANTREL_HAVE_FTDI
    addFtdiProbes(probes, notes);
#endif
#ifdef VANTREL_HAVE_CMSISDAP
    addDapProbes(probes, notes);
#endif
#if !defined(VANTREL_HAVE_FTDI) && !defined(VANTREL_HAVE_CMSISDAP)
    (void)notes;
#endif
    return probes;
}

bool probeMatches(const FoundProbe &probe, std::string_view wanted) {
    return sameText(probe.name, wanted) || (!probe.serial.empty() && probe.serial == wanted);
}

// A number, an optional blank, then an optional k, M or G, with an optional "Hz".
std::int64_t parseFrequency(std::string_view text) {
    std::string number;
    std::size_t i = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        number += text[i++];
    if (number.empty() || number == "." || number.find('.') != number.rfind('.')) return -1;
    while (i < text.size() && text[i] == ' ') ++i;
    double scale = 1;
    if (i < text.size()) {
        const char unit = text[i];
        if (unit == 'k' || unit == 'K')
            scale = 1e3, ++i;
        else if (unit == 'M')
            scale = 1e6, ++i;
        else if (unit == 'G')
            scale = 1e9, ++i;
    }
    const std::string_view rest = text.substr(i);
    if (!rest.empty() && !sameText(rest, "Hz")) return -1;
    double value = 0;
    // from_chars: the same in every locale, unlike stod.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) return -1;
    const double hz = value * scale;
    if (!(hz >= 1) || hz > 4e9) return -1;
    return static_cast<std::int64_t>(std::llround(hz));
}

std::string frequencyText(std::uint32_t hz) {
    char text[32];
    if (hz >= 1'000'000)
        std::snprintf(text, sizeof text, "%g MHz", hz / 1e6);
    else if (hz >= 1000)
        std::snprintf(text, sizeof text, "%g kHz", hz / 1e3);
    else
        std::snprintf(text, sizeof text, "%u Hz", hz);
    return text;
}

}  // namespace vantrel
