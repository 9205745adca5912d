// SPDX-License-Identifier: GPL-3.0-or-later
// SVF in the window, on an STM32F405 of the vendor corpus that keeps its pins to itself until a key
// goes through a private instruction (the simulator's compliance option): the start-up sequence
// kept per probe in the settings lets a later window drive its pins, a failing one leaves no chain
// to drive; "SVF abspielen…" plays a file with its verdict, stops between statements when
// cancelled, sends nothing of a bad file, and reads the chain again afterwards.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "shell_fixture.h"
#include "svf_play_dialog.h"

using namespace vantrel;

namespace {

// Alone in the chain, the key is one SIR and one SDR; its register captures zeros.
const char *const unlock =
    "STATE RESET;\n"
    "SIR 5 TDI (1C);\n"
    "SDR 8 TDI (A5) TDO (00);\n";

class SvfWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FData.isValid());
        const QString from = QStringLiteral(VANTREL_CORPUS_DIR "/st/STM32F405_415_407_417_LQFP64.bsd");
        ASSERT_TRUE(QFile::link(from, QDir(FData.path()).filePath(QFileInfo(from).fileName())));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DATA_DIR "/idcodes.dat"),
                                QDir(FData.path()).filePath("idcodes.dat")));
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG,
                                   "chip U1 bsdl=" VANTREL_CORPUS_DIR "/st/STM32F405_415_407_417_LQFP64.bsd core=off "
                                   "compliance=11100:10100101"),
                  0)
            << vsim_last_error();
        openWindow();
    }
    void openWindow() {
        FMain.reset();
        FMain = std::make_unique<TfMain>(MainPaths{FConfig.path(), QStringLiteral("no-such-file"), {}, FData.path()});
        FMain->resize(1000, 700);
        FMain->show();
        panel = &onlyPanel();
        FMain->tvMain->setCurrentItem(panel->node());
    }
    QString write(const QString &name, const std::string &text) {
        const QString path = QDir(FConfig.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    // PA0 driven low under EXTEST through the panel, two passes; the level of its net.
    int driveLow() {
        EXPECT_EQ(panel->ui().cbDevices->count(), 1);
        if (panel->ui().cbDevices->count() != 1) return -1;
        FMain->tvMain->setCurrentItem(panel->node()->child(0));
        panel->ui().cbInstruction->setCurrentIndex(panel->ui().cbInstruction->findText(QStringLiteral("EXTEST")));
        panel->cbInstructionChange();
        TJTAGPin *pin = panel->selectedDevice()->FPins->GetPin("PA0");
        EXPECT_TRUE(pin && panel->pinDrive().drive(pin, JSOFF));
        panel->ui().acSingleShift->trigger();
        panel->ui().acSingleShift->trigger();
        return vsim_pin_level("U1", "PA0");
    }
    // Plays the file through the window's action and waits for its end.
    SvfPlayDialog *play(const QString &file, bool cancelSoon = false) {
        SvfPlayDialog *dialog = FMain->PlaySvf(panel, file);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        for (int turns = 0; dialog->running(); ++turns) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (cancelSoon && turns == 3) dialog->cancel();
        }
        return dialog;
    }

    QTemporaryDir FData;
    TfScanChain *panel = nullptr;
};

TEST_F(SvfWindowTest, StartupSequenceFromTheSettingsLetsTheChipDrive) {
    EXPECT_EQ(driveLow(), 1) << "locked: EXTEST reaches no pin";
    ASSERT_TRUE(FMain->miStartup->isEnabled());
    EXPECT_FALSE(FMain->miStartupClear->isEnabled());
    FMain->SetStartupFile(panel, write(QStringLiteral("unlock.svf"), unlock));
    EXPECT_EQ(driveLow(), 0);

    // A new window finds the sequence in the settings and plays it after its first read.
    openWindow();
    EXPECT_TRUE(panel->startupFile().endsWith(QStringLiteral("unlock.svf")));
    EXPECT_TRUE(FMain->miStartupClear->isEnabled());
    EXPECT_EQ(driveLow(), 0);
    FMain->miStartupClear->trigger();
    openWindow();
    EXPECT_TRUE(panel->startupFile().isEmpty());
    EXPECT_EQ(driveLow(), 1);
}

TEST_F(SvfWindowTest, AFailingSequenceLeavesNoChainToDrive) {
    FMain->SetStartupFile(panel,
                          write(QStringLiteral("wrong.svf"), std::string(unlock) + "SDR 8 TDI (A5) TDO (FF);\n"));
    EXPECT_EQ(panel->ui().cbDevices->count(), 0);
    const QString hint = panel->ui().lHint->text();
    EXPECT_TRUE(hint.contains(QStringLiteral("Start-Sequenz"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("wrong.svf:4: TDO mismatch"))) << hint.toStdString();
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
    EXPECT_EQ(vsim_pin_level("U1", "PA0"), 1);
}

TEST_F(SvfWindowTest, PlaySvfShowsTheVerdictAndReadsTheChainAgain) {
    const struct {
        std::string text;
        SvfPlayDialog::Outcome outcome;
        QString says;
    } cases[] = {
        {unlock, SvfPlayDialog::Outcome::Passed,
         QStringLiteral("Bestanden: 3 Anweisungen, 2 Scans, 1 davon mit TDO verglichen.")},
        {std::string(unlock) + "SDR 8 TDI (A5) TDO (01);\n", SvfPlayDialog::Outcome::Mismatch,
         QStringLiteral("t.svf:4: TDO mismatch in SDR (8 bits): expected 0x01, read 0x00")},
        {std::string(unlock) + "SDR 8 TDI (A5 TDO (01);\n", SvfPlayDialog::Outcome::Failed,
         QStringLiteral("Nicht abgespielt, nichts gesendet: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        vsim_log_clear();
        SvfPlayDialog *dialog = play(write(QStringLiteral("t.svf"), c.text));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->outcome(), c.outcome);
        EXPECT_TRUE(dialog->resultText().contains(c.says)) << dialog->resultText().toStdString();
        if (c.outcome == SvfPlayDialog::Outcome::Failed) {
            EXPECT_EQ(vsim_log_count(), 0) << "a bad file sends nothing";
        } else {
            // The file left the key register selected; the chain was read again from Test-Logic-Reset.
            EXPECT_TRUE(dialog->resultText().contains(QStringLiteral("Die Kette wurde neu gelesen.")));
            EXPECT_STREQ(vsim_chip_instruction_name("U1"), "IDCODE");
            EXPECT_EQ(panel->ui().cbDevices->count(), 1);
        }
        EXPECT_TRUE(panel->isEnabled());
        dialog->close();
        QCoreApplication::processEvents();
    }
}

// A long file, cancelled after a few pieces: it stops between two statements, before its end.
TEST_F(SvfWindowTest, CancelStopsBetweenStatements) {
    std::string text = "STATE RESET;\n";
    for (int i = 0; i < 20000; ++i) text += "SIR 5 TDI (1F);\n";
    SvfPlayDialog *dialog = play(write(QStringLiteral("long.svf"), text), true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->outcome(), SvfPlayDialog::Outcome::Cancelled);
    const QString result = dialog->resultText();
    const qsizetype at = result.indexOf(QStringLiteral("nach Zeile "));
    ASSERT_GE(at, 0) << result.toStdString();
    const int line = result.mid(at + 11).section(QLatin1Char(';'), 0, 0).toInt();
    EXPECT_GT(line, 1);
    EXPECT_LT(line, 20001);
    EXPECT_LT(dialog->progressValue(), 1000);
    EXPECT_EQ(panel->ui().cbDevices->count(), 1) << "read again";
}

}  // namespace
