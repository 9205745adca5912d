// SPDX-License-Identifier: GPL-3.0-or-later
// Watch, record and compare in the program's window on the demo board: the watch list from the tree's
// context-menu entry and key, the waveform dock, the value change dump, and snapshots.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QTreeWidgetItemIterator>

#include "model/jtag_pins.h"
#include "panel_recording.h"
#include "record/snapshot.h"
#include "shell_fixture.h"
#include "waveform_dock.h"

using namespace vantrel;

namespace {

class RecordingTest : public ShellTest {
protected:
    WaveformDock &dock() { return *FMain->findChild<WaveformDock *>(); }
    // Presses B on the tree with the pin of `label` current.
    void pressWatchKey(TfScanChain &panel, const QString &label) {
        QTreeWidgetItem *item = node(panel, label);
        ASSERT_NE(item, nullptr) << label.toStdString();
        panel.ui().tvPins->setCurrentItem(item);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QCoreApplication::sendEvent(panel.ui().tvPins, &press);
    }
};

}  // namespace

TEST_F(RecordingTest, WatchZoomSaveCompare) {
    loadDemoBoard();
    TfMain &main = makeMain();
    TfScanChain &panel = onlyPanel();
    choose(panel, 3, QStringLiteral("TQFP100"), QStringLiteral("SAMPLE"));
    dock().Update();
    PanelRecording *recording = dock().Current();
    ASSERT_NE(recording, nullptr);

    // The key and the menu entry both watch; the entry is checked for a watched pin and unwatches.
    pressWatchKey(panel, QStringLiteral("CLK"));
    pressWatchKey(panel, QStringLiteral("DIN0"));
    pressWatchKey(panel, QStringLiteral("PA0"));
    EXPECT_EQ(recording->WatchCount(), 3);
    QMenu menu;
    const TJTAGPin *pa0 = nodePin(node(panel, QStringLiteral("PA0")));
    recording->AddMenuEntry(&menu, pa0);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Beobachten"));
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    menu.actions()[0]->trigger();
    EXPECT_EQ(recording->WatchCount(), 2);
    // The entry joins the panel's own pin menu in tree and picture, beside the driving entries.
    {
        std::unique_ptr<QMenu> pinMenu(panel.pinDrive().menuFor(nodePin(node(panel, QStringLiteral("PA0"))), &panel));
        QStringList texts;
        for (const QAction *action : pinMenu->actions()) texts << action->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Beobachten"))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("1"))) << texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(node(panel, QStringLiteral("CLK"))->font(0).bold());

    for (int i = 0; i < 60; ++i) panel.acSingleShiftExecute();
    dock().Update();
    const TRecording &rec = recording->Recording();
    ASSERT_EQ(rec.Size(), 60u);
    const std::vector<int> watched = recording->WatchedSignals();
    ASSERT_EQ(watched.size(), 2u);
    EXPECT_EQ(rec.Signal(watched[0]).name, "CLK");
    // The clock toggles at every capture, the counter's first bit at every second.
    int clockEdges = 0, counterEdges = 0;
    for (std::uint64_t seq = 1; seq < rec.End(); ++seq) {
        clockEdges += rec.Level(watched[0], seq) != rec.Level(watched[0], seq - 1);
        counterEdges += rec.Level(watched[1], seq) != rec.Level(watched[1], seq - 1);
    }
    EXPECT_EQ(clockEdges, 59);
    EXPECT_GE(counterEdges, 28);

    // Zoom in around the middle, then set the cursor there: it shows the time of a capture.
    WaveformView &view = *dock().View();
    view.resize(900, 200);
    view.ZoomToFit();
    const std::int64_t whole = view.ViewSpan();
    view.Zoom(0.1, 150 + 375);
    EXPECT_LT(view.ViewSpan(), whole / 5);
    view.SetCursorTime(rec.Time(30));
    const QImage picture = view.grab().toImage();
    EXPECT_FALSE(picture.isNull());

    // The recording as a dump (only the watched pins), and a path that cannot be written.
    QTemporaryDir files;
    const QString vcd = files.filePath(QStringLiteral("demo.vcd"));
    ASSERT_TRUE(dock().SaveRecording(vcd));
    QFile dump(vcd);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray text = dump.readAll();
    EXPECT_TRUE(text.contains("$var wire 1 ! CLK $end")) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains("PA_0"));
    EXPECT_FALSE(dock().SaveRecording(files.filePath(QStringLiteral("no/such/folder/x.vcd"))));
    EXPECT_TRUE(dock().lStatus->text().contains(QStringLiteral("Die Aufzeichnung bleibt erhalten")));
    EXPECT_TRUE(dock().lStatus->text().contains(QStringLiteral("(der Ordner fehlt)")))
        << dock().lStatus->text().toStdString();
    EXPECT_EQ(rec.Size(), 60u);

    // A snapshot, then a driven pin changed: the difference is listed and marked.
    choose(panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    QTreeWidgetItem *pb3 = node(panel, QStringLiteral("PB3"));
    ASSERT_NE(pb3, nullptr);
    nodePin(pb3)->SetState(JSON);
    panel.acSingleShiftExecute();
    const QString golden = files.filePath(QStringLiteral("golden.json"));
    ASSERT_TRUE(dock().SaveSnapshot(golden));
    // U4's clock and counter run on their own: marked "don't care" in the file, as a technician would.
    TSnapshot snapshot = loadSnapshot(golden.toStdString());
    for (auto &pin : snapshot.chips[3].pins) pin.dontCare = pin.port == "CLK" || pin.port.rfind("DIN(", 0) == 0;
    saveSnapshot(golden.toStdString(), snapshot);
    EXPECT_EQ(dock().CompareSnapshot(golden, false), 0);
    nodePin(pb3)->SetState(JSOFF);
    panel.acSingleShiftExecute();
    // U1 drives PB(3) low now (U2, still in IDCODE, reads nothing either time).
    ASSERT_EQ(dock().CompareSnapshot(golden, false), 1);
    const auto &differences = recording->Differences();
    EXPECT_EQ(differences[0].chip, 0);
    EXPECT_EQ(differences[0].port, "PB(3)");
    EXPECT_EQ(differences[0].saved, "1");
    EXPECT_EQ(differences[0].now, "0");
    EXPECT_TRUE(recording->IsDifferent(nodePin(pb3)));
    EXPECT_NE(pb3->background(0), QBrush());

    // A file of another board compares nothing and says why.
    QFile other(files.filePath(QStringLiteral("other.json")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("{\"format\": \"vantrel-snapshot\", \"version\": 1, \"chips\": []}");
    other.close();
    EXPECT_EQ(dock().CompareSnapshot(other.fileName(), false), -1);
    EXPECT_TRUE(dock().lStatus->text().contains(QStringLiteral("the snapshot holds 0 chips, the chain 5")))
        << dock().lStatus->text().toStdString();
    (void)main;
}

// The dock starts low, leaving the default window to the panel, and grows once more pins are
// watched than its view shows, up to half the window's height.
TEST_F(RecordingTest, DockGrowsToShowEveryWatchedTrace) {
    loadDemoBoard();
    TfMain &main = makeMain();
    QCoreApplication::processEvents();
    TfScanChain &panel = onlyPanel();
    choose(panel, 3, QStringLiteral("TQFP100"), QStringLiteral("SAMPLE"));
    dock().Update();
    QCoreApplication::processEvents();
    WaveformView &view = *dock().View();
    const int low = dock().height();
    EXPECT_LE(low, main.height() / 3) << "the panel keeps most of the window";
    for (const char *label : {"CLK", "DIN0", "DIN1", "DIN2", "DIN3", "PA0"})
        pressWatchKey(panel, QString::fromLatin1(label));
    panel.acSingleShiftExecute();
    dock().Update();
    QCoreApplication::processEvents();
    EXPECT_GT(dock().height(), low);
    EXPECT_GE(view.height(), view.sizeHint().height()) << "all six traces in view";
    EXPECT_LE(dock().height(), main.height() / 2);
}

namespace {

// vantrelscan over its own simulated demo board (the same board, in a process of its own).
// vantrelscan on the simulated adapter of its own world: the demo board, or `scenario`.
int runTool(const QStringList &args, const QString &home, QString *out, const QString &scenario = {}) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_LIBUSB"), QStringLiteral(VANTREL_USBSIM_LIB));
    env.remove(QStringLiteral("VANTREL_SIM_SCENARIO"));
    if (!scenario.isEmpty()) env.insert(QStringLiteral("VANTREL_SIM_SCENARIO"), scenario);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VANTRELSCAN_PROGRAM), args);
    if (!tool.waitForFinished(60000)) return -1;
    if (out) *out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return tool.exitCode();
}

int runVantrelscan(const QStringList &args, const QString &home, QString *out = nullptr) {
    return runTool(QStringList{QStringLiteral("snapshot")} + args +
                       QStringList{QStringLiteral("--data"), QStringLiteral(VANTREL_SOURCE_DATA_DIR)},
                   home, out);
}

}  // namespace

