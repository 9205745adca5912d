// SPDX-License-Identifier: GPL-3.0-or-later
// Layouts and a scan backend for the FTDI tests: the encoder's rounds run through the MPSSE
// interpreter, whose replies go back through the decoder, as a chip's would.
#pragma once

#include <string>
#include <vector>

#include "chain/scan_backend.h"
#include "mpsse_interpreter.h"
#include "probe/ftdi/mpsse_encoder.h"
#include "probe/ftdi/probe_layout.h"

namespace vantrel::test {

// A layout for tests: the chip, extra lines, and the low GPIO byte.
inline ProbeLayout testLayout(const std::string &chip, const std::string &lines = "",
                              const std::string &lowValue = "0x08", const std::string &lowDirection = "0x0b") {
    return parseProbeLayout("name = test\ndescription = test\ngeneric = yes\nchip = " + chip +
                                "\nchannel = A\nlow.value = " + lowValue + "\nlow.direction = " + lowDirection + "\n" +
                                lines,
                            "test.probe");
}

class InterpretedBackend : public ScanBackend {
public:
    InterpretedBackend(const ProbeLayout &layout, std::vector<bool> dataRegister)
        : layout_(layout), encoder(layout_), chip(chipInfo(layout.chip).highSpeed, std::move(dataRegister)) {
        // The pins as the set-up leaves them: TMS high, TCK and TDI low.
        chip.low = 0x08;
    }

    void open() override {}
    void close() override {}
    ProbeCapabilities capabilities() const override { return {}; }
    void execute(std::span<const ScanOp> ops) override {
        encoder.encode(ops);
        for (const auto &round : encoder.rounds()) {
            ++rounds;
            maxReply = std::max(maxReply, round.replyBytes);
            chip.reply.clear();
            chip.run(encoder.commands(round));
            encoder.decode(round, chip.reply);
        }
    }
    std::uint32_t setTckFrequency(std::uint32_t) override { return 0; }
    std::uint32_t tckFrequency() const override { return 0; }

    ProbeLayout layout_;
    MpsseEncoder encoder;
    MpsseInterpreter chip;
    int rounds = 0;
    std::int64_t maxReply = 0;
};

}  // namespace vantrel::test
