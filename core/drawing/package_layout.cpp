// SPDX-License-Identifier: GPL-3.0-or-later
// Package recognition: the exact names first, then package families by name, then designators.
#include "drawing/package_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "drawing/drawable_ic_pinout.h"

namespace vantrel {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letter parts of the name's words: "LQFP64_PACKAGE" gives LQFP and PACKAGE, "R_LQ048_D" gives
// R, LQ and D, "P_BGA516_2727" gives P and BGA. Upper case.
std::vector<std::string> nameWords(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    bool inDigits = false;
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (const char c : name) {
        if (isAsciiLetter(c)) {
            if (inDigits) flush();
            inDigits = false;
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (isAsciiDigit(c)) {
            inDigits = true;
        } else {
            flush();
            inDigits = false;
        }
    }
    flush();
    return words;
}

// One package family: words that contain one of `within`, or are exactly one of `exact`.
struct Family {
    TPackageLayout layout;
    std::vector<std::string_view> within;
    std::vector<std::string_view> exact;
};

// In this order: a "QFN" must not be taken for a "QFP", nor a "PLCC" for anything else.
const std::array<Family, 6> &families() {
    static const std::array<Family, 6> list{{
        {TPackageLayout::GridArray,
         {"BGA", "CSP", "PGA", "LGA"},
         {"FBG", "FCG", "FG", "FF", "FFG", "SBG", "CSG", "CLG", "CPG", "BC", "BGC", "FT", "FTG"}},
        {TPackageLayout::QuadLeadless, {"QFN", "QFPN", "MLF", "MLP", "LLP", "WQN", "VQN", "HQN"}, {"QN"}},
        {TPackageLayout::QuadLeaded, {"QFP", "LQP", "TQP"}, {"LQ", "TQ", "PQ", "VQ", "CQ", "HQ", "MQ"}},
        {TPackageLayout::ChipCarrier, {"PLCC", "LCC"}, {"FK", "FN", "PLC"}},
        {TPackageLayout::DualInLine, {"DIP"}, {"NT", "JT"}},
        {TPackageLayout::SmallOutline,
         {"SOIC", "SOP", "SOJ", "TSOP", "DFN", "SON"},
         {"SO", "DW", "DB", "PW", "DL", "DGG", "DGV"}},
    }};
    return list;
}

TPackageLayout familyByName(std::string_view name) {
    const std::vector<std::string> words = nameWords(name);
    for (const Family &family : families())
        for (const std::string &word : words) {
            for (std::string_view part : family.within)
                if (word.find(part) != std::string::npos) return family.layout;
            for (std::string_view whole : family.exact)
                if (word == whole) return family.layout;
        }
    return TPackageLayout::None;
}

bool numberedLayout(TPackageLayout layout) {
    return layout != TPackageLayout::None && layout != TPackageLayout::GridArray;
}

}  // namespace

std::string pinDesignator(const TDrawableICPin &pin) {
    return pin.FDesignator.empty() ? std::to_string(pin.FNumber) : pin.FDesignator;
}

bool parseGridDesignator(std::string_view designator, TGridPosition &position) {
    size_t letters = 0;
    while (letters < designator.size() && isAsciiLetter(designator[letters])) ++letters;
    const size_t digits = designator.size() - letters;
    if (letters == 0 || letters > 3 || digits == 0 || digits > 3) return false;
    int column = 0;
    for (size_t i = letters; i < designator.size(); ++i) {
        if (!isAsciiDigit(designator[i])) return false;
        column = column * 10 + (designator[i] - '0');
    }
    if (column < 1) return false;
    position.Row.clear();
    for (size_t i = 0; i < letters; ++i)
        position.Row += static_cast<char>(std::toupper(static_cast<unsigned char>(designator[i])));
    position.Column = column;
    return true;
}

int pinPackageNumber(const TDrawableICPin &pin) {
    if (pin.FDesignator.empty()) return pin.FNumber;
    const std::string_view d = pin.FDesignator;
    if (d.size() > 6 || !std::all_of(d.begin(), d.end(), isAsciiDigit)) return 0;
    return std::stoi(std::string(d));
}

TLayoutChoice chooseLayout(const TDrawableICPinout &pinout) {
    const std::string &name = pinout.FName;
    if (pinout.Count() == 0) return {};
    if (name.find("DIP") != std::string::npos) return {TPackageLayout::DIP, false};
    if (name.find("TQFP") != std::string::npos) return {TPackageLayout::TQFP, false};
    if (name.find("MLF") != std::string::npos) return {TPackageLayout::MLF, false};

    int grid = 0, numbered = 0, slots = 0;
    TGridPosition position;
    for (int i = 0; i < pinout.Count(); ++i) {
        const TDrawableICPin &pin = *pinout.Get(i);
        if (const int number = pinPackageNumber(pin); number > 0) {
            ++numbered;
            slots = std::max(slots, number);
        } else if (parseGridDesignator(pin.FDesignator, position)) {
            ++grid;
        }
    }
    const int n = pinout.Count();
    // Letter rows and number columns make a grid whatever the name says; a stray odd designator
    // (a die pad, a bare die bond) does not spoil it.
    if (grid > 0 && grid * 10 >= n * 8) return {TPackageLayout::GridArray, false};
    const TPackageLayout byName = familyByName(name);
    if (numberedLayout(byName) && numbered * 2 >= n) return {byName, false};
    // The guess: numbers that fill four equal sides of at least 8 make a quad; pins without
    // numbers (placed in list order) make one from 32 on; anything else two rows.
    const bool quad =
        numbered * 2 >= n ? std::max(slots, numbered) % 4 == 0 && std::max(slots, numbered) >= 32 : n >= 32;
    return {quad ? TPackageLayout::QuadLeaded : TPackageLayout::SmallOutline, true};
}

const char *layoutName(TPackageLayout layout) {
    switch (layout) {
        case TPackageLayout::None:
            break;
        case TPackageLayout::DIP:
            return "DIP";
        case TPackageLayout::TQFP:
            return "TQFP";
        case TPackageLayout::MLF:
            return "MLF";
        case TPackageLayout::DualInLine:
            return "dual in-line";
        case TPackageLayout::SmallOutline:
            return "small outline";
        case TPackageLayout::QuadLeaded:
            return "quad flat";
        case TPackageLayout::QuadLeadless:
            return "quad flat no-lead";
        case TPackageLayout::ChipCarrier:
            return "chip carrier";
        case TPackageLayout::GridArray:
            return "grid array";
    }
    return "none (cleared picture)";
}

std::string guessedLayoutCaption(TPackageLayout layout) {
    const char *shape = layout == TPackageLayout::QuadLeaded ? "vierseitig (QFP)" : "zweireihig (SO)";
    return std::string("Bauform nicht erkannt, gezeichnet als ") + shape;
}

std::vector<std::string> gridRows(const TDrawableICPinout &pinout) {
    auto order = [](const std::string &a, const std::string &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    std::set<std::string, decltype(order)> rows(order);
    TGridPosition position;
    for (int i = 0; i < pinout.Count(); ++i)
        if (parseGridDesignator(pinout.Get(i)->FDesignator, position)) rows.insert(position.Row);
    return {rows.begin(), rows.end()};
}

}  // namespace vantrel
