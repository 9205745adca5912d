// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test's results in the window's language: a fault's kind, the pins it concerns
// and the summary line of a run.
#pragma once

#include <QString>

#include "board/board_nets.h"
#include "board/interconnect_run.h"

namespace vantrel {

// "Kurzschluss (wired-AND)", "Unterbrechung", "hängt auf 0", ...
QString faultKindText(const InterconnectFault &fault);
// The pins that read wrong ("U3.13, U1.40"); for a fault that names none (a short), the
// boundary-scan pins of its nets.
QString faultPinsText(const InterconnectFault &fault, const BoundBoard &board);
// "FAIL: 2 Fehler. 6 Netze geprüft, 8 Vektoren. Netze: 6 prüfbar, 1 Versorgung"
QString summaryText(const InterconnectReport &report, const BoundBoard &board);

}  // namespace vantrel
