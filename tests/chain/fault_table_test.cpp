// SPDX-License-Identifier: GPL-3.0-or-later
// Every adapter fault the simulator injects, at every request of every step a user takes (reading
// the chain, loading an instruction, one shift pass, continuous shifting), in a chain of three and
// with a lone chip (whose shift has no BYPASS or IDCODE bits to give a stuck TDO away): the step
// either gives the healthy result or fails with one message, never a wrong device list or a cell
// shown as read.
#include <functional>
#include <memory>

#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/error_wording.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace {

using namespace vantrel;

// Keep these in step with the names array in faultName, which is indexed by the enumerator's
// value.
enum class Fault { ShortWrite, ShortRead, ErrorResult, WrongTapReadBack, Unplug, TdoHigh, TdoLow };
enum class Step { Enumeration, InstructionLoad, SingleShift, ContinuousShift };
enum class Chain { ThreeChips, LoneChip };

// Each string sits at its enumerator's index, so names[static_cast<int>(f)] is that fault's part
// of the test name (Unplug shows as "UnplugAfterN").
const char *faultName(Fault f) {
    static const char *const names[] = {"ShortWrite",   "ShortRead", "ErrorResult", "WrongTapReadBack",
                                        "UnplugAfterN", "TdoHigh",   "TdoLow"};
    return names[static_cast<int>(f)];
}
const char *stepName(Step s) {
    static const char *const names[] = {"Enumeration", "InstructionLoad", "SingleShift", "ContinuousShift"};
    return names[static_cast<int>(s)];
}

// The fault can land in any of the eight passes, because the request count is taken over the whole
// healthy run.
constexpr int continuousPasses = 8;

// A healthy chain's answers, to compare every faulty run with.
struct Reference {
    // Indexed by chain position, like idcodes.
    std::vector<std::string> names;
    std::vector<std::uint32_t> idcodes;
    // One level per boundary cell, in FBoundaryRegister order, so verify can compare cell c with
    // levels[c].
    std::vector<bool> levels;  // VT32M's cells after SAMPLE passes
};

// The parameter tuple is ordered fault, step, chain; lone() reads index 2.
class FaultTable : public SimTest, public ::testing::WithParamInterface<std::tuple<Fault, Step, Chain>> {
protected:
    std::unique_ptr<TScanChain> chain;

