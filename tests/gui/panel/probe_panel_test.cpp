// SPDX-License-Identifier: GPL-3.0-or-later
// FTDI probes in the window, on the libusb-1.0 stand-in: their nodes beside the Vantrel adapter's,
// a chain driven and read through a probe's panel, the TCK control and the settings behind it,
// unplugging, and a probe that fails.
#include <libusb.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidgetItemIterator>
#include <stdexcept>

#include "chain/scan_backend.h"
#include "core_error_text.h"
#include "demo_mode.h"
#include "error_application.h"
#include "panel_recording.h"
#include "probe/probe_list.h"
#include "probe_tck_settings.h"
#include "shell_fixture.h"
#include "tck_control.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

// An FT2232H (serial GUI1) whose chain is a VT40D feeding a VT44Q: F1's three-state port B drives
// F2's inputs PB(0..3). An FT2232D without a serial number on another bus has a chain of its own.
constexpr const char *kProbeBoard =
    "ftdi chip=ft2232h channel=A serial=GUI1 bus=3 device=4\n"
    "chip F1 bsdl=vt40d.bsd\n"
    "chip F2 bsdl=vt44q.bsd\n"
    "ftdi chip=ft2232d bus=4 device=5\n"
    "chip G1 bsdl=vt32m.bsd\n"
    "net F1.PB(0) F2.PB(0)\nnet F1.PB(1) F2.PB(1)\nnet F1.PB(2) F2.PB(2)\nnet F1.PB(3) F2.PB(3)\n"
    "tie F1.EN high\ntie F1.INT0 low\ntie F1.RESET high\n"
    "tie F2.OE high\ntie F2.MODE low\ntie F2.RESET high\ntie G1.EN high\n";

QStringList childTexts(const QTreeWidgetItem *node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
}

QStringList listed(const QComboBox *box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// Collects what the application would show in an error box.
class ShownErrors {
public:
    ShownErrors() : app_(qobject_cast<TApplication *>(QCoreApplication::instance())) {
        app_->SetErrorSink([this](const QString &m) { messages << m; });
    }
    ~ShownErrors() { app_->SetErrorSink({}); }
    QStringList messages;

private:
    TApplication *app_;
};

}  // namespace

