// SPDX-License-Identifier: GPL-3.0-or-later
// Driving pins from the panel (double-click, keys, context menu, shared control cells, SAMPLE and
// BYPASS) and the honest display of levels (unknown after BYPASS, reset and device switch; the
// instruction box and the shift buttons agree).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <stdexcept>

#include "drawing/drawable_ic_pinout.h"
#include "error_application.h"
#include "link/adapter_scan.h"
#include "link/vantrel_jtag_interface.h"
#include "package_picture.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

QStringList actionTexts(const QMenu &menu) {
    QStringList texts;
    for (const QAction *a : menu.actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

QAction *menuAction(const QMenu &menu, const QString &text) {
    for (QAction *a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

void pressKey(QWidget *w, int key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}

}  // namespace

// The VT40D with port B wired to port D, with pins chosen by label and levels shifted out and back.
class DriveTest : public LoopbackPanelTest {
protected:
    // Two passes: the first puts the requested levels out, the second reads them back.
    void shiftTwice() {
        panel->ui().acSingleShift->trigger();
        panel->ui().acSingleShift->trigger();
    }
    TJTAGPin *select(const QString &label) {
        QTreeWidgetItem *item = node(*panel, label);
        EXPECT_NE(item, nullptr) << label.toStdString();
        panel->ui().tvPins->setCurrentItem(item);
        return nodePin(item);
    }
};

// A two-state output has no control cell: double-clicks alternate 1 and 0 and the chip follows.
TEST_F(DriveTest, TwoStateOutputIsDrivenHighAndLowByDoubleClickAndKeys) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    TJTAGPin *ale = select(QStringLiteral("ALE"));
    ASSERT_NE(ale, nullptr);
    panel->ui().acSingleShift->trigger();
    const TJTAGPinState cycle[] = {JSON, JSOFF, JSON, JSOFF, JSON};
    for (const TJTAGPinState wanted : cycle) {
        panel->tvPinsDblClick();
        ASSERT_EQ(ale->GetState(), wanted);
        shiftTwice();
        EXPECT_EQ(vsim_pin_level("U1", "ALE"), wanted == JSON ? 1 : 0);
        EXPECT_EQ(TreeImages::StateIndex(node(*panel, QStringLiteral("ALE"))), wanted == JSON ? 0 : 1);
    }
    struct Key {
        int key;
        const char *text;
        int level;
    };
    for (const Key k : {Key{Qt::Key_0, "0", 0}, Key{Qt::Key_1, "1", 1}, Key{Qt::Key_Z, "z", 1}}) {
        pressKey(panel->ui().tvPins, k.key, QString::fromLatin1(k.text));
        shiftTwice();
        EXPECT_EQ(vsim_pin_level("U1", "ALE"), k.level) << k.text;
    }
    EXPECT_EQ(ale->GetState(), JSON);  // Z does not apply to a pin without a control cell
    EXPECT_FALSE(
        menuAction(*std::unique_ptr<QMenu>(panel->pinDrive().menuFor(ale, panel)), QStringLiteral("Z"))->isEnabled());

    // The picture's double-click on the pin drives the same pin.
    const TRect r = ale->FDrawable->FRect;
    panel->pbPinsMouseDown(Qt::LeftButton, Qt::NoModifier, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    panel->pbPinsDblClick();
    shiftTwice();
    EXPECT_EQ(vsim_pin_level("U1", "ALE"), 0);
}

// The context menu offers the four entries; a shared control cell is named with the pins it also
// switches, and their rows change at once.
TEST_F(DriveTest, ContextMenuDrivesAndNamesTheSharedControlCell) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    panel->ui().acSingleShift->trigger();
    TJTAGPin *pb3 = select(QStringLiteral("PB3"));
    ASSERT_NE(pb3, nullptr);
    std::unique_ptr<QMenu> menu(panel->pinDrive().menuFor(pb3, panel));
    const QStringList texts = actionTexts(*menu);
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts.mid(0, 4), QStringList({"1", "0", "Z", "wie gelesen übernehmen"}));
    EXPECT_TRUE(texts[4].contains(QStringLiteral("PB(0)"))) << texts[4].toStdString();
    EXPECT_TRUE(texts[4].contains(QStringLiteral("PB(7)")));
    EXPECT_FALSE(texts[4].contains(QStringLiteral("PB(3)")));
    EXPECT_EQ(pb3->FParent->sharingControl(*pb3).size(), 7u);

    // "1" on PB3 enables the drivers of all eight: PB5's row shows its requested 0 at once.
    menuAction(*menu, QStringLiteral("1"))->trigger();
    EXPECT_EQ(TreeImages::ImageIndex(node(*panel, QStringLiteral("PB3"))), 7);
    EXPECT_EQ(TreeImages::ImageIndex(node(*panel, QStringLiteral("PB5"))), 8);
    shiftTwice();
    EXPECT_EQ(vsim_pin_level("U1", "PD(3)"), 1);
    EXPECT_EQ(vsim_pin_level("U1", "PD(5)"), 0);
    // "Z" releases all eight.
    menu.reset(panel->pinDrive().menuFor(pb3, panel));
    menuAction(*menu, QStringLiteral("Z"))->trigger();
    EXPECT_EQ(TreeImages::ImageIndex(node(*panel, QStringLiteral("PB5"))), 9);
    // "wie gelesen übernehmen" drives what was read last: PA0 released and pulled high from outside.
    TJTAGPin *pa0 = select(QStringLiteral("PA0"));
    ASSERT_TRUE(panel->pinDrive().drive(pa0, JSTRISTATE));
    ASSERT_EQ(vsim_drive_pin("U1", "PA(0)", 1), 0);
    shiftTwice();
    ASSERT_EQ(pa0->GetInState(), JSON);
    ASSERT_EQ(vsim_drive_pin("U1", "PA(0)", -1), 0);
    menu.reset(panel->pinDrive().menuFor(pa0, panel));
    // Its control cell serves PA0 alone: the four driving entries, no note, and the search for its net
    // (the recording's "Beobachten" and "Im Vergleich ignorieren" join once the waveform dock's timer
    // has seen the panel).
    QStringList own = actionTexts(*menu);
    own.removeAll(QStringLiteral("Beobachten"));
    own.removeAll(QStringLiteral("Im Vergleich ignorieren"));
    EXPECT_EQ(own, QStringList({"1", "0", "Z", "wie gelesen übernehmen", "Netz dieses Pins finden"}));
    menuAction(*menu, QStringLiteral("wie gelesen übernehmen"))->trigger();
    EXPECT_EQ(pa0->GetState(), JSON);
    shiftTwice();
    EXPECT_EQ(vsim_pin_level("U1", "PA(0)"), 1);
}

TEST_F(DriveTest, SampleAndBypassMakeDrivingVisiblyUnavailable) {
    for (const QString &instruction : {QStringLiteral("SAMPLE"), QStringLiteral("BYPASS")}) {
        choose(*panel, 0, QStringLiteral("DIP40"), instruction);
        TJTAGPin *ale = select(QStringLiteral("ALE"));
        const TJTAGPinState before = ale->GetState();
        EXPECT_FALSE(panel->pinDrive().unavailableReason().isEmpty());
        EXPECT_FALSE(panel->pinDrive().drive(ale, before == JSON ? JSOFF : JSON));
        panel->tvPinsDblClick();
        pressKey(panel->ui().tvPins, Qt::Key_1, QStringLiteral("1"));
        EXPECT_EQ(ale->GetState(), before);
        std::unique_ptr<QMenu> menu(panel->pinDrive().menuFor(ale, panel));
        for (const QString &text :
             {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("wie gelesen übernehmen")}) {
            QAction *a = menuAction(*menu, text);
            EXPECT_FALSE(a->isEnabled()) << text.toStdString();
            EXPECT_TRUE(a->toolTip().contains(instruction)) << a->toolTip().toStdString();
        }
        QTreeWidgetItem *row = node(*panel, QStringLiteral("ALE"));
        EXPECT_TRUE(row->toolTip(0).contains(instruction));
        EXPECT_EQ(row->foreground(0).color(), panel->ui().tvPins->palette().color(QPalette::Disabled, QPalette::Text));
    }
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    EXPECT_TRUE(panel->pinDrive().unavailableReason().isEmpty());
    EXPECT_FALSE(node(*panel, QStringLiteral("ALE"))->toolTip(0).contains(QStringLiteral("SAMPLE")));
}

// The levels shown are the last capture of the instruction in force, or unknown.
TEST_F(DriveTest, LevelsAreUnknownAfterBypassAndResetUntilTheNextCapture) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    QTreeWidgetItem *pd0 = node(*panel, QStringLiteral("PD0"));
    const TJTAGPin *pin = nodePin(pd0);
    ASSERT_NE(pin->FDrawable, nullptr);
    EXPECT_EQ(TreeImages::StateIndex(pd0), 3);
    panel->ui().acSingleShift->trigger();
    EXPECT_TRUE(panel->LevelsCaptured());
    EXPECT_TRUE(TreeImages::StateIndex(pd0) == 0 || TreeImages::StateIndex(pd0) == 1);
    EXPECT_NE(pin->FDrawable->FState, ISUNKNOWN);

    panel->ui().cbInstruction->setCurrentIndex(panel->ui().cbInstruction->findText(QStringLiteral("BYPASS")));
    panel->cbInstructionChange();
    EXPECT_EQ(TreeImages::StateIndex(pd0), 3);
    EXPECT_EQ(pin->FDrawable->FState, ISUNKNOWN);
    EXPECT_TRUE(pinToolTip(*pin->FDrawable, panel->selectedDevice(), panel->LevelsCaptured()).contains("unbekannt"));
    panel->ui().acSingleShift->trigger();  // BYPASS captures no pins
    EXPECT_FALSE(panel->LevelsCaptured());
    EXPECT_EQ(TreeImages::StateIndex(pd0), 3);

    panel->ui().cbInstruction->setCurrentIndex(panel->ui().cbInstruction->findText(QStringLiteral("SAMPLE")));
    panel->cbInstructionChange();
    panel->ui().acSingleShift->trigger();
    EXPECT_NE(TreeImages::StateIndex(pd0), 3);
    panel->ui().acReset->trigger();
    EXPECT_EQ(TreeImages::StateIndex(pd0), 3);
    EXPECT_EQ(pin->FDrawable->FState, ISUNKNOWN);
    EXPECT_EQ(panel->ui().cbInstruction->currentIndex(), -1);
    EXPECT_FALSE(panel->ui().acSingleShift->isEnabled());
    EXPECT_FALSE(panel->ui().sbContinousShift->isEnabled());
    EXPECT_TRUE(panel->ui().lStatusInstruction->text().contains(QStringLiteral("IDCODE")));
}

