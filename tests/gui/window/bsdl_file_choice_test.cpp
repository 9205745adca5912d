// SPDX-License-Identifier: GPL-3.0-or-later
// A chip that several files of the BSDL library match (the vendor's STM32F405, one file per
// package): the panel offers the files, binds the chip to the one chosen without driving anything,
// and the choice is kept per probe and chain position in the settings, for every later read, in a
// new window and for the command-line tool. Unknown chips without a BSDL folder get a link to it.
#include <QApplication>
#include <QDir>
#include <QTimer>

#include "bsdl_folders_dialog.h"
#include "probe/stored_settings.h"
#include "shell_fixture.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

const QString stFolder = QStringLiteral(VANTREL_CORPUS_DIR "/st");
const QString lqfp = QStringLiteral("STM32F405_415_407_417_LQFP64");
const QString bga = QStringLiteral("STM32F405_415_407_417_UFBGA176");

// The board of the documentation's scenario, the library index in a cache folder of the test's own.
class FileChoiceTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(cache.isValid());
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        ASSERT_EQ(vsim_load_scenario_file(VANTREL_SOURCE_DATA_DIR "/../docs/scenarios/stm32-packages.scenario"), 0)
            << vsim_last_error();
    }
    void TearDown() override {
        qunsetenv("XDG_CACHE_HOME");
        ShellTest::TearDown();
    }
    // The window's only panel with its chip chosen.
    TfScanChain &chipShown() {
        TfScanChain &panel = onlyPanel();
        panel.ChooseDevice(0);
        return panel;
    }
    QTemporaryDir cache;
};

}  // namespace

TEST_F(FileChoiceTest, ChosenFileIsKeptAndUsedOnEveryRead) {
    TfMain &main = makeMain();
    main.SetBSDLFolders({stFolder});
    TfScanChain *panel = &chipShown();
    const ScanChainPanelUi *ui = &panel->ui();
    ASSERT_TRUE(ui->cbBSDLFile->isVisibleTo(panel));
    EXPECT_EQ(ui->lBSDLFile->text(), QStringLiteral("2 Dateien"));
    EXPECT_LE(ui->lBSDLFile->sizeHint().width(), ui->lBSDLFile->width());
    EXPECT_EQ(ui->cbBSDLFile->itemText(0), lqfp + QStringLiteral(".bsd")) << "first by name, in use";
    EXPECT_EQ(ui->cbBSDLFile->itemText(1), bga + QStringLiteral(".bsd"));
    EXPECT_EQ(ui->cbBSDLFile->itemData(1, Qt::ToolTipRole).toString(),
              QDir::toNativeSeparators(stFolder + QLatin1Char('/') + bga + QStringLiteral(".bsd")));
    EXPECT_TRUE(ui->cbBSDLFile->toolTip().contains(lqfp)) << ui->cbBSDLFile->toolTip().toStdString();
    EXPECT_EQ(ui->lFDeviceName->text(), lqfp);
    EXPECT_EQ(ui->cbPinout->currentText(), QStringLiteral("LQFP64_PACKAGE"));
    EXPECT_LT(ui->lChecks->y(), ui->cbPinout->y()) << "the checks' row stays above the package box";
    EXPECT_GT(ui->lChecks->y(), ui->cbBSDLFile->y());

    // Under EXTEST, choosing the other file reads the chain again: Test-Logic-Reset, nothing driven.
    ui->cbInstruction->setCurrentIndex(ui->cbInstruction->findText(QStringLiteral("EXTEST")));
    panel->cbInstructionChange();
    ASSERT_STREQ(vsim_chip_instruction_name("U1"), "EXTEST");
    Q_EMIT ui->cbBSDLFile->activated(1);
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
    ASSERT_EQ(panel->selectedDevice(), panel->GetDevices(0)) << "the chip is chosen again";
    EXPECT_EQ(ui->lFDeviceName->text(), bga);
    EXPECT_EQ(ui->cbPinout->currentText(), QStringLiteral("UFBGA176_PACKAGE"));
    EXPECT_EQ(ui->cbBSDLFile->itemText(0), bga + QStringLiteral(".bsd"));
    EXPECT_EQ(panel->node()->child(0)->text(0), bga);
    EXPECT_TRUE(ui->lStatusRate->text().contains(bga)) << ui->lStatusRate->text().toStdString();

    // In the settings file at once, as the command-line tool reads it.
    const StoredSettings stored = readStoredSettings(main.SettingsFile().toStdString());
    EXPECT_EQ(stored.bsdlFolders, std::vector<fs::path>{stFolder.toStdString()});
    EXPECT_EQ(
        fileChoicesOf(stored.fileChoices, "layout:vantrel/A"),
        (std::map<int, fs::path>{{0, (stFolder + QLatin1Char('/') + bga + QStringLiteral(".bsd")).toStdString()}}));

    panel->Enumerate();
    panel->ChooseDevice(0);
    EXPECT_EQ(ui->lFDeviceName->text(), bga) << "read again";

    makeMain();
    panel = &chipShown();
    EXPECT_EQ(panel->ui().lFDeviceName->text(), bga) << "in a new window";
    EXPECT_EQ(panel->ui().cbBSDLFile->currentIndex(), 0);
    Q_EMIT panel->ui().cbBSDLFile->activated(1);
    EXPECT_EQ(panel->ui().lFDeviceName->text(), lqfp) << "and back";
}

// A chip of one file shows no choice; an unknown chip without a BSDL folder shows the link in the
// checks' row, which opens the folder dialog; with a folder the link is gone.
TEST_F(FileChoiceTest, UnknownChipWithoutFoldersLinksToTheFolderDialog) {
    TfMain &main = makeMain();
    TfScanChain &panel = onlyPanel();
    const ScanChainPanelUi &ui = panel.ui();
    EXPECT_TRUE(ui.lLibraryHint->isVisibleTo(&panel)) << "no chip chosen yet";
    panel.ChooseDevice(0);
    EXPECT_TRUE(ui.lLibraryHint->isVisibleTo(&panel));
    EXPECT_FALSE(ui.lChecks->isVisibleTo(&panel));
    EXPECT_FALSE(ui.cbBSDLFile->isVisibleTo(&panel));
    EXPECT_TRUE(ui.lLibraryHint->text().contains(QStringLiteral("<a href="))) << ui.lLibraryHint->text().toStdString();
    EXPECT_LE(ui.lLibraryHint->sizeHint().width(), ui.lLibraryHint->width()) << "the link shows at the default size";

    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto *dialog = qobject_cast<TfBSDLFolders *>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    Q_EMIT ui.lLibraryHint->linkActivated(QStringLiteral("folders"));
    EXPECT_TRUE(opened);

    main.SetBSDLFolders({stFolder});
    panel.ChooseDevice(0);
    EXPECT_FALSE(ui.lLibraryHint->isVisibleTo(&panel));
    EXPECT_TRUE(ui.lChecks->isVisibleTo(&panel));
    EXPECT_TRUE(ui.cbBSDLFile->isVisibleTo(&panel));

    // The demo board's chips are all known, and each has one file.
    loadDemoBoard();
    makeMain();
    TfScanChain &demo = onlyPanel();
    demo.ChooseDevice(0);
    EXPECT_FALSE(demo.ui().lLibraryHint->isVisibleTo(&demo));
    EXPECT_FALSE(demo.ui().cbBSDLFile->isVisibleTo(&demo));
}
