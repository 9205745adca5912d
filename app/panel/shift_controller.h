// SPDX-License-Identifier: GPL-3.0-or-later
// Shifting a chain: single passes and the continuous shift of the chosen device, the rate it
// reaches, whether the levels shown are a capture of the instruction in force, and the last error.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <exception>

namespace vantrel {

class TJTAGDevice;
class TScanChain;

class ShiftController : public QObject {
    Q_OBJECT
public:
    ShiftController(TScanChain &chain, QObject *parent = nullptr);

    // The device shown: its instruction decides whether the levels shown are a capture of the
    // pins. A pass goes through the whole chain, so another device keeps the continuous shift
    // running and the levels of the last pass; none stops it.
    void setDevice(TJTAGDevice *device);
    TJTAGDevice *device() const { return device_; }

    // Passes without a change in between, in one batch where the probe clocks bits. A failure
    // forgets the levels, stops the continuous shift, is kept as the last error and told (failed);
    // false then.
    bool shift(int passes);
    // Shifts until stop(), release() or no device, letting the event loop run after every
    // cycle, so that every other handler can run in between. Returns when the loop has ended (a
    // failed pass ends it too).
    void runContinuous();
    void stop() { stopRequested_ = true; }
    // Stops for good: the owner deletes itself once running() is false (see loopEnded).
    void release();
    bool running() const { return running_; }
    bool released() const { return released_; }

    // True when the levels of the device shown are the last capture of the instructions in force:
    // a pass since the last change of any instruction, under one that selects the boundary register.
    bool captured() const;
    // After a change of an instruction, or a failure: no level is known until the next pass.
    void forgetLevels() {
        levelsCurrent_ = false;
        passesAsAsked_ = 0;
    }
    // A level asked changed: the next capture still shows the drive of the pass before it.
    void levelsAsked() { passesAsAsked_ = 0; }
    // True when the last capture was taken while the chip drove its pins as they are asked now: an
    // instruction that drives pins, and no level asked anew since the pass before the capture (what
    // a conflict is judged by, see pinConflict).
    bool capturedUnderDrive() const;
    // Cycles of the continuous shift per second over the last half second; 0 when idle.
    double cycleRate() const { return cycleRate_; }
    // The failure of the last pass, or none.
    std::exception_ptr lastError() const { return lastError_; }

Q_SIGNALS:
    // Right after each pass: the chips hold what they captured, taken at `nanoseconds` of the
    // steady clock.
    void passCaptured(qint64 nanoseconds);
    // After every cycle of the continuous shift, before pending events are processed.
    void cycleDone();
    // The rate, the error or the running state changed: the status line says it again.
    void statusChanged();
    // A pass failed (lastError() says why); the levels are forgotten.
    void failed();
    // The continuous shift has ended (by stop, release, no device or an error).
    void loopEnded();

private:
    int passesPerCycle() const;

    TScanChain &chain_;
    TJTAGDevice *device_ = nullptr;
    bool running_ = false;
    bool stopRequested_ = false;
    bool released_ = false;
    bool levelsCurrent_ = false;
    int passesAsAsked_ = 0;  // passes since the levels asked last changed, counted up to two
    double cycleRate_ = 0;
    std::exception_ptr lastError_;
};

}  // namespace vantrel
