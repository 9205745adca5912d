// SPDX-License-Identifier: GPL-3.0-or-later
// The TCK each probe was last given, kept in the settings: one line per probe, named by its serial
// number (by its layout's name when it has none) and its channel, then the frequency in hertz.
#pragma once

#include <QString>
#include <cstdint>

#include "settings_store.h"

namespace vantrel {

struct FoundProbe;

// What names the probe in the settings (storedProbeId): "serial:<serial>/<channel>", or
// "layout:<name>/<channel>" for a probe without a serial number (channel A, B, ...).
QString probeSettingId(const FoundProbe &probe);
// The frequency kept for the probe, or 0 when none is.
std::uint32_t storedTck(const XmlPropertyStore &store, const QString &id);
// Keeps hz for the probe, in place of what was kept for it.
void storeTck(XmlPropertyStore &store, const QString &id, std::uint32_t hz);

}  // namespace vantrel
