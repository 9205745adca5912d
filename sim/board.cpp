// SPDX-License-Identifier: GPL-3.0-or-later
// Resolving every net of the board from its drivers.
#include "board.h"

#include <array>

namespace vantrel::sim {

int Board::addNode() {
    const int id = static_cast<int>(FParent.size());
    FParent.push_back(id);
    FTie.push_back(-1);
    FPull.push_back(-1);
    FDrive.push_back(-1);
    FDirty = true;
    return id;
}

int Board::find(int node) {
    while (FParent[static_cast<size_t>(node)] != node) {
        auto &p = FParent[static_cast<size_t>(node)];
        p = FParent[static_cast<size_t>(p)];
        node = p;
    }
    return node;
}

void Board::connect(int a, int b) {
    const int ra = find(a), rb = find(b);
    if (ra != rb) FParent[static_cast<size_t>(rb)] = ra;
    FDirty = true;
}

void Board::setTie(int node, int level) {
    FTie[static_cast<size_t>(node)] = level;
    FDirty = true;
}
void Board::setPull(int node, int level) {
    FPull[static_cast<size_t>(node)] = level;
    FDirty = true;
}
void Board::setDrive(int node, int level) {
    FDrive[static_cast<size_t>(node)] = level;
    FDirty = true;
}

void Board::addToggle(int node, int every, int phase) {
    FToggles.push_back({node, every, phase});
    FDrive[static_cast<size_t>(node)] = (phase / every) % 2;
    FDirty = true;
}

void Board::tick() {
    if (FToggles.empty()) return;
    for (const Toggle &t : FToggles) setDrive(t.node, static_cast<int>(((FTicks + t.phase) / t.every) % 2));
    ++FTicks;
}

const std::vector<std::uint8_t> &Board::levels() {
    if (!FDirty) return FLevels;
    const size_t n = FParent.size();
    // Per net root and strength (0 pull, 1 chip, 2 board): bit 0 "someone drives 0", bit 1 "drives 1".
    std::vector<std::array<std::uint8_t, 3>> seen(n, {0, 0, 0});
    auto note = [&](int node, int strength, int level) {
        if (level < 0) return;
        seen[static_cast<size_t>(find(node))][static_cast<size_t>(strength)] |= level ? 2 : 1;
    };
    for (size_t i = 0; i < n; ++i) {
        const int node = static_cast<int>(i);
        note(node, 2, FTie[i]);
        note(node, 2, FDrive[i]);
        note(node, 0, FPull[i]);
    }
    for (const SimChip *chip : FChips) {
        const auto &ports = chip->definition().ports;
        for (size_t p = 0; p < ports.size(); ++p) {
            switch (chip->portDrive(static_cast<int>(p))) {
                case Drive::Strong0:
                    note(ports[p].boardId, 1, 0);
                    break;
                case Drive::Strong1:
                    note(ports[p].boardId, 1, 1);
                    break;
                case Drive::Weak0:
                    note(ports[p].boardId, 0, 0);
                    break;
                case Drive::Weak1:
                    note(ports[p].boardId, 0, 1);
                    break;
                case Drive::None:
                    break;
            }
        }
    }
    FLevels.assign(n, 1);
    for (size_t i = 0; i < n; ++i) {
        const auto &s = seen[static_cast<size_t>(find(static_cast<int>(i)))];
        for (int strength = 2; strength >= 0; --strength) {
            const auto bits = s[static_cast<size_t>(strength)];
            if (bits == 0) continue;
            FLevels[i] = (bits & 1) ? 0 : 1;
            break;
        }
    }
    FDirty = false;
    return FLevels;
}

}  // namespace vantrel::sim
