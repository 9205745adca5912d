// SPDX-License-Identifier: GPL-3.0-or-later
// Conflicts in the panel: pins the chip drives that read back the other level are marked in the tree
// and the picture and counted in the status line, once a capture shows the drive asked.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>

#include "package_picture.h"
#include "shell_fixture.h"

using namespace vantrel;

// The STM32F405 of the vendor corpus (PA pins with an output, a control and an input cell each) on a
// board with two shorts: PA0 held low, PA1 held high, under EXTEST.
class ConflictPanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FData.isValid());
        const QString file = QStringLiteral(VANTREL_CORPUS_DIR "/st/STM32F405_415_407_417_LQFP64.bsd");
        ASSERT_TRUE(QFile::link(file, QDir(FData.path()).filePath(QFileInfo(file).fileName())));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DATA_DIR "/idcodes.dat"),
                                QDir(FData.path()).filePath("idcodes.dat")));
        const std::string board =
            "chip U1 bsdl=" VANTREL_CORPUS_DIR "/st/STM32F405_415_407_417_LQFP64.bsd; tie U1.PA0 low; tie U1.PA1 high";
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, board.c_str()), 0) << vsim_last_error();
        FMain = std::make_unique<TfMain>(MainPaths{FConfig.path(), QStringLiteral("no-such-file"), {}, FData.path()});
        FMain->resize(1100, 760);
        FMain->show();
        panel = &onlyPanel();
        choose(*panel, 0, QStringLiteral("LQFP64_PACKAGE"), QStringLiteral("EXTEST"));
    }
    TJTAGPin *pin(const char *name) const { return panel->selectedDevice()->FPins->GetPin(name); }
    QTreeWidgetItem *row(const char *name) const { return panel->pinTree().nodeOf(pin(name)); }
    void drive(const char *name, TJTAGPinState state) {
        ASSERT_TRUE(panel->pinDrive().drive(pin(name), state)) << name;
    }
    void shift() { panel->ui().acSingleShift->trigger(); }
    // Pixels of the conflict colour in the picture as painted.
    int markPixels() const {
        const QImage shown = panel->packageView().grab().toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y) == kConflictColour) ++count;
        return count;
    }
    PinConflict marked(const char *name) const { return panel->packageView().conflictOf(*pin(name)->FDrawable); }
    QString pictureToolTip(const char *name) const {
        const TRect &r = pin(name)->FDrawable->FRect;
        const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        PackageView &view = panel->packageView();
        QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
        QCoreApplication::sendEvent(&view, &help);
        return QToolTip::text();
    }
    QLabel &status() const { return *panel->ui().lStatusConflicts; }

    QTemporaryDir FData;
    TfScanChain *panel = nullptr;
};

TEST_F(ConflictPanelTest, PinsDrivenAgainstAShortAreMarkedInTreePictureAndStatus) {
    constexpr int kConflictState = 6, kReadHigh = 0;
    ASSERT_NE(row("PA0"), nullptr);
    drive("PA0", JSON);   // against the short to ground
    drive("PA1", JSOFF);  // against the short to the supply
    drive("PA2", JSON);   // free
    // The first pass captures before the levels are out: nothing is judged yet.
    shift();
    EXPECT_TRUE(status().isHidden());
    EXPECT_NE(TreeImages::StateIndex(row("PA0")), kConflictState);
    EXPECT_EQ(markPixels(), 0);

    shift();
    const struct {
        const char *pin, *words;
        PinConflict conflict;
    } conflicts[] = {{"PA0", "getrieben 1, liest 0", PinConflict::Driven1Reads0},
                     {"PA1", "getrieben 0, liest 1", PinConflict::Driven0Reads1}};
    for (const auto &c : conflicts) {
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(TreeImages::StateIndex(row(c.pin)), kConflictState);
        EXPECT_TRUE(row(c.pin)->toolTip(0).endsWith(QStringLiteral("Konflikt: ") + QString::fromUtf8(c.words)))
            << row(c.pin)->toolTip(0).toStdString();
        EXPECT_EQ(row(c.pin)->foreground(0).color(), kConflictColour);
        EXPECT_EQ(marked(c.pin), c.conflict);
        EXPECT_TRUE(pictureToolTip(c.pin).contains(QString::fromUtf8(c.words))) << pictureToolTip(c.pin).toStdString();
    }
    EXPECT_EQ(TreeImages::StateIndex(row("PA2")), kReadHigh);
    EXPECT_FALSE(row("PA2")->toolTip(0).contains(QStringLiteral("Konflikt")));
    EXPECT_EQ(marked("PA2"), PinConflict::None);
    EXPECT_FALSE(pictureToolTip("PA2").contains(QStringLiteral("Konflikt")));
    const int twoMarks = markPixels();
    EXPECT_GT(twoMarks, 0);
    EXPECT_FALSE(status().isHidden());
    EXPECT_TRUE(status().text().endsWith(QStringLiteral("2 Konflikte"))) << status().text().toStdString();

    // PA0 released: no longer driven, no longer a conflict once a capture shows it (PA1 waits too).
    drive("PA0", JSTRISTATE);
    shift();
    EXPECT_TRUE(status().isHidden());
    EXPECT_EQ(markPixels(), 0);
    shift();
    EXPECT_NE(TreeImages::StateIndex(row("PA0")), kConflictState);
    EXPECT_FALSE(row("PA0")->toolTip(0).contains(QStringLiteral("Konflikt")));
    EXPECT_NE(row("PA0")->foreground(0).color(), kConflictColour);
    EXPECT_EQ(marked("PA0"), PinConflict::None);
    EXPECT_EQ(marked("PA1"), PinConflict::Driven0Reads1);
    EXPECT_EQ(TreeImages::StateIndex(row("PA1")), kConflictState);
    const int oneMark = markPixels();
    EXPECT_GT(oneMark, 0);
    EXPECT_LT(oneMark, twoMarks);
    EXPECT_TRUE(status().text().endsWith(QStringLiteral("1 Konflikt"))) << status().text().toStdString();

    // SAMPLE leaves the pins to the chip: nothing it drives, nothing in conflict.
    panel->ui().cbInstruction->setCurrentIndex(panel->ui().cbInstruction->findText(QStringLiteral("SAMPLE")));
    panel->cbInstructionChange();
    shift();
    shift();
    EXPECT_NE(TreeImages::StateIndex(row("PA1")), kConflictState);
    EXPECT_EQ(markPixels(), 0);
    EXPECT_TRUE(status().isHidden());
}

// The continuous shift marks them too: its end shows the latest capture.
TEST_F(ConflictPanelTest, ContinuousShiftShowsTheConflictsAtItsEnd) {
    drive("PA0", JSON);
    int cycles = 0;
    auto connection = QObject::connect(&panel->shifter(), &ShiftController::cycleDone, [&] {
        if (++cycles == 3 || cycles > 50) panel->ui().sbContinousShift->click();
    });
    panel->ui().sbContinousShift->click();
    QObject::disconnect(connection);
    EXPECT_EQ(cycles, 3);
    EXPECT_FALSE(panel->displayPending());
    EXPECT_EQ(TreeImages::StateIndex(row("PA0")), 6);
    EXPECT_TRUE(status().text().endsWith(QStringLiteral("1 Konflikt"))) << status().text().toStdString();
}