// A refresh without a change touches no node and draws no picture.
TEST_F(DriveTest, RefreshWithoutChangeDrawsNothing) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    panel->ui().acSingleShift->trigger();
    panel->ui().acSingleShift->trigger();
    EXPECT_EQ(panel->LastChangedNodes(), 0);
    EXPECT_FALSE(panel->LastPictureDrawn());
    ASSERT_EQ(vsim_drive_pin("U1", "EN", 1 - vsim_pin_level("U1", "EN")), 0);
    panel->ui().acSingleShift->trigger();
    EXPECT_EQ(panel->LastChangedNodes(), 1);
    EXPECT_TRUE(panel->LastPictureDrawn());
}

// After switching chips and back, the box shows the instruction each chip holds and the shift
// buttons agree; the levels are unknown until the next capture.
TEST_F(DemoPanelTest, InstructionBoxAndButtonsAgreeAfterADeviceSwitch) {
    EXPECT_TRUE(panel->ui().lHint->isVisible());
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    EXPECT_FALSE(panel->ui().lHint->isVisible());
    panel->ui().acSingleShift->trigger();
    FMain->tvMain->setCurrentItem(panel->node()->child(1));
    EXPECT_EQ(panel->ui().cbInstruction->currentIndex(), -1);  // IDCODE, not offered
    EXPECT_FALSE(panel->ui().acSingleShift->isEnabled());
    EXPECT_FALSE(panel->ui().sbContinousShift->isEnabled());
    FMain->tvMain->setCurrentItem(panel->node()->child(0));
    EXPECT_EQ(panel->ui().cbInstruction->currentText(), QStringLiteral("EXTEST"));
    EXPECT_TRUE(panel->ui().acSingleShift->isEnabled());
    EXPECT_TRUE(panel->ui().sbContinousShift->isEnabled());
    // The chip kept its instruction and the levels of the last pass: they are shown at once.
    EXPECT_TRUE(panel->LevelsCaptured());
    EXPECT_NE(TreeImages::StateIndex(node(*panel, QStringLiteral("PD0"))), 3);
    EXPECT_TRUE(panel->ui().lStatusInstruction->text().contains(QStringLiteral("EXTEST")));
}

