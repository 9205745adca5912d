// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: bytes through the KiCad netlist reader (netlist_fuzz_check.h says what counts as a finding).
#include "netlist_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return vantrel::fuzz::fuzzNetlistReader(vantrel::parseKicadNetlist, data, size);
}
