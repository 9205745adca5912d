// SPDX-License-Identifier: GPL-3.0-or-later
// Every action that talks to a probe, failing on a simulated fault: the error is noted in the status
// bar and shown in the error box, worded in German, and never leaves the action for the event loop.
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>

#include "error_application.h"
#include "shell_fixture.h"
#include "tck_control.h"
#include "waveform_dock.h"
#ifdef VANTREL_GUI_TEST_USB1SIM
#include <libusb.h>
#endif

using namespace vantrel;

namespace {

const QString kNoAnswer = QStringLiteral("Adapter antwortet nicht: ");
const QString kProbe =
    QStringLiteral("Adapter antwortet nicht: FTDI-Sonde generic-ft2232h (Bus 3, Gerät 4, Kanal A): ");

TApplication &app() {
    return *qobject_cast<TApplication *>(QCoreApplication::instance());
}

// Runs the action through the event loop, as a click arrives: an exception that left it would
// reach TApplication::notify.
void asTheUserDoes(const std::function<void()> &action) {
    QMetaObject::invokeMethod(&app(), action, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

}  // namespace

// The Vantrel adapter with a VT40D and, where the build has FTDI probes, an FT2232H with one too.
class FailingActionTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd"), 0)
            << vsim_last_error();
#ifdef VANTREL_GUI_TEST_USB1SIM
        ASSERT_EQ(usb1sim_load_scenario_text("ftdi chip=ft2232h channel=A bus=3 device=4\nchip F1 bsdl=vt40d.bsd\n",
                                             VANTREL_SOURCE_DATA_DIR),
                  0)
            << usb1sim_last_error();
#endif
        makeMain().resize(1000, 700);
        SetErrorSink([this](const QString &message) { shown << message; });
        uncaught = app().UncaughtCount();
    }
    void TearDown() override {
        SetErrorSink({});
        ShellTest::TearDown();
    }

public:
    TfMain &window() {
        return *FMain;
    }
    // The panel of the top-level node whose text starts with `start`.
    TfScanChain &panelNamed(const QString &start) {
        for (int i = 0; i < FMain->tvMain->topLevelItemCount(); ++i)
            if (FMain->tvMain->topLevelItem(i)->text(0).startsWith(start))
                return *TfMain::nodePanel(FMain->tvMain->topLevelItem(i));
        ADD_FAILURE() << "no panel " << start.toStdString();
        return *FMain->Panels().first();
    }
    WaveformDock &dock() {
        return *FMain->findChild<WaveformDock *>();
    }
    QString snapshotFile(const char *name) const {
        return QDir(FConfig.path()).filePath(QString::fromUtf8(name));
    }

    QStringList shown;  // what the error box showed
    int uncaught = 0;
};

namespace {

// Every request of the Vantrel adapter fails from now on, as when the cable is pulled.
void adapterFails() {
    ASSERT_EQ(vsim_fault_error(0, VSIM_ANY, VSIM_ANY, 0, VSIM_ANY, -5), 0);
}

#ifdef VANTREL_GUI_TEST_USB1SIM
// Every command sent to the FTDI probe fails from now on.
void probeFails() {
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_OUT, USB1SIM_ANY, 0, USB1SIM_ANY, LIBUSB_ERROR_IO), 0);
}

// Types text into the TCK box and presses Enter.
void typeTck(TfScanChain &panel, const QString &text) {
    QLineEdit *edit = panel.ui().tckControl->box()->lineEdit();
    edit->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
}
#endif

}  // namespace

