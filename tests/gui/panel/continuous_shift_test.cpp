// SPDX-License-Identifier: GPL-3.0-or-later
// The continuous shift: runs while its button is down and ends safely whatever happens between
// two of its cycles (another device, the chain read again, the adapter pulled).
#include <QPointer>
#include <functional>

#include "shell_fixture.h"

using namespace vantrel;

// The demo board's VT40D in SAMPLE.
class ContinuousShiftTest : public DemoPanelTest {
protected:
    void SetUp() override {
        DemoPanelTest::SetUp();
        if (HasFatalFailure()) return;
        choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    }

    // Clicks the button (the loop runs inside that click) and calls atCycle after every cycle with
    // the cycle's number; a runaway loop is stopped after 500 cycles. Returns the cycles run.
    int run(const std::function<void(int)> &atCycle) {
        int cycles = 0;
        QPointer<TfScanChain> guard(panel);
        auto connection = QObject::connect(&panel->shifter(), &ShiftController::cycleDone, [&] {
            ++cycles;
            atCycle(cycles);
            if (cycles >= 500 && guard) guard->ui().sbContinousShift->click();
        });
        panel->ui().sbContinousShift->click();
        QObject::disconnect(connection);
        return cycles;
    }
};

TEST_F(ContinuousShiftTest, RunsWhileDownAndStopsOnTheSecondClick) {
    vsim_log_clear();
    const int cycles = run([&](int n) {
        EXPECT_TRUE(panel->ui().sbContinousShift->isChecked());
        EXPECT_TRUE(panel->ShiftLoopRunning());
        if (n == 5) panel->ui().sbContinousShift->click();
    });
    EXPECT_EQ(cycles, 5);
    EXPECT_FALSE(panel->ui().sbContinousShift->isChecked());
    EXPECT_FALSE(panel->ShiftLoopRunning());
    EXPECT_GT(vsim_log_count(), 5);
    // Up: a click handler call with the button up shifts nothing.
    vsim_log_clear();
    panel->sbContinousShiftClick();
    EXPECT_EQ(vsim_log_count(), 0);
}

// The loop never waits for painting: a level read anew shows when the display timer's turn comes
// (showLatest brings it at once), and the loop's end shows the last capture.
TEST_F(ContinuousShiftTest, TheLoopLeavesTheDisplayToItsTimer) {
    constexpr int kReadHigh = 0, kReadLow = 1;
    QTreeWidgetItem *en = node(*panel, QStringLiteral("EN"));  // tied high on the board
    ASSERT_NE(en, nullptr);
    const int cycles = run([&](int n) {
        if (n == 1) {
            EXPECT_EQ(vsim_drive_pin("U1", "EN", 0), 0);  // read low from the next pass on
        }
        if (n == 2) {
            EXPECT_EQ(nodePin(en)->GetInState(), JSOFF);
            EXPECT_NE(TreeImages::StateIndex(en), kReadLow) << "shown before the display's turn";
            EXPECT_TRUE(panel->displayPending());
            panel->showLatest();
            EXPECT_EQ(TreeImages::StateIndex(en), kReadLow);
            EXPECT_FALSE(panel->displayPending());
            EXPECT_EQ(vsim_drive_pin("U1", "EN", -1), 0);  // back to the tie
        }
        if (n == 3) panel->ui().sbContinousShift->click();
    });
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(TreeImages::StateIndex(en), kReadHigh);
    EXPECT_FALSE(panel->displayPending());
}

// The passes go through the whole chain: showing another chip keeps the loop running.
TEST_F(ContinuousShiftTest, AnotherDeviceKeepsTheLoopRunning) {
    const int cycles = run([&](int n) {
        if (n == 3) FMain->tvMain->setCurrentItem(panel->node()->child(3));
        if (n > 3) {
            EXPECT_TRUE(panel->ShiftLoopRunning()) << n;
        }
        if (n == 8) panel->ui().sbContinousShift->click();
    });
    EXPECT_EQ(cycles, 8);
    EXPECT_EQ(panel->selectedDevice(), panel->GetDevices(3));
    EXPECT_FALSE(panel->ui().sbContinousShift->isChecked());
    EXPECT_FALSE(panel->ui().sbContinousShift->isEnabled());
}

TEST_F(ContinuousShiftTest, ReadingTheChainAgainEndsTheLoopBeforeTheDevicesGo) {
    const int cycles = run([&](int n) {
        if (n != 3) return;
        FMain->tvMain->setCurrentItem(panel->node());
        FMain->acRefresh->trigger();
    });
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(panel->selectedDevice(), nullptr);
    EXPECT_EQ(panel->node()->childCount(), 5);
}

TEST_F(ContinuousShiftTest, PulledAdapterEndsTheLoopAndThePanelGoesAfterIt) {
    QPointer<TfScanChain> guard(panel);
    const int cycles = run([&](int n) {
        if (n != 3) return;
        ASSERT_EQ(vsim_unplug(0), 0);
        FMain->WndCallback();
        EXPECT_FALSE(guard.isNull()) << "deleted while its loop runs";
        EXPECT_EQ(FMain->tvMain->topLevelItemCount(), 0);
    });
    EXPECT_EQ(cycles, 3);
    EXPECT_FALSE(guard.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(FMain->Panels().isEmpty());
}

TEST_F(ContinuousShiftTest, ClosingTheWindowEndsTheLoop) {
    const int cycles = run([&](int n) {
        if (n == 2) FMain->close();
    });
    EXPECT_EQ(cycles, 2);
    EXPECT_FALSE(panel->ui().sbContinousShift->isChecked());
}

TEST_F(ContinuousShiftTest, AChainThatCannotBeReadSaysWhyInTheStatusBar) {
    ASSERT_EQ(vsim_fault_tdo_stuck(0, 1), 0);
    panel->Enumerate();
    EXPECT_EQ(panel->ui().cbDevices->count(), 0);
    EXPECT_TRUE(panel->ui().lStatusError->text().contains(QStringLiteral("TDO")))
        << panel->ui().lStatusError->text().toStdString();
    vsim_clear_faults(0);
    panel->Enumerate();
    EXPECT_GT(panel->ui().cbDevices->count(), 0);
    EXPECT_TRUE(panel->ui().lStatusError->text().isEmpty()) << panel->ui().lStatusError->text().toStdString();
}
