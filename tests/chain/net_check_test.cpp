// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a pin's net by driving it alone, on a simulated board of the demo chips: who follows, what
// is refused before anything is sent, and that no output but the driven pin is ever enabled.
#include "chain/net_check.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "sim_fixture.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace {

using namespace vantrel;

// U1 drives; U2 only reads; U3 has a bidirectional port with keepers; X has no boundary register.
constexpr const char *board = R"(adapter
chip U1 bsdl=vt40d.bsd core=off
chip U2 bsdl=vt44q.bsd core=off
chip U3 bsdl=vt32m.bsd core=off
chip X irlen=5
net U1.PA(0) U2.PB(0) U3.PA(0)
net U1.PA(1) U2.PB(1)
pull U1.PA(1) down
tie U1.PA(2) low
toggle U2.PB(7) every=1
)";
const char *const chipNames[] = {"U1", "U2", "U3"};

std::string enabledOutputs(const char *chip) {
    char names[256] = {};
    const int count = vsim_chip_enabled_outputs(chip, names, sizeof names);
    return count == 0 ? std::string() : names;
}

class NetCheck : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        loadScenario(board, VANTREL_SOURCE_DATA_DIR);
        chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()),
                                             VANTREL_SOURCE_DATA_DIR);
        ASSERT_TRUE(chain->Enumerate()) << chain->Message;
        ASSERT_EQ(chain->Count(), 4);
        for (int i = 0; i < 3; ++i) {
            TJTAGDevice &chip = *chain->GetDevices(i);
            chip.FPins->SetPinout(trimmedCopy(chip.FDefaultPinout));
        }
    }
    TJTAGPin &u1(const char *name) {
        TJTAGPin *pin = chain->GetDevices(0)->FPins->GetPin(name);
        EXPECT_NE(pin, nullptr) << name;
        return *pin;
    }
    // After each pass: U1 enables at most the driven pin, the others nothing.
    std::function<void()> watchOutputs(const std::string &driven) {
        return [this, driven] {
            ++passes;
            const std::string u1 = enabledOutputs("U1");
            EXPECT_TRUE(u1.empty() || u1 == driven) << "U1 enabled " << u1 << " in pass " << passes;
            for (const char *other : {"U2", "U3"})
                EXPECT_EQ(enabledOutputs(other), "") << other << " in pass " << passes;
        };
    }
    void expectEverythingReleased() {
        for (const char *chip : chipNames) {
            EXPECT_STREQ(vsim_chip_instruction_name(chip), "EXTEST") << chip;
            EXPECT_EQ(enabledOutputs(chip), "") << chip;
        }
    }
    std::unique_ptr<TScanChain> chain;
    int passes = 0;
};

TEST_F(NetCheck, FindsThePinsThatFollowAndNothingElse) {
    const struct {
        const char *pin;
        std::set<std::string> following;  // chain position and pin name
    } cases[] = {
        {"PA(0)", {"1.PB(0)", "2.PA(0)"}},  // three chips on one net
        {"PA(1)", {"1.PB(1)"}},             // a pull on the net gives way to the driver
        {"PA(5)", {}},                      // on no net: nobody follows, not even the toggling pin
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pin);
        passes = 0;
        TJTAGPin &pin = u1(c.pin);
        const NetCheckResult result = followingPins(*chain, pin, watchOutputs(c.pin));
        std::set<std::string> found;
        for (const NetPin &p : result.following) {
            found.insert(std::to_string(p.chip) + "." + p.pin);
            EXPECT_FALSE(p.designator.empty()) << p.pin;
            EXPECT_EQ(p.chipName, chain->GetDevices(p.chip)->FName);
        }
        EXPECT_EQ(found, c.following);
        EXPECT_GE(passes, 9);  // into EXTEST, two passes for each of four levels, the release
        ASSERT_EQ(result.skipped.size(), 1u);
        EXPECT_EQ(result.skipped[0].chip, 3);
        EXPECT_EQ(result.skipped[0].why, NetSkip::NoBoundaryRegister);
        EXPECT_EQ(result.chipsInExtest, 3);
        EXPECT_EQ(pin.GetState(), JSTRISTATE);
        expectEverythingReleased();
    }
}

// A net tied to a rail reads the tie whatever the pin drives: the pin is switched off after the
// first level read back and the check stops with a clear error.
TEST_F(NetCheck, StopsAtOnceOnANetHeldByATie) {
    TJTAGPin &pin = u1("PA(2)");
    try {
        followingPins(*chain, pin, watchOutputs("PA(2)"));
        FAIL() << "no error";
    } catch (const EModelError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::NetCheckRefused);
        EXPECT_EQ(e.info().netRefusal, NetRefusal::PinHeld);
        EXPECT_TRUE(e.info().high);
        EXPECT_EQ(e.info().pin, "PA(2)");
    }
    EXPECT_EQ(passes, 4);  // into EXTEST, driven 1 and read back, released
    EXPECT_EQ(pin.GetState(), JSTRISTATE);
    expectEverythingReleased();
}

// A pin that would enable more than itself, or could not be switched off, is refused before
// anything is sent.
TEST_F(NetCheck, RefusesPinsThatCannotBeDrivenAlone) {
    const struct {
        const char *pin;
        NetRefusal why;
        const char *otherPins;
    } cases[] = {
        {"PD(0)", NetRefusal::NotDrivable, ""},  // an input
        {"LED", NetRefusal::NotReleasable, ""},  // output2 without a control cell
        {"PB(0)", NetRefusal::SharesControl, "PB(1), PB(2), PB(3), PB(4), PB(5), PB(6), PB(7)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pin);
        vsim_log_clear();
        try {
            followingPins(*chain, u1(c.pin));
            ADD_FAILURE() << "not refused";
        } catch (const EModelError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::NetCheckRefused);
            EXPECT_EQ(e.info().netRefusal, c.why);
            EXPECT_EQ(e.info().chip, chain->GetDevices(0)->FName);
            EXPECT_EQ(e.info().otherPins, c.otherPins);
        }
        EXPECT_EQ(vsim_log_count(), 0);
    }
}

}  // namespace
