// Translatable texts of the info dialog, with their English defaults.
#pragma once

namespace vantrel {

inline constexpr const char *strLicense = "License";
inline constexpr const char *strChanges = "Changes";
inline constexpr const char *strSystem = "System";
inline constexpr const char *strValue = "Value";
inline constexpr const char *strRating = "Rating";
inline constexpr const char *strOperatingSystem = "Operating System";
inline constexpr const char *strCPU = "CPU";
inline constexpr const char *strMemory = "Memory";
inline constexpr const char *strHarddisk = "Harddisk";
inline constexpr const char *strLanguage = "Language";
inline constexpr const char *strBenchmark = "Benchmark";
inline constexpr const char *strNoX86CPU = "No x86 compatible CPU";
inline constexpr const char *strNotTested = "not tested";

}  // namespace vantrel