TEST_F(FailingActionTest, EachActionNotesAndShowsItsErrorInGerman) {
    using Act = std::function<void(FailingActionTest &, TfScanChain &)>;
    const struct {
        const char *action;
        const char *panel;  // the start of its node's text
        std::function<void()> fault;
        Act act;
        QString shownStart;
    } cases[] = {
        {"single shift", "Vantrel", adapterFails,
         [](FailingActionTest &, TfScanChain &p) { p.ui().acSingleShift->trigger(); }, kNoAnswer},
        {"continuous shift", "Vantrel", adapterFails,
         [](FailingActionTest &, TfScanChain &p) { p.ui().sbContinousShift->click(); }, kNoAnswer},
        {"instruction change", "Vantrel", adapterFails,
         [](FailingActionTest &, TfScanChain &p) {
             const int extest = p.ui().cbInstruction->findText(QStringLiteral("EXTEST"));
             p.ui().cbInstruction->setCurrentIndex(extest);
             Q_EMIT p.ui().cbInstruction->activated(extest);
         },
         kNoAnswer},
        {"TAP reset", "Vantrel", adapterFails, [](FailingActionTest &, TfScanChain &p) { p.ui().acReset->trigger(); },
         kNoAnswer},
        {"snapshot saved", "Vantrel", adapterFails,
         [](FailingActionTest &t, TfScanChain &) {
             EXPECT_FALSE(t.dock().SaveSnapshot(t.snapshotFile("now.json")));
             EXPECT_FALSE(QFileInfo::exists(t.snapshotFile("now.json"))) << "nothing that was not read";
         },
         kNoAnswer},
        {"snapshot compared", "Vantrel", adapterFails,
         [](FailingActionTest &t, TfScanChain &) {
             EXPECT_EQ(t.dock().CompareSnapshot(t.snapshotFile("good.json"), false), -1);
         },
         kNoAnswer},
#ifdef VANTREL_GUI_TEST_USB1SIM
        {"TCK chosen", "FT2232H", probeFails,
         [](FailingActionTest &, TfScanChain &p) { typeTck(p, QStringLiteral("500 kHz")); }, kProbe},
        {"single shift on the probe", "FT2232H", probeFails,
         [](FailingActionTest &, TfScanChain &p) { p.ui().acSingleShift->trigger(); }, kProbe},
#endif
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        TfScanChain &panel = panelNamed(QString::fromUtf8(c.panel));
        choose(panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
        ASSERT_TRUE(dock().SaveSnapshot(snapshotFile("good.json")));
        shown.clear();
        c.fault();
        asTheUserDoes([&] { c.act(*this, panel); });

        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown[0].startsWith(c.shownStart)) << shown[0].toStdString();
        EXPECT_EQ(panel.ui().lStatusError->text(), QStringLiteral("Fehler: ") + shown[0]);
        EXPECT_EQ(app().UncaughtCount(), uncaught) << "the exception left the action";
        EXPECT_FALSE(panel.ShiftLoopRunning());
        EXPECT_FALSE(panel.ui().sbContinousShift->isChecked());

        // Once the probe answers again, reading the chain anew clears the error.
        vsim_clear_faults(VSIM_ANY);
#ifdef VANTREL_GUI_TEST_USB1SIM
        usb1sim_clear_faults(USB1SIM_ANY);
#endif
        FMain->tvMain->setCurrentItem(panel.node());
        FMain->acRefresh->trigger();
        EXPECT_TRUE(panel.ui().lStatusError->text().isEmpty()) << panel.ui().lStatusError->text().toStdString();
    }
}

// A chain that cannot be read, on a refresh or when an adapter is plugged in, says why in its panel
// (status bar and hint) without an error box: the panel stays, waiting for the board.
TEST_F(FailingActionTest, ReadingsThatFailSayWhyInThePanel) {
    const QString stuck = QStringLiteral(
        "Fehler: TDO bleibt auf 1 (high): kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine "
        "prüfen.");
    const struct {
        const char *action;
        std::function<TfScanChain &(FailingActionTest &)> act;  // the panel that read
    } cases[] = {
        {"refresh",
         [](FailingActionTest &t) -> TfScanChain & {
             EXPECT_EQ(vsim_fault_tdo_stuck(0, 1), 0);
             TfScanChain &panel = t.panelNamed(QStringLiteral("Vantrel"));
             t.window().tvMain->setCurrentItem(panel.node());
             t.window().acRefresh->trigger();
             return panel;
         }},
        {"adapter plugged in",
         [](FailingActionTest &t) -> TfScanChain & {
             EXPECT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip A idcode=0x1D040FFF irlen=4"), 1);
             EXPECT_EQ(vsim_fault_tdo_stuck(1, 1), 0);
             t.window().WndCallback();
             return t.panelNamed(QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät 3)"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        TfScanChain *panel = nullptr;
        asTheUserDoes([&] { panel = &c.act(*this); });
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ui().lStatusError->text(), stuck);
        EXPECT_TRUE(panel->ui().lHint->text().endsWith(stuck.mid(8))) << panel->ui().lHint->text().toStdString();
        EXPECT_EQ(panel->ui().cbDevices->count(), 0);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(app().UncaughtCount(), uncaught);
    }
}
