// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table shared by the probes of the libusb-1.0 stand-in (FTDI, CMSIS-DAP): every fault it
// injects, at every transfer of every step a user takes with a probe (opening it, reading the chain,
// loading an instruction, one shift pass, continuous shifting, a recording of batched passes), in a
// chain of three and with a lone chip (whose shift has no BYPASS or IDCODE bits to give a stuck TDO
// away): the step either gives the healthy result or fails with one message naming what failed,
// never a wrong device list or a cell shown as read; and once the fault is gone, the next step works
// again. A kind of probe says how it is found, named and set on the board.
#pragma once

#include <gtest/gtest.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "chain/scan_chain.h"
#include "record/recording.h"
#include "text/error_wording.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "vantrel_usb1sim.h"

namespace vantrel::test {

enum class Fault { BulkOutError, BulkInError, ControlError, ShortBulkIn, ShortBulkOut, Unplug, TdoHigh, TdoLow };
enum class Step { Open, Enumeration, InstructionLoad, SingleShift, ContinuousShift, Recording };
enum class Chain { ThreeChips, LoneChip };

inline const char *faultName(Fault f) {
    static const char *const names[] = {"BulkOutError", "BulkInError",  "ControlError", "ShortBulkIn",
                                        "ShortBulkOut", "UnplugAfterN", "TdoHigh",      "TdoLow"};
    return names[static_cast<int>(f)];
}
inline const char *stepName(Step s) {
    static const char *const names[] = {"Open",        "Enumeration",     "InstructionLoad",
                                        "SingleShift", "ContinuousShift", "Recording"};
    return names[static_cast<int>(s)];
}

inline const auto everyFault =
    ::testing::Values(Fault::BulkOutError, Fault::BulkInError, Fault::ControlError, Fault::ShortBulkIn,
                      Fault::ShortBulkOut, Fault::Unplug, Fault::TdoHigh, Fault::TdoLow);
inline const auto everyStep = ::testing::Values(Step::Open, Step::Enumeration, Step::InstructionLoad, Step::SingleShift,
                                                Step::ContinuousShift, Step::Recording);
inline const auto bothChains = ::testing::Values(Chain::ThreeChips, Chain::LoneChip);

// "BulkOutError_SingleShift" (and "_LoneChip"): the start of a case's name.
template <class Param>
std::string faultCaseName(const Param &param) {
    return std::string(faultName(std::get<0>(param))) + "_" + stepName(std::get<1>(param)) +
           (std::get<2>(param) == Chain::LoneChip ? "_LoneChip" : "");
}

// A kind of probe as the table sees it.
struct ProbeUnderTest {
    std::string line;    // the scenario's probe line (bus 3, device 7), without fault options
    std::string prefix;  // what every error of the probe starts with
    ProbeFamily family = ProbeFamily::Ftdi;
    std::string name;  // the probe's name in its errors
    char channel = 0;  // its channel, 0 for none
    // A write or read that moves fewer bytes is taken up again (libftdi1), rather than failing.
    bool shortTransfersLoseNothing = true;
    // The bytes a short transfer moves fewer.
    int shortBy = 3;
    // A read that fails is submitted again by the USB library's own reading thread (hidapi), the
    // answer waiting for it: nothing is lost.
    bool failedReadsRetried = false;
    // Finds the one probe of the board; what makes its backend.
    std::function<std::function<std::unique_ptr<ScanBackend>()>()> discover;
};

inline const std::filesystem::path faultTableDataDir = VANTREL_SOURCE_DATA_DIR;
inline constexpr int continuousPasses = 8;
// More passes than one batch of the chain engine holds: the recording takes two batches.
inline constexpr int recordedPasses = 100;

inline bool stuckTdo(Fault f) {
    return f == Fault::TdoHigh || f == Fault::TdoLow;
}
inline bool shortTransfer(Fault f) {
    return f == Fault::ShortBulkIn || f == Fault::ShortBulkOut;
}

// The probe's transfers so far, by kind.
struct Transfers {
    long long out = 0, in = 0, control = 0;
    long long all() const { return out + in + control; }
    Transfers operator-(const Transfers &o) const { return {out - o.out, in - o.in, control - o.control}; }
};

inline Transfers transfersSoFar() {
    usb1sim_counters c{};
    EXPECT_EQ(usb1sim_get_counters(0, &c), 0) << usb1sim_last_error();
    return {c.bulk_out, c.bulk_in, c.control};
}

// The transfers of a step a fault can be placed at.
inline long long placesFor(Fault f, const Transfers &t) {
    switch (f) {
        case Fault::BulkOutError:
        case Fault::ShortBulkOut:
            return t.out;
        case Fault::BulkInError:
        case Fault::ShortBulkIn:
            return t.in;
        case Fault::ControlError:
            return t.control;
        default:
            return t.all();
    }
}

// A healthy chain's answers, to compare every faulty run with.
struct Reference {
    std::vector<std::string> devices;  // name and IDCODE, one line per device
    std::vector<std::string> checks;   // every check of each device, one line per device
    std::vector<bool> levels;          // the target's cells after a SAMPLE pass
    std::vector<TLevel> recorded;      // the target's pins in one recorded capture
};

inline std::string checksText(const TJTAGDevice &device) {
    std::string text;
    for (const auto &c : device.FChecks)
        text += " [" + c.id + (c.ok ? " ok " : " FAILED ") + c.expected + "/" + c.measured + "]";
    return text;
}

inline std::vector<std::string> deviceLines(const TScanChain &chain) {
    std::vector<std::string> lines;
    for (int i = 0; i < chain.Count(); ++i) {
        char idcode[16];
        std::snprintf(idcode, sizeof idcode, "0x%08X", chain.IDCode(i));
        lines.push_back(chain.GetDevices(i)->FName + " " + idcode);
    }
    return lines;
}

inline std::vector<std::string> checkLines(const TScanChain &chain) {
    std::vector<std::string> lines;
    for (int i = 0; i < chain.Count(); ++i) lines.push_back(checksText(*chain.GetDevices(i)));
    return lines;
}

inline bool anyCellRead(const TScanChain &chain) {
    for (int i = 0; i < chain.Count(); ++i)
        for (const auto &cell : chain.GetDevices(i)->FPins->FBoundaryRegister)
            if (cell.READ) return true;
    return false;
}

// What a step ended with: nothing, or the one message of its failure.
struct Outcome {
    enum Kind { Healthy, AdapterError, ModelError, EnumerateFalse } kind = Healthy;
    std::string message;
    ErrorInfo info;  // the failure's kind and values
    bool failed() const { return kind != Healthy; }
};

// Param: a tuple of Fault, Step and Chain first; the kind of probe comes from probe().
template <class Param>
class ProbeFaultTable : public ::testing::TestWithParam<Param> {
protected:
    virtual ProbeUnderTest probe() const = 0;