class ProbePanelTest : public ShellTest {
protected:
    static void loadProbeBoard(const char *text = kProbeBoard) {
        ASSERT_EQ(usb1sim_load_scenario_text(text, VANTREL_SOURCE_DATA_DIR), 0) << usb1sim_last_error();
    }
    // The panel of the top-level node whose text starts with `start`.
    TfScanChain *panelNamed(const QString &start) const {
        for (int i = 0; i < FMain->tvMain->topLevelItemCount(); ++i)
            if (FMain->tvMain->topLevelItem(i)->text(0).startsWith(start))
                return TfMain::nodePanel(FMain->tvMain->topLevelItem(i));
        return nullptr;
    }
    TfScanChain &ft2232h() {
        TfScanChain *panel = panelNamed(QStringLiteral("FT2232H"));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // Types text into the TCK box and presses Enter, as a user does.
    static void typeTck(TfScanChain &panel, const QString &text) {
        QLineEdit *edit = panel.ui().tckControl->box()->lineEdit();
        edit->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
    }
    // Two passes of the chosen device: the first puts the requested levels out, the second reads them.
    static void shiftTwice(TfScanChain &panel) {
        panel.ui().acSingleShift->trigger();
        panel.ui().acSingleShift->trigger();
    }
};

// The demo board: the Vantrel adapter with its five chips, then the FT2232H probe named by its layout,
// channel, serial number, bus and address, with its two chips; only the probe has a TCK control.
TEST_F(ProbePanelTest, DemoBoardShowsTheAdapterAndTheFtdiProbeWithTheirChips) {
    loadDemoBoard();
    ASSERT_EQ(usb1sim_load_scenario_file(VANTREL_SOURCE_DATA_DIR "/demo.scenario"), 0) << usb1sim_last_error();
    const QString languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
    {
        QFile file(languages);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Deutsch\nEnglish\n");
    }
    TfMain &main = makeMain(languages);
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
    QTreeWidgetItem *adapter = main.tvMain->topLevelItem(0);
    QTreeWidgetItem *probe = main.tvMain->topLevelItem(1);
    EXPECT_EQ(adapter->text(0), QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät 2)"));
    EXPECT_EQ(childTexts(adapter), QStringList({"VT40D", "VT44Q", "VT32M", "VT100Q", "VT64B"}));
    EXPECT_EQ(probe->text(0), QStringLiteral("FT2232H, Kanal A, Seriennummer VT2232H01 (Bus 2, Gerät 2)"));
    EXPECT_EQ(childTexts(probe), QStringList({"VT44Q", "VT32M"}));
    EXPECT_TRUE(probe->toolTip(0).contains(QStringLiteral("Kanal A")));
    // Chip nodes under the probe get their images and tool tips like the adapter's.
    EXPECT_TRUE(probe->child(0)->toolTip(0).startsWith(QStringLiteral("VT44Q\nHersteller: ")));
    TfScanChain *adapterPanel = TfMain::nodePanel(adapter);
    TfScanChain *probePanel = TfMain::nodePanel(probe);
    ASSERT_TRUE(adapterPanel && probePanel);
    EXPECT_EQ(adapterPanel->ui().tckControl, nullptr);
    ASSERT_NE(probePanel->ui().tckControl, nullptr);
    EXPECT_EQ(probePanel->ui().tckControl->box()->currentText(), QStringLiteral("1 MHz"));
    EXPECT_EQ(probePanel->Probe().tckFrequency(), 1'000'000u);
    // Choosing a chip of the probe brings its panel up.
    main.tvMain->setCurrentItem(probe->child(1));
    EXPECT_EQ(probePanel->selectedDevice(), probePanel->GetDevices(1));
    EXPECT_EQ(main.pActiveChain->children().last(), probePanel);  // on top

    for (QAction *item : main.miLanguage->actions())
        if (item->text() == QStringLiteral("English")) item->trigger();
    EXPECT_EQ(probe->text(0), QStringLiteral("FT2232H, channel A, serial number VT2232H01 (bus 2, device 2)"));
    EXPECT_EQ(adapter->text(0), QStringLiteral("Vantrel JTAG Interface (bus 1, device 2)"));
}

// EXTEST on F1 drives PB0..PB3 through the probe; F2 under SAMPLE reads them back, both levels.
TEST_F(ProbePanelTest, ProbePanelDrivesAPinUnderExtestAndAnotherChipReadsIt) {
    loadProbeBoard();
    makeMain();
    TfScanChain &panel = ft2232h();
    ASSERT_EQ(childTexts(panel.node()), QStringList({"VT40D", "VT44Q"}));
    for (const TJTAGPinState level : {JSON, JSOFF, JSON}) {
        SCOPED_TRACE(int(level));
        choose(panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
        for (const char *name : {"PB0", "PB3"}) {
            TJTAGPin *pin = nodePin(node(panel, QString::fromLatin1(name)));
            ASSERT_NE(pin, nullptr) << name;
            ASSERT_TRUE(panel.pinDrive().drive(pin, level));
        }
        // PB1 goes the other way, so that a probe driving the whole port alike shows.
        TJTAGPin *pb1 = nodePin(node(panel, QStringLiteral("PB1")));
        ASSERT_TRUE(panel.pinDrive().drive(pb1, level == JSON ? JSOFF : JSON));
        shiftTwice(panel);
        choose(panel, 1, QStringLiteral("TQFP44"), QStringLiteral("SAMPLE"));
        shiftTwice(panel);
        ASSERT_TRUE(panel.LevelsCaptured());
        const int high = 0, low = 1;  // the tree's images of a level read
        for (const char *name : {"PB0", "PB3"})
            EXPECT_EQ(TreeImages::StateIndex(node(panel, QString::fromLatin1(name))), level == JSON ? high : low)
                << name;
        EXPECT_EQ(TreeImages::StateIndex(node(panel, QStringLiteral("PB1"))), level == JSON ? low : high);
    }
}

// The continuous shift on a probe that clocks bits takes several passes to a write; the recording
// gets every pass, in time order, and the rate counts passes, not cycles.
TEST_F(ProbePanelTest, ContinuousShiftBatchesPassesAndTheRecordingGetsEach) {
    loadProbeBoard();
    makeMain();
    TfScanChain &panel = ft2232h();
    choose(panel, 1, QStringLiteral("TQFP44"), QStringLiteral("SAMPLE"));
    PanelRecording *recording = PanelRecording::of(&panel);
    ASSERT_EQ(usb1sim_reset_counters(USB1SIM_ANY), 0);
    int cycles = 0;
    auto connection = QObject::connect(&panel.shifter(), &ShiftController::cycleDone, [&] {
        if (++cycles == 10) panel.ui().sbContinousShift->click();
    });
    panel.ui().sbContinousShift->click();
    QObject::disconnect(connection);
    usb1sim_counters counters{};
    ASSERT_EQ(usb1sim_get_counters(0, &counters), 0);
    const TRecording &rec = recording->Recording();
    ASSERT_GT(rec.Size(), static_cast<std::size_t>(cycles)) << "several passes a cycle";
    EXPECT_LT(counters.bulk_out, static_cast<long long>(rec.Size())) << "passes share writes";
    for (std::uint64_t seq = rec.Begin() + 1; seq < rec.End(); ++seq) EXPECT_LE(rec.Time(seq - 1), rec.Time(seq));
    EXPECT_TRUE(panel.LevelsCaptured());
}

// The box shows the TCK set and offers the usual frequencies up to the probe's highest; what is
// asked is rounded to what the probe makes and said so; the choice is applied when the chain is
// read again, and kept per probe (by serial number, else by layout and channel) for the next start.
TEST_F(ProbePanelTest, TckIsSetRoundedAndKeptPerProbe) {
    loadProbeBoard();
    makeMain();
    TfScanChain &h = ft2232h();
    TfScanChain *d = panelNamed(QStringLiteral("FT2232D"));
    ASSERT_TRUE(h.ui().tckControl && d && d->ui().tckControl);
    EXPECT_EQ(listed(h.ui().tckControl->box()),
              QStringList({"100 kHz", "1 MHz", "6 MHz", "10 MHz", "15 MHz", "30 MHz"}));
    EXPECT_EQ(listed(d->ui().tckControl->box()), QStringList({"100 kHz", "1 MHz", "6 MHz"}));

    struct Case {
        const char *typed;
        std::uint32_t made;  // 0: no frequency, nothing changes
        const char *shown;
        const char *note;  // the start of the status line's note
    };
    const Case cases[] = {
        {"7 MHz", 7'500'000, "7.5 MHz", "TCK 7 MHz gewünscht, 7.5 MHz eingestellt"},
        {"6M", 6'000'000, "6 MHz", "TCK auf 6 MHz gestellt."},
        {"1,5 MHz", 1'500'000, "1.5 MHz", "TCK auf 1.5 MHz gestellt."},
        {"50 MHz", 30'000'000, "30 MHz", "TCK 50 MHz gewünscht, 30 MHz eingestellt"},
        {"schnell", 0, "30 MHz", "„schnell“ ist keine Frequenz."},
        {"0 Hz", 0, "30 MHz", "„0 Hz“ ist keine Frequenz."},
        {"7 MHz", 7'500'000, "7.5 MHz", "TCK 7 MHz gewünscht, 7.5 MHz eingestellt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeTck(h, QString::fromUtf8(c.typed));
        EXPECT_EQ(h.ui().tckControl->box()->currentText(), QString::fromUtf8(c.shown));
        if (c.made) {
            EXPECT_EQ(h.Probe().tckFrequency(), c.made);
        }
        EXPECT_TRUE(h.ui().lStatusRate->text().startsWith(QString::fromUtf8(c.note)))
            << h.ui().lStatusRate->text().toStdString();
    }
    // A choice from the list; the FT2232D keeps its own.
    d->ui().tckControl->box()->setCurrentIndex(0);
    Q_EMIT d->ui().tckControl->box()->activated(0);
    EXPECT_EQ(d->Probe().tckFrequency(), 100'000u);
    EXPECT_EQ(h.Probe().tckFrequency(), 7'500'000u);

    // Reading the chain again: the chain reads at that TCK, and the box keeps showing it.
    FMain->tvMain->setCurrentItem(h.node());
    FMain->acRefresh->trigger();
    EXPECT_EQ(childTexts(h.node()), QStringList({"VT40D", "VT44Q"}));
    EXPECT_EQ(h.ui().tckControl->box()->currentText(), QStringLiteral("7.5 MHz"));
    EXPECT_EQ(h.Probe().tckFrequency(), 7'500'000u);

    // The next start gives each probe its own frequency before reading its chain.
    FMain->close();
    FMain.reset();
    makeMain();
    TfScanChain &h2 = ft2232h();
    TfScanChain *d2 = panelNamed(QStringLiteral("FT2232D"));
    ASSERT_TRUE(h2.ui().tckControl && d2 && d2->ui().tckControl);
    EXPECT_EQ(h2.ui().tckControl->box()->currentText(), QStringLiteral("7.5 MHz"));
    EXPECT_EQ(h2.Probe().tckFrequency(), 7'500'000u);
    EXPECT_EQ(childTexts(h2.node()), QStringList({"VT40D", "VT44Q"}));
    EXPECT_EQ(d2->ui().tckControl->box()->currentText(), QStringLiteral("100 kHz"));
    EXPECT_EQ(d2->Probe().tckFrequency(), 100'000u);
}

// The settings lines: one per probe, replaced in place, with ids that hold the separators.
TEST(ProbeTckSettingsTest, EachProbeKeepsItsOwnLine) {
    XmlPropertyStore store({QStringLiteral("CONFIG")});
    FoundProbe withSerial;
    withSerial.name = "tigard";
    withSerial.serial = "TG=1\nX";
    withSerial.channel = 1;
    FoundProbe withoutSerial;
    withoutSerial.name = "generic-ft2232h";
    FoundProbe otherChannel = withoutSerial;
    otherChannel.channel = 1;
    EXPECT_EQ(probeSettingId(withoutSerial), QStringLiteral("layout:generic-ft2232h/A"));
    EXPECT_EQ(probeSettingId(withSerial), QStringLiteral("serial:TG=1\nX/B"));
    storeTck(store, probeSettingId(withSerial), 6'000'000);
    storeTck(store, probeSettingId(withoutSerial), 100'000);
    storeTck(store, probeSettingId(withSerial), 7'500'000);
    EXPECT_EQ(storedTck(store, probeSettingId(withSerial)), 7'500'000u);
    EXPECT_EQ(storedTck(store, probeSettingId(withoutSerial)), 100'000u);
    EXPECT_EQ(storedTck(store, probeSettingId(otherChannel)), 0u);
    EXPECT_EQ(store.Value(QStringLiteral("PROBETCK")).count(QLatin1Char('\n')), 1);
}

// Unplugged, the probe's node and panel go at the next scan and the adapter's stay; plugged in
// again it comes back as a new device.
TEST_F(ProbePanelTest, UnpluggedProbeLosesItsNodeAtTheNextScan) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip A idcode=0x1D040FFF irlen=4"), 0);
    loadProbeBoard();
    TfMain &main = makeMain();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 3);
    QPointer<TfScanChain> gone(&ft2232h());
    TfScanChain *adapter = panelNamed(QStringLiteral("Vantrel"));
    TfScanChain *other = panelNamed(QStringLiteral("FT2232D"));
    ASSERT_EQ(usb1sim_unplug(0), 0);
    main.WndCallback();
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
    EXPECT_EQ(main.Panels(), QList<TfScanChain *>({adapter, other}));
    EXPECT_EQ(panelNamed(QStringLiteral("FT2232H")), nullptr);

    ASSERT_EQ(usb1sim_plug(0), 0);
    main.WndCallback();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 3);
    EXPECT_EQ(main.Panels().mid(0, 2), QList<TfScanChain *>({adapter, other}));
    EXPECT_EQ(childTexts(ft2232h().node()), QStringList({"VT40D", "VT44Q"}));
}

// A probe that cannot be opened keeps its node and says why in the panel; a transfer that fails
// while shifting leaves no pin read.
TEST_F(ProbePanelTest, FailingProbeShowsItsErrorAndNoPinCountsAsRead) {
    loadProbeBoard();
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_OUT, USB1SIM_ANY, 0, USB1SIM_ANY, LIBUSB_ERROR_IO), 0);
    TfMain &main = makeMain();
    TfScanChain &panel = ft2232h();
    EXPECT_EQ(panel.node()->childCount(), 0);
    EXPECT_EQ(panel.ui().cbDevices->count(), 0);
    const QString probe = QStringLiteral("FTDI-Sonde generic-ft2232h (Bus 3, Gerät 4, Kanal A)");
    EXPECT_TRUE(panel.ui().lStatusError->text().startsWith(QStringLiteral("Fehler: ")));
    EXPECT_TRUE(panel.ui().lStatusError->text().contains(probe)) << panel.ui().lStatusError->text().toStdString();
    EXPECT_TRUE(panel.ui().lHint->text().startsWith(QStringLiteral("Die Kette ließ sich nicht lesen: ")));
    EXPECT_TRUE(panel.ui().lHint->text().contains(probe)) << panel.ui().lHint->text().toStdString();
    EXPECT_TRUE(panel.ui().lHint->isVisible());

    // Once the fault is gone, reading again works and the error goes.
    usb1sim_clear_faults(0);
    main.tvMain->setCurrentItem(panel.node());
    main.acRefresh->trigger();
    ASSERT_EQ(childTexts(panel.node()), QStringList({"VT40D", "VT44Q"}));
    EXPECT_TRUE(panel.ui().lStatusError->text().isEmpty());

    choose(panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    panel.ui().acSingleShift->trigger();
    ASSERT_TRUE(panel.LevelsCaptured());
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_IN, USB1SIM_ANY, 0, USB1SIM_ANY, LIBUSB_ERROR_IO), 0);
    {
        ShownErrors shown;
        // Through the event loop, as a click arrives.
        QMetaObject::invokeMethod(&panel, &TfScanChain::acSingleShiftExecute, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.messages.size(), 1);
    }
    EXPECT_FALSE(panel.LevelsCaptured());
    EXPECT_TRUE(panel.ui().lStatusError->text().contains(probe));
    int pins = 0;
    for (QTreeWidgetItemIterator it(panel.ui().tvPins); *it; ++it) {
        const PinNode *pinItem = pinNode(*it);
        if (!pinItem) continue;
        ++pins;
        EXPECT_EQ(TreeImages::StateIndex(*it), pinItem->firstStateIndex) << (*it)->text(0).toStdString();
    }
    EXPECT_GT(pins, 30);
}

// The demo's restart puts the stand-in's folder first on the library path; the restarted program,
// which finds it first, must not restart again.
TEST(DemoRestartTest, LibraryPathGetsTheStandInFirstOnce) {
    const std::string folder = probeSimulatorFolder("/opt/v/bin").string();
    ASSERT_EQ(folder, "/opt/v/lib/usb1sim");
    const struct {
        const char *current;
        std::string wanted;  // empty: no restart
    } cases[] = {
        {nullptr, folder},
        {"", folder},
        {"/usr/local/lib", folder + ":/usr/local/lib"},
        {"/opt/v/lib/usb1sim", ""},
        {"/opt/v/lib/usb1sim:/x", ""},
        {"/x:/opt/v/lib/usb1sim", folder + ":/x:/opt/v/lib/usb1sim"},
        {"/opt/v/lib/usb1sim2", folder + ":/opt/v/lib/usb1sim2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(unset)");
        EXPECT_EQ(libraryPathWithFirst(folder, c.current), c.wanted);
        if (!c.wanted.empty()) {
            EXPECT_EQ(libraryPathWithFirst(folder, c.wanted.c_str()), "");
        }
    }
}

// In English a probe's errors name the probe and what to do in English; libftdi1's own words in
// brackets stay as they are.
TEST_F(ProbePanelTest, ProbeErrorsReadInEnglish) {
    loadProbeBoard();
    const QString languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
    {
        QFile file(languages);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Deutsch\nEnglish\n");
    }
    TfMain &main = makeMain(languages);
    for (QAction *item : main.miLanguage->actions())
        if (item->text() == QStringLiteral("English")) item->trigger();
    ASSERT_EQ(main.miLanguage->title(), QStringLiteral("Language"));
    // A probe found on the bus and gone before it was opened.
    std::unique_ptr<ScanBackend> probe;
    for (const FoundProbe &found : findProbes())
        if (found.serial == "GUI1") probe = found.makeBackend();
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(usb1sim_unplug(0), 0);
    try {
        probe->open();
        FAIL() << "opened";
    } catch (const EAdapterError &e) {
        EXPECT_TRUE(coreErrorText(e).startsWith(
            QStringLiteral("The adapter does not answer: FTDI probe generic-ft2232h (bus 3, device 4, channel A): the "
                           "probe is no longer on the USB bus. Plug it in and scan again.")))
            << coreErrorText(e).toStdString();
    }
}
