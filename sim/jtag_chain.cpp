// SPDX-License-Identifier: GPL-3.0-or-later
// Clocking a chain of simulated chips edge by edge, or a run of bits through Shift-xR at once.
#include "jtag_chain.h"

#include <algorithm>

namespace vantrel::sim {

bool isShiftState(int state) {
    return state == kTapShiftDr || state == kTapShiftIr;
}

void JtagChain::powerUp() {
    state_ = kTapReset;
    tdoDriven_ = false;
    for (SimChip *chip : chips) chip->testLogicReset();
    board_.markDirty();
}

void JtagChain::risingEdge(bool tms, bool tdi) {
    ++clocks_;
    if (isShiftState(state_)) {
        bit_.assign(1, tdi ? 1 : 0);
        shiftRegisters(bit_);
    }
    enterState(tapNext(state_, tms));
}

void JtagChain::fallingEdge() {
    tdoDriven_ = isShiftState(state_) && !chips.empty();
    if (tdoDriven_) tdoBit_ = chips.front()->shiftRegister(state_ == kTapShiftIr)[0];
}

bool JtagChain::tdo(bool tdi) const {
    if (tdoStuck >= 0) return tdoStuck != 0;
    if (chips.empty()) return tdi;
    return tdoDriven_ ? tdoBit_ != 0 : true;
}

bool JtagChain::clock(bool tms, bool tdi) {
    const bool out = tdo(tdi);
    risingEdge(tms, tdi);
    fallingEdge();
    return out;
}

void JtagChain::shiftRun(const std::vector<std::uint8_t> &tdi, std::vector<std::uint8_t> &tdo) {
    if (!isShiftState(state_) || tdi.empty()) {
        tdo.resize(tdi.size());
        for (size_t k = 0; k < tdi.size(); ++k) tdo[k] = clock(false, tdi[k] != 0) ? 1 : 0;
        return;
    }
    clocks_ += static_cast<long long>(tdi.size());
    tdo = tdi;
    shiftRegisters(tdo);
    fallingEdge();
    if (tdoStuck >= 0) std::fill(tdo.begin(), tdo.end(), static_cast<std::uint8_t>(tdoStuck));
}

// Each chip's register and the incoming stream form one sequence: the first bits leave towards
// TDO, the last ones stay in the register. bits goes in at TDI and comes back as what left at TDO.
void JtagChain::shiftRegisters(std::vector<std::uint8_t> &bits) {
    const bool ir = state_ == kTapShiftIr;
    const size_t n = bits.size();
    for (auto it = chips.rbegin(); it != chips.rend(); ++it) {
        std::vector<std::uint8_t> &reg = (*it)->shiftRegister(ir);
        concat_.assign(reg.begin(), reg.end());
        concat_.insert(concat_.end(), bits.begin(), bits.end());
        std::copy(concat_.begin(), concat_.begin() + static_cast<std::ptrdiff_t>(n), bits.begin());
        std::copy(concat_.begin() + static_cast<std::ptrdiff_t>(n), concat_.end(), reg.begin());
    }
}

void JtagChain::enterState(int state) {
    state_ = state;
    switch (state) {
        case kTapReset:
            for (SimChip *chip : chips) chip->testLogicReset();
            board_.markDirty();
            break;
        case kTapCaptureDr: {
            board_.tick();
            const auto &levels = board_.levels();
            for (SimChip *chip : chips) chip->captureDr(levels);
            break;
        }
        case kTapCaptureIr:
            for (SimChip *chip : chips) chip->captureIr();
            break;
        case kTapUpdateDr:
            for (SimChip *chip : chips) chip->updateDr();
            board_.markDirty();
            break;
        case kTapUpdateIr:
            for (SimChip *chip : chips) chip->updateIr();
            board_.markDirty();
            break;
        default:
            break;
    }
}

std::size_t JtagChain::selectedLength() const {
    const bool ir = isIrColumn(state_);
    size_t bits = 0;
    for (const SimChip *chip : chips) bits += chip->selectedLength(ir);
    return bits;
}

}  // namespace vantrel::sim
