// SPDX-License-Identifier: GPL-3.0-or-later
// The MPSSE's pins and its clock: edge by edge, as the chain behind the pins sees them.
#include "mpsse.h"

namespace vantrel::sim {

namespace {

constexpr std::uint8_t kNegOut = 0x01;
constexpr std::uint8_t kNegIn = 0x04;

}  // namespace

bool Mpsse::pinLevel(std::uint8_t pin) const {
    return (lowDir_ & pin) ? (lowValue_ & pin) != 0 : true;
}

// Loopback joins TDI to TDO inside the chip; else TDO comes from the chain (or the pin's own
// output, when TDO is wrongly set as one).
bool Mpsse::tdoLevel() const {
    if (settings_.loopback) return (lowValue_ & kPinTdi) != 0;
    if (lowDir_ & kPinTdo) return (lowValue_ & kPinTdo) != 0;
    return chain_ ? chain_->tdo(pinLevel(kPinTdi)) : true;
}

void Mpsse::setPin(std::uint8_t pin, bool level) {
    lowValue_ = static_cast<std::uint8_t>(level ? lowValue_ | pin : lowValue_ & ~pin);
}

void Mpsse::setLow(std::uint8_t value, std::uint8_t direction) {
    const bool before = tckLevel();
    lowValue_ = value;
    lowDir_ = direction;
    if (!chain_ || tckLevel() == before) return;
    if (tckLevel()) {
        chain_->risingEdge(pinLevel(kPinTms), pinLevel(kPinTdi));
        ++clocks_;
    } else {
        chain_->fallingEdge();
    }
}

std::uint8_t Mpsse::lowPins() const {
    std::uint8_t levels = static_cast<std::uint8_t>((lowValue_ & lowDir_) | ~lowDir_);
    if (!(lowDir_ & kPinTdo)) {
        const bool tdo = chain_ ? chain_->tdo(pinLevel(kPinTdi)) : true;
        levels = static_cast<std::uint8_t>(tdo ? levels | kPinTdo : levels & ~kPinTdo);
    }
    return levels;
}

std::uint8_t Mpsse::highPins() const {
    return static_cast<std::uint8_t>((highValue_ & highDir_) | ~highDir_);
}

// AN_108: the first bit is on its pin before the first edge and the next one follows on every
// writing edge. Every input samples at its edge before any output changes there: the chain takes
// TMS and TDI on the rising edge and moves TDO on the falling one; the engine reads TDO on its
// reading edge. With 3-phase clocking the data changes between periods instead.
void Mpsse::clockPeriods(std::size_t periods, const std::vector<std::uint8_t> *outBits,
                         const std::vector<std::uint8_t> *tmsBits, std::uint8_t opcode,
                         std::vector<std::uint8_t> *samples, int until) {
    if (periods == 0) return;
    if (until < 0 && fastShift(periods, outBits, tmsBits, samples)) return;
    const bool writeOnRising = (opcode & kNegOut) == 0;
    const bool readOnRising = (opcode & kNegIn) == 0;
    const bool driven = (lowDir_ & kPinTck) != 0;
    const bool idleHigh = tckLevel();
    auto place = [&](std::size_t i) {
        if (outBits) setPin(kPinTdi, (*outBits)[i] != 0);
        if (tmsBits) setPin(kPinTms, (*tmsBits)[i] != 0);
    };
    place(0);
    for (std::size_t i = 0; i < periods; ++i) {
        if (until >= 0 && gpiol1() == (until != 0)) break;
        for (int edge = 0; edge < 2; ++edge) {
            const bool rising = (edge == 0) != idleHigh;
            if (samples && rising == readOnRising) samples->push_back(tdoLevel() ? 1 : 0);
            if (driven && chain_) {
                if (rising)
                    chain_->risingEdge(pinLevel(kPinTms), pinLevel(kPinTdi));
                else
                    chain_->fallingEdge();
            }
            if (!settings_.threePhase && rising == writeOnRising && i + 1 < periods) place(i + 1);
        }
        if (settings_.threePhase && i + 1 < periods) place(i + 1);
        if (driven) ++clocks_;
    }
}

// The usual JTAG case (TCK, TDI and TMS driven, TCK idle low, TMS low, the chain in Shift-xR, no
// loopback or 3-phase clocking): the chain sees bit i at rising edge i and TDO, read on either
// edge, is the bit it showed before that edge, so the whole run goes through at once.
bool Mpsse::fastShift(std::size_t periods, const std::vector<std::uint8_t> *outBits,
                      const std::vector<std::uint8_t> *tmsBits, std::vector<std::uint8_t> *samples) {
    constexpr std::uint8_t kJtagOutputs = kPinTck | kPinTdi | kPinTms;
    if (!chain_ || tmsBits || settings_.threePhase || settings_.loopback || tckLevel() ||
        (lowDir_ & kJtagOutputs) != kJtagOutputs || (lowDir_ & kPinTdo) || pinLevel(kPinTms) ||
        !isShiftState(chain_->state()))
        return false;
    if (outBits) {
        chain_->shiftRun(*outBits, runTdo_);
        setPin(kPinTdi, outBits->back() != 0);
    } else {
        chain_->shiftRun(std::vector<std::uint8_t>(periods, pinLevel(kPinTdi) ? 1 : 0), runTdo_);
    }
    if (samples) samples->insert(samples->end(), runTdo_.begin(), runTdo_.end());
    clocks_ += static_cast<long long>(periods);
    return true;
}

}  // namespace vantrel::sim
