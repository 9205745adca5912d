// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan: check BSDL files and identify chips from the command line.
#include <iostream>

#include "command_line.h"

int main(int argc, char **argv) {
    return vantrelscan::run(vantrelscan::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