    bool lone() const { return std::get<2>(GetParam()) == Chain::LoneChip; }
    // The scenario is loaded again on every call, so each faulty run starts from a freshly built
    // simulator and a new chain. The three-chip chain has a U3 with no BSDL file and no IDCODE.
    void load() {
        loadScenario(lone() ? "adapter\nchip U2 bsdl=vt32m.bsd\n"
                            : "adapter\nchip U1 bsdl=vt40d.bsd\nchip U2 bsdl=vt32m.bsd\nchip U3 irlen=5\n",
                     VANTREL_SOURCE_DATA_DIR);
        chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()),
                                             VANTREL_SOURCE_DATA_DIR);
    }
    // The VT32M is U2 in both chains: position 1 of three, position 0 when alone.
    TJTAGDevice &target() { return *chain->GetDevices(lone() ? 0 : 1); }
    // Everything before the step, healthy.
    void prepare(Step step) {
        load();
        if (step == Step::Enumeration) return;
        ASSERT_TRUE(chain->Enumerate()) << chain->Message;
        // The target's default package, trimmed, is chosen before any instruction load or shift.
        target().FPins->SetPinout(trimmedCopy(target().FDefaultPinout));
        if (step == Step::InstructionLoad) return;
        target().SetInstruction("SAMPLE");
        ASSERT_EQ(target().FInstruction, "SAMPLE");
    }
    // The step itself; throws what the chain throws.
    void run(Step step) {
        switch (step) {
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
        }
    }
    // A full healthy run: names and IDCODEs of every position, then one SAMPLE pass for the cell
    // levels.
    Reference reference() {
        prepare(Step::SingleShift);
        Reference ref;
        for (int i = 0; i < chain->Count(); ++i) {
            ref.names.push_back(chain->GetDevices(i)->FName);
            ref.idcodes.push_back(chain->IDCode(i));
        }
        target().ShiftInOut();
        for (const auto &cell : target().FPins->FBoundaryRegister) ref.levels.push_back(cell.INVALUE);
        return ref;
    }
    // skip chooses which request of the step the fault lands on. The stuck-TDO faults ignore it
    // and hold from the first request on.
    static void inject(Fault fault, int skip) {
        switch (fault) {
            case Fault::ShortWrite:
                vsim_fault_short_transfer(0, FUNC_WRITE_CHAIN, 1, skip, 1);
                break;
            case Fault::ShortRead:
                vsim_fault_short_transfer(0, FUNC_READ_CHAIN, 1, skip, 1);
                break;
            case Fault::ErrorResult:
                vsim_fault_error(0, VSIM_ANY, VSIM_ANY, skip, 1, -5);
                break;
            case Fault::WrongTapReadBack:
                vsim_fault_tap_readback(0, TAP_STATE_IDLE, skip, 1);
                break;
            case Fault::Unplug:
                vsim_fault_unplug_after(0, skip);
                break;
            case Fault::TdoHigh:
                vsim_fault_tdo_stuck(0, 1);
                break;
            case Fault::TdoLow:
                vsim_fault_tdo_stuck(0, 0);
                break;
        }
    }
    // A failure's kind and values: what the fault was, and the values give back the whole message.
    static void verifyKind(Fault fault, const ErrorInfo &info, const std::string &message) {
        switch (fault) {
            case Fault::TdoHigh:
            case Fault::TdoLow:
                ASSERT_EQ(info.kind, ErrorKind::StuckTdo) << message;
                EXPECT_EQ(info.high, fault == Fault::TdoHigh) << message;
                EXPECT_EQ(message, errorText(info));
                return;
            default:
                ASSERT_EQ(info.kind, ErrorKind::AdapterNoAnswer) << message;
                EXPECT_EQ(message, errorText(info));
                EXPECT_TRUE(info.probeName.empty()) << "the Vantrel adapter has no probe layout";
                break;
        }
        // Each request-level fault must name the transfer it broke.
        if (fault == Fault::ShortWrite) {
            EXPECT_EQ(info.transfer, Transfer::Shift) << message;
        }
        if (fault == Fault::ShortRead) {
            EXPECT_EQ(info.transfer, Transfer::Read) << message;
        }
        if (fault == Fault::WrongTapReadBack) {
            EXPECT_EQ(info.transfer, Transfer::TapState) << message;
        }
        // Whatever the fault, a TAP-state failure carries the state, and a shift or read failure
        // carries its byte count and request step.
        if (info.transfer == Transfer::TapState) {
            EXPECT_FALSE(info.tapState.empty());
        }
        if (info.transfer == Transfer::Shift || info.transfer == Transfer::Read) {
            EXPECT_GT(info.bytes, 0) << message;
            EXPECT_NE(info.step, RequestStep::None) << message;
        }
    }

    // The healthy result, or one message and nothing shown that was not read.
    void verify(Step step, const Reference &ref, const std::string &message) {
        if (step == Step::Enumeration) {
            // For enumeration the caller passes an empty message, so chain->Message is what tells
            // success from failure.
            if (message.empty() && chain->Message.empty()) {
                ASSERT_EQ(chain->Count(), static_cast<int>(ref.names.size()));
                for (int i = 0; i < chain->Count(); ++i) {
                    EXPECT_EQ(chain->GetDevices(i)->FName, ref.names[static_cast<size_t>(i)]);
                    EXPECT_EQ(chain->IDCode(i), ref.idcodes[static_cast<size_t>(i)]);
                }
            } else {
                EXPECT_FALSE(chain->Message.empty());
                EXPECT_EQ(chain->Count(), 0) << "a failed read lists no device";
            }
            return;
        }
        if (step == Step::InstructionLoad) {
            if (message.empty()) {
                EXPECT_EQ(target().FInstruction, "SAMPLE");
                EXPECT_STREQ(vsim_chip_instruction_name("U2"), "SAMPLE");
            } else {
                EXPECT_EQ(message.rfind("the adapter does not answer: ", 0), 0u) << message;
                // Enumeration leaves IDCODE in the device, so a failed load must not replace it.
                EXPECT_EQ(target().FInstruction, "IDCODE") << "kept when the load failed";
            }
            return;
        }
        const auto &cells = target().FPins->FBoundaryRegister;
        if (message.empty()) {
            for (size_t c = 0; c < cells.size(); ++c) {
                EXPECT_TRUE(cells[c].READ);
                EXPECT_EQ(cells[c].INVALUE, ref.levels[c]) << "cell " << c;
            }
        } else {
            for (const auto &cell : cells) ASSERT_FALSE(cell.READ) << message;
        }
    }
};