// The reset button ends the continuous shift with a note. A device switch does not: the passes go
// through the whole chain, the chip shown only decides what the panel shows, and the button stays
// there to end the loop even over a chip whose instruction is none of the box's.
TEST_F(DemoPanelTest, ResetStopsTheContinuousShiftADeviceSwitchDoesNot) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    int cycles = 0;
    auto connection = QObject::connect(&panel->shifter(), &ShiftController::cycleDone, [&] {
        if (++cycles == 3) {
            panel->ui().acReset->trigger();
            EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
        }
        if (cycles > 50) panel->ui().sbContinousShift->click();  // a runaway loop
    });
    panel->ui().sbContinousShift->click();
    QObject::disconnect(connection);
    EXPECT_EQ(cycles, 3);
    EXPECT_FALSE(panel->ShiftLoopRunning());
    EXPECT_FALSE(panel->ui().sbContinousShift->isChecked());
    EXPECT_FALSE(panel->ui().sbContinousShift->isEnabled());
    EXPECT_TRUE(panel->ui().lStatusRate->text().contains(QStringLiteral("angehalten")))
        << panel->ui().lStatusRate->text().toStdString();

    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    cycles = 0;
    bool enabledOverOther = false;
    connection = QObject::connect(&panel->shifter(), &ShiftController::cycleDone, [&] {
        ++cycles;
        if (cycles == 3) FMain->tvMain->setCurrentItem(panel->node()->child(2));
        if (cycles == 10) {
            enabledOverOther = panel->ui().sbContinousShift->isEnabled();
            panel->ui().sbContinousShift->click();
        }
        if (cycles > 50) panel->shifter().stop();  // a runaway loop
    });
    panel->ui().sbContinousShift->click();
    QObject::disconnect(connection);
    EXPECT_EQ(cycles, 10);
    EXPECT_TRUE(enabledOverOther);
    EXPECT_EQ(panel->selectedDevice(), panel->GetDevices(2));
    EXPECT_FALSE(panel->ShiftLoopRunning());
    EXPECT_FALSE(panel->ui().sbContinousShift->isEnabled());  // the chip shown holds IDCODE
}

