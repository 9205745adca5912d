// SPDX-License-Identifier: GPL-3.0-or-later
// Which picture a pin map gets: recognised from the package name and the pins' designators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TDrawableICPin;
class TDrawableICPinout;

enum class TPackageLayout {
    None,  // nothing drawn: an empty pin-out
    DIP,   // the three layouts chosen by exact name: "DIP", "TQFP", "MLF"
    TQFP,
    MLF,
    DualInLine,    // two rows of leads, through-hole (notched body)
    SmallOutline,  // two rows, surface-mount (SO, SOIC, TSSOP, DFN, ...)
    QuadLeaded,    // QFP family: gull-wing leads on four sides
    QuadLeadless,  // QFN family: pads across the body outline
    ChipCarrier,   // PLCC, LCC: four sides, pin 1 in the middle of the top side
    GridArray,     // BGA, PGA, LGA, CSP: a top view of the ball grid
};

struct TLayoutChoice {
    TPackageLayout Layout = TPackageLayout::None;
    bool Guessed = false;  // neither the name nor the designators said which package it is
    bool operator==(const TLayoutChoice &) const = default;
};

// The text a pin shows as its package position: its designator, or its number when it has none.
std::string pinDesignator(const TDrawableICPin &pin);

// A grid position "A1", "AC17", "b3": one to three row letters and a column number from 1.
struct TGridPosition {
    std::string Row;  // upper case
    int Column = 0;
};
bool parseGridDesignator(std::string_view designator, TGridPosition &position);

// The package number of a pin for the numbered layouts: its numeric designator, or FNumber when it
// has no designator; 0 when the designator is not a number.
int pinPackageNumber(const TDrawableICPin &pin);

// The exact dispatch first (case-sensitive "DIP", then "TQFP", then "MLF" in the name), then the
// package families by name, then the designators; a map that matches nothing gets a guess.
TLayoutChoice chooseLayout(const TDrawableICPinout &pinout);

// Short names for messages ("grid array", "quad flat no-lead", ...).
const char *layoutName(TPackageLayout layout);
// What the picture says about a guessed layout (German, shown on the picture).
std::string guessedLayoutCaption(TPackageLayout layout);

// Rows of a grid in display order: the rows the pins use, single letters before double letters.
std::vector<std::string> gridRows(const TDrawableICPinout &pinout);

}  // namespace vantrel