// The test first counts the requests of a healthy step, then repeats the step from a fresh start
// with the fault placed at each request in turn.
TEST_P(FaultTable, HealthyResultOrOneMessage) {
    const auto [fault, step, chainKind] = GetParam();
    const Reference ref = reference();
    const std::vector<std::string> names = chainKind == Chain::LoneChip
                                               ? std::vector<std::string>{"VT32M"}
                                               : std::vector<std::string>{"VT40D", "VT32M", "kein IDCODE (Position 2)"};
    // Checks that the scenario gave the expected chain before the reference is trusted.
    ASSERT_EQ(ref.names, names);
    // The requests the step makes when healthy: the fault is placed at each of them in turn.
    prepare(step);
    vsim_log_clear();
    run(step);
    // For example, if a healthy shift makes 6 requests, there are six faulty runs with skip 0 to
    // 5.
    const int requests = vsim_log_count();
    ASSERT_GT(requests, 0);
    const bool stuck = fault == Fault::TdoHigh || fault == Fault::TdoLow;
    int failures = 0;
    // A stuck TDO does not depend on skip, so one run is enough.
    for (int skip = 0; skip < (stuck ? 1 : requests); ++skip) {
        SCOPED_TRACE("fault at request " + std::to_string(skip));
        prepare(step);
        // Clearing READ first means any flag that is set afterwards was set by the step under
        // test.
        if (step != Step::Enumeration)
            for (auto &cell : target().FPins->FBoundaryRegister) cell.READ = false;
        inject(fault, skip);
        std::string message;
        ErrorInfo info;
        try {
            run(step);
        } catch (const std::exception &e) {
            message = e.what();
            ASSERT_NE(errorInfoOf(e), nullptr) << message;
            info = *errorInfoOf(e);
        }
        // A read never throws, so its outcome is taken from the chain's Message and MessageInfo.
        if (step == Step::Enumeration) {
            EXPECT_TRUE(message.empty()) << "a read tells its failure in Message";
            info = chain->MessageInfo;
            message = chain->Message;
        }
        if (!message.empty()) {
            ++failures;
            verifyKind(fault, info, message);
        } else {
            EXPECT_EQ(info.kind, ErrorKind::None);
        }
        verify(step, ref, step == Step::Enumeration ? std::string() : message);
    }
    // A load reads nothing: a stuck TDO or a short read cannot touch it.
    if (!((stuck || fault == Fault::ShortRead) && step == Step::InstructionLoad)) {
        EXPECT_GT(failures, 0) << "the fault was never noticed";
    }
}

// 7 faults × 4 steps × 2 chains give 56 instances.
INSTANTIATE_TEST_SUITE_P(EveryFaultEveryStep, FaultTable,
                         ::testing::Combine(::testing::Values(Fault::ShortWrite, Fault::ShortRead, Fault::ErrorResult,
                                                              Fault::WrongTapReadBack, Fault::Unplug, Fault::TdoHigh,
                                                              Fault::TdoLow),
                                            ::testing::Values(Step::Enumeration, Step::InstructionLoad,
                                                              Step::SingleShift, Step::ContinuousShift),
                                            ::testing::Values(Chain::ThreeChips, Chain::LoneChip)),
                         [](const auto &info) {
                             // Gives names such as ShortWrite_SingleShift, with _LoneChip appended
                             // for the single chip.
                             return std::string(faultName(std::get<0>(info.param))) + "_" +
                                    stepName(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) == Chain::LoneChip ? "_LoneChip" : "");
                         });

}  // namespace
