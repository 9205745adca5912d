// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a pin's net by driving it alone and watching who follows.
#include "chain/net_check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "chain/chain_error.h"
#include "chain/scan_chain.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "text/errors.h"

namespace vantrel {
namespace {

// 1, 0 and again: a net that changes on its own rarely matches twice.
constexpr std::array<TJTAGPinState, 4> drivenLevels{JSON, JSOFF, JSON, JSOFF};

struct Watched {
    int chip;
    TJTAGPin *pin;
    bool follows = true;
};

// A pass failed while the pin drove: one more try to switch it off; the first failure is the one told.
void releaseAfterFailure(TScanChain &chain, TJTAGPin &pin) {
    pin.SetState(JSTRISTATE);
    try {
        chain.ShiftDataPath();
    } catch (const std::exception &) {  // NOLINT(bugprone-empty-catch)
    }
}

void refuseUnsafe(const TJTAGDevice &device, const TJTAGPin &pin) {
    auto refuse = [&](NetRefusal why) { return EModelError(netRefusedInfo(why, device.FName, pin.FName)); };
    if (device.FPins->FBoundaryRegister.empty() || device.OpcodeOf("EXTEST").empty())
        throw refuse(NetRefusal::ChipWithoutExtest);
    if (!pin.CanDrive()) throw refuse(NetRefusal::NotDrivable);
    if (!pin.hasControlCell()) throw refuse(NetRefusal::NotReleasable);
    if (const std::vector<TJTAGPin *> sharing = pin.FParent->sharingControl(pin); !sharing.empty()) {
        ErrorInfo info = netRefusedInfo(NetRefusal::SharesControl, device.FName, pin.FName);
        for (const TJTAGPin *other : sharing) info.otherPins += (info.otherPins.empty() ? "" : ", ") + other->FName;
        throw EModelError(info);
    }
}

// The pins that read their pads, of every chip put in EXTEST; the others are named as skipped.
std::vector<Watched> watchedPins(const TScanChain &chain, const std::vector<TJTAGDevice *> &inExtest,
                                 const TJTAGPin &driven, NetCheckResult &result) {
    std::vector<Watched> watched;
    for (int i = 0; i < chain.Count(); ++i) {
        TJTAGDevice &device = *chain.GetDevices(i);
        auto skip = [&](NetSkip why) { result.skipped.push_back({i, device.FName, why}); };
        if (device.FPins->FBoundaryRegister.empty()) {
            skip(NetSkip::NoBoundaryRegister);
        } else if (std::find(inExtest.begin(), inExtest.end(), &device) == inExtest.end()) {
            skip(NetSkip::NoExtest);
        } else if (device.FPins->Count() == 0) {
            skip(NetSkip::NoPackage);
        } else {
            for (int p = 0; p < device.FPins->Count(); ++p)
                if (TJTAGPin *pin = device.FPins->Get(p); pin != &driven && pin->readsPad())
                    watched.push_back({i, pin});
        }
    }
    return watched;
}

}  // namespace

NetCheckResult followingPins(TScanChain &chain, TJTAGPin &pin, const std::function<void()> &afterPass) {
    TJTAGDevice &device = *pin.FParent->FParent;
    refuseUnsafe(device, pin);
    auto pass = [&] {
        chain.ShiftDataPath();
        if (afterPass) afterPass();
    };

    NetCheckResult result;
    const std::vector<TJTAGDevice *> inExtest = chain.ExtestAllReleased();
    if (afterPass) afterPass();
    result.chipsInExtest = static_cast<int>(inExtest.size());
    std::vector<Watched> watched = watchedPins(chain, inExtest, pin, result);

    std::optional<TJTAGPinState> held;
    try {
        for (const TJTAGPinState level : drivenLevels) {
            pin.SetState(level);
            pass();  // the chip drives the level from this pass's update on
            pass();  // and this capture shows it
            if (pin.readsPad() && pin.GetInState() != level) {
                held = level;
                break;
            }
            for (Watched &w : watched) w.follows = w.follows && w.pin->GetInState() == level;
        }
        pin.SetState(JSTRISTATE);
        pass();
    } catch (...) {
        releaseAfterFailure(chain, pin);
        throw;
    }
    if (held) {
        ErrorInfo info = netRefusedInfo(NetRefusal::PinHeld, device.FName, pin.FName);
        info.high = *held == JSON;
        throw EModelError(info);
    }

    for (const Watched &w : watched)
        if (w.follows)
            result.following.push_back({w.chip, chain.GetDevices(w.chip)->FName, w.pin->FName, w.pin->FDesignator});
    return result;
}

}  // namespace vantrel