// While the loop runs, the status line shows the rate.
TEST_F(DemoPanelTest, StatusLineShowsTheRateWhileShifting) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    QString seen;
    QElapsedTimer clock;
    clock.start();
    auto connection = QObject::connect(&panel->shifter(), &ShiftController::cycleDone, [&] {
        if (panel->shifter().cycleRate() > 0 && seen.isEmpty()) seen = panel->ui().lStatusRate->text();
        if (!seen.isEmpty() || clock.elapsed() > 5000) panel->ui().sbContinousShift->click();
    });
    panel->ui().sbContinousShift->click();
    QObject::disconnect(connection);
    EXPECT_TRUE(seen.contains(QStringLiteral("Zyklen/s"))) << seen.toStdString();
    EXPECT_EQ(panel->shifter().cycleRate(), 0);
    EXPECT_FALSE(panel->ui().lStatusRate->text().contains(QStringLiteral("Zyklen/s")));
}

// Real vendor chips through the simulator, identified against a data folder that holds their
// files: the ATmega128 (bidirectional port pins, a control cell each) and the STM32F405 (PA0 with
// an output cell, its control cell and a separate input cell).
class CorpusPanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(FData.isValid());
        const QDir data(FData.path());
        for (const char *file : {"/atmel/ATMEGA128.bsdl", "/st/STM32F405_415_407_417_LQFP64.bsd"}) {
            const QString from = QStringLiteral(VANTREL_CORPUS_DIR) + QString::fromLatin1(file);
            ASSERT_TRUE(QFile::link(from, data.filePath(QFileInfo(from).fileName()))) << file;
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DATA_DIR "/idcodes.dat"), data.filePath("idcodes.dat")));
        const std::string chain =
            "chip U1 bsdl=" VANTREL_CORPUS_DIR "/atmel/ATMEGA128.bsdl; chip U2 bsdl=" VANTREL_CORPUS_DIR
            "/st/STM32F405_415_407_417_LQFP64.bsd";
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain.c_str()), 0) << vsim_last_error();
        FMain = std::make_unique<TfMain>(MainPaths{FConfig.path(), QStringLiteral("no-such-file"), {}, FData.path()});
        FMain->resize(1000, 700);
        FMain->show();
        panel = &onlyPanel();
        ASSERT_EQ(panel->ui().cbDevices->count(), 2);
    }
    void chooseByName(const QString &device, const QString &instruction) {
        const int idx = panel->ui().cbDevices->findText(device, Qt::MatchStartsWith);
        ASSERT_GE(idx, 0) << device.toStdString();
        FMain->tvMain->setCurrentItem(panel->node()->child(idx));
        ASSERT_GT(panel->ui().tvPins->topLevelItemCount(), 0);
        panel->ui().cbInstruction->setCurrentIndex(panel->ui().cbInstruction->findText(instruction));
        panel->cbInstructionChange();
        ASSERT_EQ(panel->selectedDevice()->FInstruction, instruction.toStdString());
    }
    TJTAGPin *pinNamed(const std::string &name) { return panel->selectedDevice()->FPins->GetPin(name); }
    void shiftTwice() {
        panel->ui().acSingleShift->trigger();
        panel->ui().acSingleShift->trigger();
    }
    QTemporaryDir FData;
    TfScanChain *panel = nullptr;
};

