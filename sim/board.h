// SPDX-License-Identifier: GPL-3.0-or-later
// The board the chips sit on: nets joining chip ports, ties, pulls and drives from the board.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_chip.h"

namespace vantrel::sim {

// Net resolution, strongest first: the board (ties, test drives), chip outputs, pulls (weak
// drivers, disabled outputs with a pull result), and a floating net reads high. Among drivers
// of the same strength that disagree, low wins (as a short to a low-side driver would read).
class Board {
public:
    // A new node for one chip port; every node starts as its own net.
    int addNode();
    void connect(int a, int b);
    void setTie(int node, int level);    // 0, 1 or -1 (none)
    void setPull(int node, int level);   // 0, 1 or -1 (none)
    void setDrive(int node, int level);  // 0, 1 or -1 (released)
    void attach(SimChip *chip) { FChips.push_back(chip); }
    // A board drive that toggles on its own: low for `every` captures (Capture-DR of any chain), then
    // high for as many, starting `phase` captures into the pattern. For demo clocks and counters.
    void addToggle(int node, int every, int phase);
    // One Capture-DR: the toggling drives take their level for it.
    void tick();

    void markDirty() { FDirty = true; }
    // Levels per node, resolved again after any change of a driver.
    const std::vector<std::uint8_t> &levels();
    int level(int node) { return levels()[static_cast<size_t>(node)]; }

private:
    int find(int node);

    std::vector<int> FParent;
    std::vector<int> FTie, FPull, FDrive;
    struct Toggle {
        int node, every, phase;
    };
    std::vector<Toggle> FToggles;
    long long FTicks = 0;
    std::vector<SimChip *> FChips;  // not owned
    std::vector<std::uint8_t> FLevels;
    bool FDirty = true;
};

}  // namespace vantrel::sim
