// SPDX-License-Identifier: GPL-3.0-or-later
// The start shared by the screenshot programs: the main window over the simulated demo board.
#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <functional>

namespace vantrel {

class TfMain;
class TfScanChain;

// Runs `shots` over the main window in demo mode, with a settings folder of its own (never the
// user's), shown at `size`, and its first panel; argv[1] is the output folder. Returns the exit
// code: 2 without an output folder (usage named after `program`), 1 when no simulated adapter is
// found, else what `shots` returns.
int runDemoScreenshots(int argc, char **argv, const char *program, QSize size,
                       const std::function<int(TfMain &, TfScanChain &, const QDir &out)> &shots);

// Chooses the device through its tree node, then the package and the instruction.
void chooseInPanel(TfMain &main, TfScanChain &panel, int device, const QString &package, const QString &instruction);

}  // namespace vantrel