TEST_F(CorpusPanelTest, DrivesAndReadsBackPinsOfBothVendorChips) {
    struct Case {
        const char *device, *pin, *simPort;
    } cases[] = {{"ATMEGA128", "PB(0)", "PB(0)"}, {"STM32F405", "PA0", "PA0"}};
    for (const Case &c : cases) {
        chooseByName(QString::fromLatin1(c.device), QStringLiteral("EXTEST"));
        TJTAGPin *pin = pinNamed(c.pin);
        ASSERT_NE(pin, nullptr) << c.pin;
        EXPECT_TRUE(pin->CanDrive()) << c.pin;
        EXPECT_TRUE(pin->hasControlCell()) << c.pin;
        panel->ui().acSingleShift->trigger();
        for (const TJTAGPinState state : {JSON, JSOFF, JSON}) {
            std::unique_ptr<QMenu> menu(panel->pinDrive().menuFor(pin, panel));
            menuAction(*menu, state == JSON ? QStringLiteral("1") : QStringLiteral("0"))->trigger();
            shiftTwice();
            const int level = state == JSON ? 1 : 0;
            EXPECT_EQ(vsim_pin_level(c.device == std::string("ATMEGA128") ? "U1" : "U2", c.simPort), level) << c.pin;
            EXPECT_EQ(pin->GetInState(), state) << c.pin;  // read back through the pin's input cell
        }
        ASSERT_TRUE(panel->pinDrive().drive(pin, JSTRISTATE));
        EXPECT_EQ(pin->GetState(), JSTRISTATE);
    }
}

