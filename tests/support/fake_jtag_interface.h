// SPDX-License-Identifier: GPL-3.0-or-later
// The one stand-in for a JTAG adapter used by the tests, the benchmarks and the fuzzer: it
// answers every call at once, records the calls when asked to, and hands back either the
// programmed bytes or what was shifted in (optionally with bits flipped).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/jtag_interface.h"

namespace vantrel::test {

class FakeJTAGInterface : public TJTAGInterface {
public:
    struct Call {
        std::string op;
        std::vector<std::uint8_t> data;  // the buffer as handed in
        int state = -1;                  // SetTapState's argument
    };

    void Open() override { record({"Open", {}, -1}); }
    void Close() override { record({"Close", {}, -1}); }
    bool SetTapState(TTapState s) override {
        record({"SetTapState", {}, s});
        return s == TAP_STATE_SHIFT_IR ? shiftIrOk : shiftDrOk;
    }
    bool ShiftInData(std::uint8_t *data, std::int32_t length) override {
        if (recording) record({"ShiftInData", std::vector<std::uint8_t>(data, data + length), -1});
        return shiftInOk;
    }
    std::int32_t GetChainSize() override { return 0; }
    // The programmed bytes where there are any, else the buffer XOR readBackFlip.
    bool ShiftOutData(std::uint8_t *data, std::int32_t length) override {
        if (recording) record({"ShiftOutData", std::vector<std::uint8_t>(data, data + length), -1});
        for (std::int32_t i = 0; i < length; ++i)
            data[i] = i < static_cast<std::int32_t>(captured.size())
                          ? captured[i]
                          : static_cast<std::uint8_t>(data[i] ^ readBackFlip);
        return true;
    }

    std::vector<std::string> ops() const {
        std::vector<std::string> r;
        for (const auto &c : calls) r.push_back(c.op);
        return r;
    }

    // Off for benchmarks and the fuzzer: no call is kept.
    bool recording = true;
    std::vector<Call> calls;
    std::vector<std::uint8_t> captured;
    std::uint8_t readBackFlip = 0;
    bool shiftIrOk = true, shiftInOk = true, shiftDrOk = true;

private:
    void record(Call call) {
        if (recording) calls.push_back(std::move(call));
    }
};

}  // namespace vantrel::test