    Fault fault() const { return std::get<0>(this->GetParam()); }
    Step step() const { return std::get<1>(this->GetParam()); }
    bool lone() const { return std::get<2>(this->GetParam()) == Chain::LoneChip; }

    void SetUp() override {
        probe_ = probe();
        load("");
        if (this->HasFatalFailure()) return;
        makeProbe = probe_.discover();
        ASSERT_TRUE(makeProbe) << "the probe is not found";
    }
    void TearDown() override {
        chain.reset();
        usb1sim_clear_faults(USB1SIM_ANY);
    }

    // A fresh board; `options` go on the probe's line. The probe keeps its bus and address.
    void load(const std::string &options) {
        const std::string chips =
            lone() ? "chip U2 bsdl=vt32m.bsd\n" : "chip U1 bsdl=vt40d.bsd\nchip U2 bsdl=vt32m.bsd\nchip U3 irlen=5\n";
        ASSERT_EQ(usb1sim_load_scenario_text((probe_.line + options + "\n" + chips).c_str(),
                                             faultTableDataDir.string().c_str()),
                  0)
            << usb1sim_last_error();
    }
    void makeChain() {
        chain.reset();
        chain = std::make_unique<TScanChain>(makeProbe(), faultTableDataDir);
    }
    TJTAGDevice &target() { return *chain->GetDevices(lone() ? 0 : 1); }
    void showPins() { target().FPins->SetPinout(trimmedCopy(target().FDefaultPinout)); }

