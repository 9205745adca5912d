// SPDX-License-Identifier: GPL-3.0-or-later
// The model's translatable messages with their German default texts, spelled as shipped.
#pragma once

namespace vantrel {

inline constexpr const char *strUnknownIC = "Unbekanntes IC Herst.:%.2x Part.: %.4x Version: %.1x";
inline constexpr const char *strUnknownCellType = "Unkebannter Boundary Scan Cell Type %s";
inline constexpr const char *strUnknownRsltType = "Unkebannter Boundary Scan Rslt Typ %s";

}  // namespace vantrel
