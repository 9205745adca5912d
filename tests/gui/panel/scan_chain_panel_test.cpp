// SPDX-License-Identifier: GPL-3.0-or-later
// The scan-chain panel on the demo board: instructions, shifts, the pin tree's images, the package
// picture, pin switching, the filter and a broken pin map.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTreeWidgetItemIterator>

#include "bsdl/bsdl_file.h"
#include "drawing/canvas.h"
#include "drawing/drawable_ic_pinout.h"
#include "error_application.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

// Replaces value lines of the pin map `name` of the device's file (what a differently written
// BSDL file would have given).
void editPinMap(TJTAGDevice &dev, const std::string &name, const std::vector<std::string> &lines) {
    auto *map = dynamic_cast<TConstant *>(dev.FBSDLFile->GetDeviceByIndex(0)->GetParameter(name));
    ASSERT_NE(map, nullptr);
    map->FParameter = lines;
    map->FLines.assign(lines.size(), map->FLine);
}

QColor pictureColour(TfScanChain &panel, const TJTAGPin *pin) {
    const TRect r = pin->FDrawable->FRect;
    return panel.ui().pbPins->picture().pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

QColor stateColour(TColor c) {
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

}  // namespace

using PanelTest = LoopbackPanelTest;

// The box offers the file's public instructions (the demo chip's CLAMP too), each telling what it does.
TEST_F(PanelTest, InstructionBoxOffersThePublicInstructionsAndShiftNeedsOne) {
    FMain->tvMain->setCurrentItem(panel->node()->child(0));
    QStringList offered;
    for (int i = 0; i < panel->ui().cbInstruction->count(); ++i) {
        offered << panel->ui().cbInstruction->itemText(i);
        EXPECT_FALSE(panel->ui().cbInstruction->itemData(i, Qt::ToolTipRole).toString().isEmpty()) << i;
    }
    for (const QString &name : offered)
        EXPECT_TRUE(QStringList({"SAMPLE", "BYPASS", "EXTEST", "INTEST", "CLAMP", "HIGHZ"}).contains(name))
            << name.toStdString();
    EXPECT_GE(offered.size(), 3);
    EXPECT_EQ(panel->ui().cbInstruction->currentIndex(), -1);  // IDCODE is held, and not offered
    EXPECT_FALSE(panel->ui().acSingleShift->isEnabled());
    EXPECT_FALSE(panel->ui().sbContinousShift->isEnabled());
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    EXPECT_TRUE(panel->ui().acSingleShift->isEnabled());
    EXPECT_TRUE(panel->ui().sbContinousShift->isEnabled());
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "SAMPLE");
    panel->ui().acReset->trigger();
    EXPECT_EQ(panel->ui().cbInstruction->currentIndex(), -1);
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
}

// The instruction tool tips follow the language switch: German first, English from the translation
// file after switching (the texts' context in the code and in the file must agree).
TEST_F(ShellTest, InstructionToolTipsFollowTheLanguage) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd"), 0)
        << vsim_last_error();
    const QString languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
    {
        QFile file(languages);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Deutsch\nEnglish\n");
    }
    TfMain &main = makeMain(languages);
    TfScanChain &chain = onlyPanel();
    main.tvMain->setCurrentItem(chain.node()->child(0));
    QComboBox *box = chain.ui().cbInstruction;
    const int sample = box->findText(QStringLiteral("SAMPLE"));
    ASSERT_GE(sample, 0);
    EXPECT_EQ(box->itemData(sample, Qt::ToolTipRole).toString(),
              QStringLiteral("Liest die Pins; der Baustein arbeitet normal weiter."));
    for (QAction *item : main.miLanguage->actions())
        if (item->text() == QStringLiteral("English")) item->trigger();
    ASSERT_EQ(main.Language, QStringLiteral("English"));
    EXPECT_EQ(box->itemData(sample, Qt::ToolTipRole).toString(),
              QStringLiteral("Reads the pins; the chip goes on working normally."));
}