    // Everything before the step, healthy.
    void prepare(Step step) {
        makeChain();
        if (step == Step::Open) return;
        if (step == Step::Enumeration) {
            chain->Probe().open();
            return;
        }
        ASSERT_TRUE(chain->Enumerate()) << chain->Message;
        showPins();
        if (step == Step::InstructionLoad) return;
        target().SetInstruction("SAMPLE");
        ASSERT_EQ(target().FInstruction, "SAMPLE");
    }

    // The step itself; what it threw, or Enumerate's message, in the outcome. Each recorded
    // capture's levels go to `captures`.
    Outcome run(Step step, std::vector<std::vector<TLevel>> &captures) {
        Outcome outcome;
        try {
            runStep(step, captures);
            if (step == Step::Enumeration && !chain->Message.empty())
                outcome = {Outcome::EnumerateFalse, chain->Message, chain->MessageInfo};
        } catch (const EAdapterError &e) {
            outcome = {Outcome::AdapterError, e.what(), e.info()};
        } catch (const EModelError &e) {
            outcome = {Outcome::ModelError, e.what(), e.info()};
        }
        return outcome;
    }
    void runStep(Step step, std::vector<std::vector<TLevel>> &captures) {
        switch (step) {
            case Step::Open:
                chain->Probe().open();
                break;
            case Step::Enumeration:
                chain->Enumerate();
                break;
            case Step::InstructionLoad:
                target().SetInstruction("SAMPLE");
                break;
            case Step::SingleShift:
                target().ShiftInOut();
                break;
            case Step::ContinuousShift:
                for (int i = 0; i < continuousPasses; ++i) target().ShiftInOut();
                break;
            case Step::Recording:
                record(captures);
                break;
        }
    }
    // As vantrelscan sample --count records: every pass told is a capture of the ring.
    void record(std::vector<std::vector<TLevel>> &captures) {
        TRecording recording(recordedPasses);
        recording.Start({&target()});
        chain->ShiftDataPathRepeated(recordedPasses, [&](std::chrono::steady_clock::time_point at) {
            recording.CaptureAt(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
            const std::uint64_t seq = recording.End() - 1;
            std::vector<TLevel> levels;
            for (int s = 0; s < recording.SignalCount(); ++s) levels.push_back(recording.Level(s, seq));
            captures.push_back(std::move(levels));
        });
    }

    std::vector<bool> levels() {
        std::vector<bool> bits;
        for (const auto &cell : target().FPins->FBoundaryRegister) bits.push_back(cell.INVALUE);
        return bits;
    }

    Reference reference() {
        Reference ref;
        prepare(Step::SingleShift);
        ref.devices = deviceLines(*chain);
        ref.checks = checkLines(*chain);
        target().ShiftInOut();
        ref.levels = levels();
        std::vector<std::vector<TLevel>> captures;
        record(captures);
        EXPECT_EQ(captures.size(), static_cast<size_t>(recordedPasses));
        if (!captures.empty()) ref.recorded = captures.front();
        return ref;
    }

    // The fault at the step's transfer k (of its kind) from now on.
    void inject(Fault fault, int k) const {
        const int shortBy = probe_.shortBy;
        switch (fault) {
            case Fault::BulkOutError:
                usb1sim_fault_error(0, USB1SIM_BULK_OUT, USB1SIM_ANY, k, 1, LIBUSB_ERROR_IO);
                break;
            case Fault::BulkInError:
                usb1sim_fault_error(0, USB1SIM_BULK_IN, USB1SIM_ANY, k, 1, LIBUSB_ERROR_IO);
                break;
            case Fault::ControlError:
                usb1sim_fault_error(0, USB1SIM_CONTROL, USB1SIM_ANY, k, 1, LIBUSB_ERROR_IO);
                break;
            case Fault::ShortBulkIn:
                usb1sim_fault_short_transfer(0, USB1SIM_BULK_IN, shortBy, k, 1);
                break;
            case Fault::ShortBulkOut:
                usb1sim_fault_short_transfer(0, USB1SIM_BULK_OUT, shortBy, k, 1);
                break;
            case Fault::Unplug:
                if (k == 0)
                    usb1sim_unplug(0);
                else
                    usb1sim_fault_unplug_after(0, k);
                break;
            case Fault::TdoHigh:
            case Fault::TdoLow:
                break;  // part of the board loaded
        }
    }

    // What a failed transfer of the step is named by: the load or the pass, not the walk to it
    // that shares its batch. Opening and reading the chain name each of their stages.
    void expectStep(Step step, const ErrorInfo &info) {
        switch (step) {
            case Step::InstructionLoad:
                EXPECT_EQ(info.step, RequestStep::LoadInstruction);
                EXPECT_EQ(info.instruction, "SAMPLE");
                EXPECT_EQ(info.chip, target().FName);
                return;
            case Step::SingleShift:
            case Step::ContinuousShift:
            case Step::Recording:
                EXPECT_EQ(info.step, RequestStep::DataPass);
                EXPECT_GT(info.stepValue, 0);
                return;
            default:
                return;
        }
    }

    // One message that says which probe failed and what it was doing, or what the chain saw.
    void expectNamed(Step step, const Outcome &outcome) {
        const std::string &probePrefix = probe_.prefix;
        switch (outcome.kind) {
            case Outcome::Healthy:
                return;
            case Outcome::AdapterError:
                EXPECT_EQ(outcome.message.rfind(probePrefix, 0), 0u) << outcome.message;
                EXPECT_GT(outcome.message.size(), probePrefix.size() + 4) << outcome.message;
                expectStep(step, outcome.info);
                return;
            case Outcome::ModelError:
                EXPECT_NE(outcome.message.find("TDO"), std::string::npos) << outcome.message;
                return;
            case Outcome::EnumerateFalse:
                EXPECT_TRUE(outcome.message.rfind(probePrefix, 0) == 0 ||
                            outcome.message.find("TDO") != std::string::npos ||
                            outcome.message.find("the chain cannot be read unambiguously") != std::string::npos)
                    << outcome.message;
                return;
        }
    }

    // A failure's kind fits the fault; a probe's failure carries the probe's values (name, bus,
    // address, channel), a failure the chain saw the values its message is made of.
    void expectKind(Fault fault, const Outcome &outcome) {
        const ErrorInfo &info = outcome.info;
        if (!outcome.failed()) return;
        ASSERT_NE(info.kind, ErrorKind::None) << outcome.message;
        const bool probeKind = info.kind == ErrorKind::AdapterNoAnswer || info.kind == ErrorKind::ProbeUnplugged ||
                               info.kind == ErrorKind::ProbeNotMpsse || info.kind == ErrorKind::ProbeOpenFailed ||
                               info.kind == ErrorKind::DapShortAnswer || info.kind == ErrorKind::DapWrongAnswer ||
                               info.kind == ErrorKind::DapCommandFailed;
        if (outcome.kind == Outcome::AdapterError) {
            EXPECT_TRUE(probeKind) << outcome.message;
        }
        if (probeKind) {
            EXPECT_EQ(info.probeFamily, probe_.family) << outcome.message;
            EXPECT_EQ(info.probeName, probe_.name) << outcome.message;
            EXPECT_EQ(info.bus, 3);
            EXPECT_EQ(info.address, 7);
            EXPECT_EQ(info.channel, probe_.channel);
            if (fault == Fault::BulkOutError && info.kind == ErrorKind::AdapterNoAnswer) {
                EXPECT_EQ(info.transfer, Transfer::Write) << outcome.message;
            }
            if (fault == Fault::BulkInError && info.kind == ErrorKind::AdapterNoAnswer) {
                EXPECT_EQ(info.transfer, Transfer::Read) << outcome.message;
            }
            if (fault == Fault::ControlError && info.kind == ErrorKind::AdapterNoAnswer) {
                EXPECT_EQ(info.transfer, Transfer::Setup) << outcome.message;
            }
            if (info.transfer == Transfer::Read) {
                EXPECT_GT(info.bytes, 0) << outcome.message;
                EXPECT_GE(info.got, 0) << outcome.message;
                EXPECT_LT(info.got, info.bytes) << outcome.message;
            }
            if (info.kind == ErrorKind::DapShortAnswer) {
                EXPECT_LT(info.got, info.bytes) << outcome.message;
            }
            if (probe_.family == ProbeFamily::CmsisDap && info.kind != ErrorKind::ProbeOpenFailed &&
                info.transfer != Transfer::Other) {
                EXPECT_FALSE(info.dapCommand.empty()) << "a failed transfer names its command: " << outcome.message;
            }
            return;
        }
        EXPECT_TRUE(stuckTdo(fault)) << "only a stuck TDO makes the chain's own failures: " << outcome.message;
        EXPECT_EQ(outcome.message, errorText(info));
        if (info.kind == ErrorKind::StuckTdo) {
            EXPECT_EQ(info.high, fault == Fault::TdoHigh) << outcome.message;
        }
    }

    // The healthy result, or one named error and nothing shown that was not read.
    void verify(Step step, const Reference &ref, const Outcome &outcome,
                const std::vector<std::vector<TLevel>> &captures) {
        expectNamed(step, outcome);
        switch (step) {
            case Step::Open:
                if (outcome.failed()) {
                    EXPECT_EQ(usb1sim_open_handle_count(), 0) << "a failed open lets go";
                }
                return;
            case Step::Enumeration:
                if (outcome.failed()) {
                    EXPECT_EQ(chain->Count(), 0) << "a failed read lists no device";
                } else {
                    EXPECT_EQ(deviceLines(*chain), ref.devices);
                    // A TDO that sticks while the chips are being checked fails the read: it must
                    // never show up as a file that does not fit its chip.
                    EXPECT_EQ(checkLines(*chain), ref.checks);
                }
                return;
            case Step::InstructionLoad:
                EXPECT_EQ(target().FInstruction, outcome.failed() ? "IDCODE" : "SAMPLE");
                return;
            default:
                break;
        }
        if (outcome.failed()) {
            EXPECT_FALSE(anyCellRead(*chain)) << outcome.message;
        } else {
            for (const auto &cell : target().FPins->FBoundaryRegister) EXPECT_TRUE(cell.READ);
            EXPECT_EQ(levels(), ref.levels);
        }
        if (step != Step::Recording) return;
        // The passes told before a failure were read whole: each shows the healthy levels.
        EXPECT_EQ(captures.size() == static_cast<size_t>(recordedPasses), !outcome.failed()) << captures.size();
        for (size_t c = 0; c < captures.size(); ++c) ASSERT_EQ(captures[c], ref.recorded) << "capture " << c;
    }

    // The fault gone (an unplugged probe plugged in again, found anew as a user would), the next
    // step works: the chain read again where nothing is listed, SAMPLE loaded, one pass as healthy.
    void recover(const Reference &ref) {
        usb1sim_clear_faults(0);
        if (usb1sim_is_plugged(0) == 0) {
            ASSERT_EQ(usb1sim_plug(0), 0);
            // At its new address; the next board loaded has it at its old one again.
            const auto replugged = probe_.discover();
            ASSERT_TRUE(replugged) << "the probe is not found again";
            chain.reset();
            chain = std::make_unique<TScanChain>(replugged(), faultTableDataDir);
        }
        if (chain->Count() == 0) {
            ASSERT_TRUE(chain->Enumerate()) << chain->Message;
            ASSERT_EQ(deviceLines(*chain), ref.devices);
            ASSERT_EQ(checkLines(*chain), ref.checks);
            showPins();
        }
        target().SetInstruction("SAMPLE");
        target().ShiftInOut();
        EXPECT_EQ(levels(), ref.levels) << "after the fault was cleared";
    }

    // The whole table row: the healthy reference, then the fault at each transfer of the step.
    void runRow() {
        const Reference ref = reference();
        ASSERT_FALSE(this->HasFailure());
        ASSERT_EQ(ref.devices.size(), lone() ? 1u : 3u);
        EXPECT_EQ(ref.devices[0].rfind(lone() ? "VT32M " : "VT40D ", 0), 0u) << ref.devices[0];

        // The transfers of the step when healthy, and of everything before it on a fresh board.
        load("");
        prepare(step());
        const Transfers before = transfersSoFar();
        std::vector<std::vector<TLevel>> captures;
        ASSERT_FALSE(run(step(), captures).failed());
        const Transfers during = transfersSoFar() - before;
        ASSERT_GT(during.all(), 0);
        // A kind the step does not use is armed once all the same: it must change nothing.
        const long long places = placesFor(fault(), during);
        this->RecordProperty("transfers", static_cast<int>(places));
        int failures = 0;
        for (long long k = 0; k < std::max(places, 1LL); ++k) {
            SCOPED_TRACE(std::string(faultName(fault())) + " at transfer " + std::to_string(k) + " of " +
                         std::to_string(places));
            // A stuck TDO is the board's: it sticks when the world has made before + k transfers.
            const long long stuckAfter = before.all() + k;
            load(!stuckTdo(fault()) ? std::string()
                                    : std::string(" tdo_stuck=") + (fault() == Fault::TdoHigh ? "1" : "0") +
                                          (stuckAfter > 0 ? " tdo_stuck_after=" + std::to_string(stuckAfter) : ""));
            prepare(step());
            ASSERT_EQ(transfersSoFar().all(), before.all()) << "the steps before run as when healthy";
            if (chain->Count() > 0)
                for (auto &cell : target().FPins->FBoundaryRegister) cell.READ = false;
            inject(fault(), static_cast<int>(k));
            captures.clear();
            const Outcome outcome = run(step(), captures);
            failures += outcome.failed() ? 1 : 0;
            verify(step(), ref, outcome, captures);
            expectKind(fault(), outcome);
            recover(ref);
            if (this->HasFailure()) {
                ADD_FAILURE() << "outcome: " << outcome.message;
                return;
            }
        }
        // What must be noticed: a failed or lost transfer, and a stuck TDO wherever the step reads
        // it. A load or an open reads nothing off TDO; a short transfer loses nothing on a probe
        // that takes it up again, and may fail or not on one that does not; a read submitted again
        // loses nothing.
        const bool readsTdo = step() != Step::Open && step() != Step::InstructionLoad;
        if (shortTransfer(fault()) && !probe_.shortTransfersLoseNothing) return;
        const bool retried = fault() == Fault::BulkInError && probe_.failedReadsRetried;
        if (places == 0 || shortTransfer(fault()) || retried || (stuckTdo(fault()) && !readsTdo)) {
            EXPECT_EQ(failures, 0);
        } else {
            EXPECT_GT(failures, 0) << "the fault was never noticed";
        }
    }

    ProbeUnderTest probe_;
    std::function<std::unique_ptr<ScanBackend>()> makeProbe;
    std::unique_ptr<TScanChain> chain;
};

}  // namespace vantrel::test
