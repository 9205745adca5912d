// SPDX-License-Identifier: GPL-3.0-or-later
// Translatable texts of the info dialog, with their English defaults (the context "vantrel::TfInfo" of the
// translation files).
#pragma once

#include <QtGlobal>

namespace vantrel {

inline constexpr const char *strLicense = QT_TRANSLATE_NOOP("vantrel::TfInfo", "License");
inline constexpr const char *strChanges = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Changes");
inline constexpr const char *strSystem = QT_TRANSLATE_NOOP("vantrel::TfInfo", "System");
inline constexpr const char *strValue = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Value");
inline constexpr const char *strRating = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Rating");
inline constexpr const char *strOperatingSystem = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Operating System");
inline constexpr const char *strCPU = QT_TRANSLATE_NOOP("vantrel::TfInfo", "CPU");
inline constexpr const char *strMemory = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Memory");
inline constexpr const char *strHarddisk = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Harddisk");
inline constexpr const char *strLanguage = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Language");
inline constexpr const char *strBenchmark = QT_TRANSLATE_NOOP("vantrel::TfInfo", "Benchmark");
inline constexpr const char *strNoX86CPU = QT_TRANSLATE_NOOP("vantrel::TfInfo", "No x86 compatible CPU");
inline constexpr const char *strNotTested = QT_TRANSLATE_NOOP("vantrel::TfInfo", "not tested");

}  // namespace vantrel