// One file for both front ends: vantrelscan's snapshot compares in the window once the chips show the
// instruction and package it names, and the window's snapshot (with the pins marked "don't care"
// from the pin menu) compares in vantrelscan, which loads each chip's saved instruction and package.
TEST_F(RecordingTest, SnapshotsCompareAcrossWindowAndCommandLine) {
    loadDemoBoard();
    makeMain();
    TfScanChain &panel = onlyPanel();
    QTemporaryDir files;
    const QString fromTool = files.filePath(QStringLiteral("tool.json"));
    QString said;
    ASSERT_EQ(runVantrelscan({QStringLiteral("save"), fromTool}, files.path(), &said), 0) << said.toStdString();
    const TSnapshot toolSnapshot = loadSnapshot(fromTool.toStdString());
    ASSERT_EQ(toolSnapshot.chips.size(), 5u);

    // Chips left in IDCODE are compared by IDCODE alone: no pin of theirs is a difference.
    dock().Update();
    PanelRecording *recording = dock().Current();
    ASSERT_NE(recording, nullptr);
    EXPECT_GT(dock().CompareSnapshot(fromTool, false), 0);
    EXPECT_TRUE(dock().lStatus->text().contains(QStringLiteral("nur nach IDCODE verglichen")))
        << dock().lStatus->text().toStdString();
    for (const auto &d : recording->Differences()) EXPECT_TRUE(d.port.empty()) << differenceText(d);

    for (int i = 0; i < 5; ++i) {
        const auto &chip = toolSnapshot.chips[static_cast<size_t>(i)];
        EXPECT_FALSE(chip.package.empty()) << i;
        choose(panel, i, QString::fromStdString(chip.package), QString::fromStdString(chip.instruction));
    }
    // U4's clock and counter run on their own: left out through the pin menu.
    FMain->tvMain->setCurrentItem(panel.node()->child(3));
    const TJTAGPins &u4 = *panel.GetDevices(3)->FPins;
    for (int p = 0; p < u4.Count(); ++p) {
        TJTAGPin *pin = u4.Get(p);
        if (pin->FName != "CLK" && pin->FName.rfind("DIN(", 0) != 0) continue;
        std::unique_ptr<QMenu> menu(panel.pinDrive().menuFor(pin, &panel));
        QAction *ignore = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Im Vergleich ignorieren")) ignore = action;
        ASSERT_NE(ignore, nullptr) << pin->FName;
        ignore->trigger();
        EXPECT_TRUE(recording->IsIgnored(pin));
        std::unique_ptr<QMenu> again(panel.pinDrive().menuFor(pin, &panel));
        QStringList texts;
        for (const QAction *action : again->actions()) texts << action->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Im Vergleich beachten"))) << texts.join(u'|').toStdString();
    }
    ASSERT_GT(recording->IgnoredCount(), 0);
    EXPECT_EQ(dock().CompareSnapshot(fromTool, false), 0) << dock().lStatus->text().toStdString();

    // The window's file keeps the marks, and vantrelscan finds the board as it was.
    const QString fromWindow = files.filePath(QStringLiteral("window.json"));
    ASSERT_TRUE(dock().SaveSnapshot(fromWindow));
    const TSnapshot windowSnapshot = loadSnapshot(fromWindow.toStdString());
    int dontCare = 0;
    for (std::size_t c = 0; c < 5; ++c) {
        EXPECT_EQ(windowSnapshot.chips[c].instruction, toolSnapshot.chips[c].instruction) << c;
        EXPECT_EQ(windowSnapshot.chips[c].package, toolSnapshot.chips[c].package) << c;
        for (const auto &pin : windowSnapshot.chips[c].pins) dontCare += pin.dontCare;
    }
    EXPECT_EQ(dontCare, recording->IgnoredCount());
    EXPECT_EQ(runVantrelscan({QStringLiteral("compare"), fromWindow}, files.path(), &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The board matches"))) << said.toStdString();
}

// The window's SVF file sets the chain up from Test-Logic-Reset as the panel holds it and plays back
// in vantrelscan on the same board; on a board where a pin U1 read is held at the other level it
// fails. A folder that does not exist writes nothing.
TEST_F(RecordingTest, SavesTheChainAsSvfThatPlaysBack) {
    loadDemoBoard();
    makeMain();
    TfScanChain &panel = onlyPanel();
    choose(panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    nodePin(node(panel, QStringLiteral("PB3")))->SetState(JSON);
    panel.acSingleShiftExecute();
    dock().Update();
    QTemporaryDir files;
    const QString svf = files.filePath(QStringLiteral("board.svf"));
    ASSERT_TRUE(dock().SaveSvf(svf)) << dock().lStatus->text().toStdString();
    EXPECT_TRUE(dock().lStatus->text().contains(QStringLiteral("gespeichert"))) << dock().lStatus->text().toStdString();
    EXPECT_EQ(panel.selectedDevice()->FInstruction, "EXTEST");
    const TJTAGPin *pd0 = nodePin(node(panel, QStringLiteral("PD0")));
    ASSERT_NE(pd0->GetInState(), JSUNKNOWN);
    QString said;
    EXPECT_EQ(runTool({QStringLiteral("svf"), svf}, files.path(), &said), 0) << said.toStdString();

    QFile demo(QStringLiteral(VANTREL_SOURCE_DATA_DIR "/demo.scenario"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QString tied = files.filePath(QStringLiteral("tied.scenario"));
    QFile out(tied);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("datadir " VANTREL_SOURCE_DATA_DIR "\n" + demo.readAll() + "\ntie U1.PD(0) " +
              (pd0->GetInState() == JSON ? "low" : "high") + "\n");
    out.close();
    EXPECT_EQ(runTool({QStringLiteral("svf"), svf}, files.path(), &said, tied), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("FAIL at line"))) << said.toStdString();

    EXPECT_FALSE(dock().SaveSvf(files.filePath(QStringLiteral("no/such/folder/x.svf"))));
    EXPECT_TRUE(dock().lStatus->text().contains(QStringLiteral("(der Ordner fehlt)")))
        << dock().lStatus->text().toStdString();
}