namespace {

// The adapter's interface, failing every shift once told to (as a pulled cable does).
class FailingInterface : public TJTAGInterface {
public:
    explicit FailingInterface(std::unique_ptr<TJTAGInterface> real) : FReal(std::move(real)) {}
    void Open() override { FReal->Open(); }
    void Close() override { FReal->Close(); }
    bool SetTapState(TTapState s) override { return FReal->SetTapState(s); }
    bool ShiftInData(std::uint8_t *data, std::int32_t length) override {
        if (Fail) throw std::runtime_error("Adapter antwortet nicht: ShiftInData");
        return FReal->ShiftInData(data, length);
    }
    std::int32_t GetChainSize() override { return FReal->GetChainSize(); }
    bool ShiftOutData(std::uint8_t *data, std::int32_t length) override { return FReal->ShiftOutData(data, length); }
    bool Fail = false;

private:
    std::unique_ptr<TJTAGInterface> FReal;
};

}  // namespace

// A failed shift forgets the levels, ends the continuous shift, shows the error in the status bar
// and passes it on to the application's error box; the next good shift clears it.
TEST_F(DriveTest, FailedShiftShowsUnknownLevelsAndTheError) {
    const std::vector<PUSBDevice> adapters = ScanAdapters();
    ASSERT_EQ(adapters.size(), 1u);
    FMain.reset();  // the panel below owns the adapter alone
    auto failing = std::make_unique<FailingInterface>(std::make_unique<TVantrelJTAGInterface>(adapters.front()));
    FailingInterface *link = failing.get();
    TfScanChain own(std::move(failing));
    own.resize(800, 600);
    own.Enumerate();
    own.ui().cbDevices->setCurrentIndex(0);
    own.cbDevicesChange();
    own.ui().cbInstruction->setCurrentIndex(own.ui().cbInstruction->findText(QStringLiteral("EXTEST")));
    own.cbInstructionChange();
    own.acSingleShiftExecute();
    QTreeWidgetItem *pd0 = node(own, QStringLiteral("PD0"));
    ASSERT_NE(TreeImages::StateIndex(pd0), 3);

    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QStringList shown;
    app->SetErrorSink([&](const QString &m) { shown << m; });
    int cycles = 0;
    QObject::connect(&own.shifter(), &ShiftController::cycleDone, [&] {
        if (++cycles == 3) link->Fail = true;
    });
    own.ui().sbContinousShift->setChecked(true);  // as the click leaves it, then the handler through the event loop
    QMetaObject::invokeMethod(&own, &TfScanChain::sbContinousShiftClick, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    app->SetErrorSink({});
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(shown, QStringList({"Adapter antwortet nicht: ShiftInData"}));
    EXPECT_FALSE(own.ShiftLoopRunning());
    EXPECT_FALSE(own.ui().sbContinousShift->isChecked());
    EXPECT_FALSE(own.LevelsCaptured());
    EXPECT_EQ(TreeImages::StateIndex(pd0), 3);
    EXPECT_EQ(nodePin(pd0)->FDrawable->FState, ISUNKNOWN);
    EXPECT_TRUE(own.ui().lStatusError->text().contains(QStringLiteral("Adapter antwortet nicht")))
        << own.ui().lStatusError->text().toStdString();

    link->Fail = false;
    own.acSingleShiftExecute();
    EXPECT_TRUE(own.LevelsCaptured());
    EXPECT_TRUE(own.ui().lStatusError->text().isEmpty());
}