TEST_F(PanelTest, ShiftShowsTheSimulatedLevelsInTreeAndPicture) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    QTreeWidgetItem *pb0 = node(*panel, QStringLiteral("PB0"));
    ASSERT_NE(pb0, nullptr);
    const TJTAGPin *pin = nodePin(pb0);
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(pin->FDrawable, nullptr);
    panel->ui().tvPins->setCurrentItem(pb0);
    panel->ui().acSingleShift->trigger();  // the pin reports its state once its cell has been read

    struct Step {
        TJTAGPinState requested;
        int image;       // requested state in the tree
        int stateImage;  // sampled level in the tree
        int level;       // the net at the wired input PD0
        TColor colour;   // the sampled level in the picture
    };
    const Step steps[] = {{JSON, 7, 0, 1, clOn}, {JSOFF, 8, 1, 0, clOff}};
    for (const Step &s : steps) {
        panel->tvPinsDblClick();
        EXPECT_EQ(pin->GetState(), s.requested);
        EXPECT_EQ(TreeImages::ImageIndex(pb0), s.image);
        EXPECT_EQ(TreeImages::SelectedIndex(pb0), s.image);
        // A pass captures the pins before its own bits reach them: the next pass reads them back.
        panel->ui().acSingleShift->trigger();
        panel->ui().acSingleShift->trigger();
        EXPECT_EQ(vsim_pin_level("U1", "PD(0)"), s.level);
        EXPECT_EQ(TreeImages::StateIndex(node(*panel, QStringLiteral("PD0"))), s.stateImage);
        EXPECT_EQ(TreeImages::StateIndex(pb0), s.stateImage);
        EXPECT_EQ(pictureColour(*panel, pin), stateColour(s.colour));
    }
    panel->tvPinsDblClick();
    EXPECT_EQ(pin->GetState(), JSTRISTATE);
    EXPECT_EQ(TreeImages::ImageIndex(pb0), 9);
    panel->tvPinsDblClick();
    EXPECT_EQ(pin->GetState(), JSON);

    // Every sampled node agrees with the simulated board.
    int compared = 0;
    for (QTreeWidgetItemIterator it(panel->ui().tvPins); *it; ++it) {
        const TJTAGPin *p = nodePin(*it);
        const int state = TreeImages::StateIndex(*it);
        if (!p || (state != 0 && state != 1)) continue;
        const int level = vsim_pin_level("U1", p->GetCells(0).PORT.c_str());
        EXPECT_EQ(state, level == 1 ? 0 : 1) << p->FName;
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

TEST_F(PanelTest, ClicksInThePictureSelectAndSwitchPins) {
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    QTreeWidgetItem *pb3 = node(*panel, QStringLiteral("PB3"));
    QTreeWidgetItem *vccItem = nullptr;
    ASSERT_NE(pb3, nullptr);
    panel->ui().acSingleShift->trigger();
    const TRect r = nodePin(pb3)->FDrawable->FRect;
    panel->pbPinsMouseDown(Qt::RightButton, Qt::NoModifier, r.Left + 1, r.Top + 1);
    EXPECT_EQ(panel->ui().tvPins->currentItem(), pb3);
    panel->pbPinsDblClick();
    EXPECT_EQ(nodePin(pb3)->GetState(), JSON);

    // On the border nothing is hit; the selection stays.
    QTreeWidgetItem *pb4 = node(*panel, QStringLiteral("PB4"));
    const TRect r4 = nodePin(pb4)->FDrawable->FRect;
    panel->pbPinsMouseDown(Qt::LeftButton, Qt::NoModifier, r4.Left, r4.Top + 1);
    EXPECT_EQ(panel->ui().tvPins->currentItem(), pb3);
    // A hidden supply pin is drawn but selects nothing.
    for (int i = 0; i < panel->package()->pinout().Count() && !vccItem; ++i) {
        TDrawableICPin *d = panel->package()->pinout().Get(i);
        if (d->FName != "VCC") continue;
        panel->pbPinsMouseDown(Qt::LeftButton, Qt::NoModifier, (d->FRect.Left + d->FRect.Right) / 2,
                               (d->FRect.Top + d->FRect.Bottom) / 2);
        EXPECT_EQ(panel->ui().tvPins->currentItem(), pb3);
        vccItem = pb3;
    }
    EXPECT_NE(vccItem, nullptr) << "VCC has a figure in the picture";
}

// Filtered, supply and ground pins are left out whether single or a list (VCC, VCC3V3); an element
// of a port whose name ends in a digit reads VCC3V3... never as one number: VCC3V3[0].
TEST_F(PanelTest, FilterHidesEveryPinWithoutCells) {
    FMain->tvMain->setCurrentItem(panel->node()->child(0));
    editPinMap(
        *panel->selectedDevice(), "DIP40",
        {"PA : (40, 39, 38, 37, 36, 35, 34, 33),", "VCC : (10, 32),", "GND : 11,", "VCC3 : (12, 13),", "RESET : 9"});
    panel->cbPinoutChange();
    for (const char *hidden : {"VCC", "GND", "VCC3"}) EXPECT_EQ(node(*panel, QString::fromLatin1(hidden)), nullptr);
    EXPECT_NE(node(*panel, QStringLiteral("RESET")), nullptr);
    EXPECT_EQ(panel->ui().tvPins->topLevelItemCount(), 2);

    panel->ui().cbOnlyJTAGablePins->click();
    EXPECT_EQ(panel->ui().tvPins->topLevelItemCount(), 5);
    EXPECT_EQ(TreeImages::ImageIndex(node(*panel, QStringLiteral("GND"))), 0);
    EXPECT_EQ(node(*panel, QStringLiteral("VCC"))->childCount(), 2);
    EXPECT_EQ(node(*panel, QStringLiteral("VCC1"))->text(0), QStringLiteral("VCC1 [32]"));
    EXPECT_NE(node(*panel, QStringLiteral("VCC3[0]")), nullptr);
    panel->ui().cbOnlyJTAGablePins->click();
    EXPECT_EQ(panel->ui().tvPins->topLevelItemCount(), 2);
}

TEST_F(PanelTest, BadPinDesignatorShowsTheErrorAndLeavesAUsablePanel) {
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList shown;
    app->SetErrorSink([&](const QString &m) { shown << m; });
    choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
    editPinMap(*panel->selectedDevice(), "DIP40",
               {"PA : (40, 39, 38, 37, 36, 35, 34, 33),", "RESET : 9X,", "CLK : 12"});
    // Through the event loop, as a user's choice arrives.
    QMetaObject::invokeMethod(panel, &TfScanChain::cbPinoutChange, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    app->SetErrorSink({});
    ASSERT_EQ(shown.size(), 1);
    // The chip, the file and line, the package and the entry.
    const std::string file = panel->selectedDevice()->FBSDLDevice->FFileName;
    const int line = panel->selectedDevice()->FBSDLDevice->GetParameter("DIP40")->FLine;
    EXPECT_EQ(shown.first().toStdString(),
              panel->selectedDevice()->FName + ": " + file + ":" + std::to_string(line) +
                  ": pin map DIP40: \"9X\" is not a pin designator in entry \"RESET : 9X\"");
    EXPECT_EQ(panel->ui().lStatusError->text(), QStringLiteral("Fehler: ") + shown.first());
    EXPECT_TRUE(panel->ui().tvPins->updatesEnabled());
    EXPECT_EQ(panel->ui().tvPins->topLevelItemCount(), 0);  // nothing of a map that cannot be read
    panel->ui().acSingleShift->trigger();                   // still usable
    editPinMap(*panel->selectedDevice(), "DIP40", {"PA : (40, 39, 38, 37, 36, 35, 34, 33),", "RESET : 9,", "CLK : 12"});
    panel->cbPinoutChange();
    panel->ui().acSingleShift->trigger();
    EXPECT_EQ(TreeImages::StateIndex(node(*panel, QStringLiteral("PA0"))) >= 0, true);
}
