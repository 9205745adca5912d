// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings for the recording benchmarks: a made-up chip whose captured cells the benchmark sets,
// filled with a clock, counter bits, noisy pins and released stretches.
#pragma once

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "record/recording.h"

namespace vantrel::bench {

// `pins` pins P(0..pins-1): an input cell each, and every eighth pin a tri-state output instead
// (with its own control cell), so some pins can be released.
inline std::unique_ptr<TJTAGDevice> benchChip(int pins) {
    std::ostringstream s;
    s << "entity Chip is\nconstant PKG : PIN_MAP_STRING := \"P : (";
    for (int i = 0; i < pins; ++i) s << (i ? ", " : "") << i + 1;
    s << ")\";\nattribute BOUNDARY_REGISTER of Chip : entity is\n";
    int cell = 0;
    std::string lines;
    for (int i = 0; i < pins; ++i) {
        std::ostringstream line;
        if (i % 8 == 7) {
            line << "\"" << cell + 1 << " (BC_1, *, control, 0),\" &\n";
            line << "\"" << cell << " (BC_1, P(" << i << "), output3, X, " << cell + 1 << ", 0, Z)";
            cell += 2;
        } else {
            line << "\"" << cell << " (BC_1, P(" << i << "), input, X)";
            cell += 1;
        }
        lines = line.str() + (i ? ",\" &\n" : "\";\n") + lines;  // highest cell first
    }
    s << lines << "end Chip;\n";
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText(s.str());
    auto device = std::make_unique<TJTAGDevice>(std::move(file), 0);
    device->FPins->SetPinout("PKG");
    device->FInstruction = "SAMPLE";
    for (auto &c : device->FPins->FBoundaryRegister) c.READ = true;
    return device;
}

// `count` captures, 50 us apart with some jitter: cell 0 a clock, the next cells counter bits,
// every fifth pin noise, and the controls releasing their outputs now and then.
inline void fillRecording(TRecording &recording, TJTAGDevice &chip, std::uint64_t count) {
    auto &reg = chip.FPins->FBoundaryRegister;
    std::mt19937 random(7);
    std::int64_t t = 1'000'000'000;
    for (std::uint64_t i = 0; i < count; ++i) {
        for (auto &c : reg) {
            const auto n = static_cast<std::uint64_t>(c.CELLNUMBER);
            if (c.CELLFUNCTION == BFCONTROL)
                c.INVALUE = (i / 5000 + n) % 7 != 0;
            else if (n % 5 == 4)
                c.INVALUE = random() % 17 == 0 ? !c.INVALUE : c.INVALUE;
            else
                c.INVALUE = ((i >> (n % 24)) & 1u) != 0;
        }
        recording.CaptureAt(t);
        t += 50'000 + static_cast<std::int64_t>(random() % 2000);
    }
}

}  // namespace vantrel::bench
