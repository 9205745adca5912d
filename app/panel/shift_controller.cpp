// SPDX-License-Identifier: GPL-3.0-or-later
// The shift controller: single and continuous passes over the chain and their rate.
#include "shift_controller.h"

#include <QCoreApplication>
#include <chrono>

#include "chain/scan_chain.h"
#include "model/instruction_use.h"
#include "model/jtag_device.h"

namespace vantrel {
namespace {

// How often the continuous shift measures its rate.
constexpr qint64 kRateWindowMs = 500;
constexpr int kPassesPerBatchedCycle = 16;

}  // namespace

ShiftController::ShiftController(TScanChain &chain, QObject *parent) : QObject(parent), chain_(chain) {}

void ShiftController::setDevice(TJTAGDevice *device) {
    if (!device) stop();
    device_ = device;
}

bool ShiftController::captured() const {
    return levelsCurrent_ && device_ && device_->SelectsBoundaryRegister();
}

void ShiftController::release() {
    released_ = true;
    stop();
}

// Between two passes of one call nothing changes, so a probe that clocks bits takes them in one
// batch; each pass's capture is told with the time it was taken.
bool ShiftController::shift(int passes) {
    if (!device_) return false;
    try {
        chain_.ShiftDataPathRepeated(passes, [this](std::chrono::steady_clock::time_point at) {
            levelsCurrent_ = true;
            if (passesAsAsked_ < 2) ++passesAsAsked_;
            Q_EMIT passCaptured(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
        });
    } catch (...) {
        forgetLevels();
        stop();
        lastError_ = std::current_exception();
        Q_EMIT failed();
        return false;
    }
    levelsCurrent_ = true;
    if (lastError_) {
        lastError_ = nullptr;
        Q_EMIT statusChanged();
    }
    return true;
}

bool ShiftController::capturedUnderDrive() const {
    return captured() && passesAsAsked_ >= 2 && instructionDrivesPins(device_->FInstruction);
}

// A probe that clocks bits gets several passes to a cycle, few enough that the window answers
// between them at once; one that walks named states gets one pass at a time.
int ShiftController::passesPerCycle() const {
    return chain_.Probe().capabilities().clocksBits ? kPassesPerBatchedCycle : 1;
}

void ShiftController::runContinuous() {
    if (running_) return;
    running_ = true;
    stopRequested_ = false;
    struct LoopEnd {
        ShiftController *controller;
        ~LoopEnd() {
            controller->running_ = false;
            controller->cycleRate_ = 0;
            Q_EMIT controller->loopEnded();
        }
    } loopEnd{this};
    cycleRate_ = 0;
    int cycles = 0;
    QElapsedTimer clock;
    clock.start();
    Q_EMIT statusChanged();
    // The device is taken afresh each cycle: a handler run in between may have chosen another.
    while (!stopRequested_ && !released_ && device_) {
        const int passes = passesPerCycle();
        if (!shift(passes)) break;
        cycles += passes;
        if (const qint64 ms = clock.elapsed(); ms >= kRateWindowMs) {
            cycleRate_ = cycles * 1000.0 / static_cast<double>(ms);
            cycles = 0;
            clock.restart();
            Q_EMIT statusChanged();
        }
        Q_EMIT cycleDone();
        QCoreApplication::processEvents();
    }
}

}  // namespace vantrel
