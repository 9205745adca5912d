// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan-render: the package picture of vantrelscan render, the one command that draws with Qt.
#include <iostream>

#include "command_line.h"

int main(int argc, char **argv) {
    return vantrelscan::runGuarded(vantrelscan::runRender, vantrelscan::Args(argv + 1, argv + argc), std::cout,
                                   std::cerr);
}
