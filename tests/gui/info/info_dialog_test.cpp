// SPDX-License-Identifier: GPL-3.0-or-later
// The info dialog against a stand-in suite: texts after creation, after runs, after a disk failure.
#include "info_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "change_log.h"
#include "info_format.h"
#include "qt_print.h"
#include "system_benchmark.h"
#include "system_lang.h"

namespace vantrel {
namespace {

// Fixed figures, the arguments the dialog passes, and whether the button was off during the run.
class FakeSuite : public BenchmarkSuite {
public:
    std::string osName = "Testix 4.2 64bit";
    double mhz = 2400.04;
    std::int64_t memory = std::int64_t{8} << 30;
    double memoryRate = 14512.34;
    double readRate = 890.44, writeRate = 35.0;
    bool diskFails = false;
    double kips = 912800;
    std::int64_t ms = 47;

    std::int32_t memoryArg = 0, diskArg = 0, whetstoneArg = 0, drystoneArg = 0;
    QPushButton *button = nullptr;
    bool buttonEnabledDuringRun = true;

    std::string GetOSVersion() override { return osName; }
    // Holds the measurement until released when a test sets hold (the measurement runs on its own thread).
    std::promise<void> release;
    bool hold = false;
    double CalcCPUSpeed() override {
        if (hold) release.get_future().wait();
        return mhz;
    }
    std::int64_t GetMemorySize() override { return memory; }
    double GetMemoryTransferRate(std::int32_t mb) override {
        memoryArg = mb;
        if (button) buttonEnabledDuringRun = button->isEnabled();
        return memoryRate;
    }
    void GetHarddiskTransferRates(std::int32_t mb, double &read, double &write) override {
        diskArg = mb;
        if (diskFails) throw EInOutError(EACCES, "Cannot create the disk test file");
        read = readRate;
        write = writeRate;
    }
    double GetWhetstone(std::int32_t loops) override {
        whetstoneArg = loops;
        return kips;
    }
    std::int64_t GetDrystone(std::int32_t loops) override {
        drystoneArg = loops;
        return ms;
    }
};

class InfoDialogTest : public ::testing::Test {
protected:
    void createDialog() {
        auto fake = std::make_unique<FakeSuite>();
        suite = fake.get();
        configure(*suite);
        dialog = std::make_unique<TfInfo>(nullptr, std::move(fake));
        suite->button = dialog->bBenchmark;
        dialog->ProgramName = QStringLiteral("Vantrel Boundary Scan Tool");
        dialog->Version = 1.0;
        dialog->Copyright = QStringLiteral("(c) 2026 Vantrel");
        dialog->InfoText = QStringLiteral("www.example.org\r\n\r\nLizenz:\r\nOhne Gewähr.");
        dialog->SetLanguage();
        dialog->WaitForClock();
    }
    virtual void configure(FakeSuite &) {}

    FakeSuite *suite = nullptr;
    std::unique_ptr<TfInfo> dialog;
};

TEST_F(InfoDialogTest, CreationFillsTheSystemPageAndRatingsReadNotTested) {
    createDialog();
    EXPECT_EQ(dialog->lOperatingSystemValue->text(), "Testix 4.2 64bit");
    EXPECT_EQ(dialog->lCPUValue->text(), "2400.0 Mhz");
    EXPECT_EQ(dialog->lMemoryValue->text(), "8.00 Gb");  // above 2 GiB: the 64-bit count
    EXPECT_EQ(dialog->lHarddiskValue->text(), "");
    EXPECT_EQ(dialog->lLanguageValue->text(), GetSystemLang());
    for (const QLabel *rating : {dialog->lCPURating, dialog->lMemoryRating, dialog->lHarddiskrating})
        EXPECT_EQ(rating->text(), "not tested");
    EXPECT_TRUE(dialog->bBenchmark->isEnabled());
}

TEST_F(InfoDialogTest, SetLanguagePutsTheTexts) {
    createDialog();
    EXPECT_EQ(dialog->windowTitle(), "Info");
    EXPECT_EQ(dialog->lName->text(), "Vantrel Boundary Scan Tool");
    EXPECT_EQ(dialog->lVersion->text(), "Version 1.00 Build 0");
    EXPECT_EQ(dialog->lCopyright->text(), "(c) 2026 Vantrel");
    EXPECT_EQ(dialog->bClose->text(), "Schließen");
    EXPECT_EQ(dialog->PageControl1->tabText(0), "License");
    EXPECT_EQ(dialog->PageControl1->tabText(1), "Changes");
    EXPECT_EQ(dialog->PageControl1->tabText(2), "System");
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->tsLicense);
    const std::pair<const QLabel *, const char *> captions[] = {
        {dialog->lValue, "Value"},       {dialog->lRating, "Rating"}, {dialog->lOperatingSystem, "Operating System"},
        {dialog->lCPU, "CPU"},           {dialog->lMemory, "Memory"}, {dialog->lHarddisk, "Harddisk"},
        {dialog->lLanguage, "Language"},
    };
    for (const auto &[caption, expected] : captions) EXPECT_EQ(caption->text(), expected);
    EXPECT_EQ(dialog->bBenchmark->text(), "Benchmark");
    EXPECT_EQ(dialog->mInfo->toPlainText(), "www.example.org\n\nLizenz:\nOhne Gewähr.");
    EXPECT_EQ(dialog->mInfo->document()->blockCount(), 4);
}

TEST_F(InfoDialogTest, ChangeLogComesFromBesideTheExecutable) {
    createDialog();
    QFile source(QStringLiteral(VANTREL_SOURCE_DATA_DIR "/../Changes.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(source.readAll()).trimmed();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(dialog->mChanges->toPlainText(), expected);
    EXPECT_EQ(dialog->mChanges->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(InfoDialogTest, RunShowsAllThreeRatingsAndPassesTheWorkloads) {
    createDialog();
    dialog->bBenchmarkClick();
    EXPECT_EQ(dialog->lMemoryRating->text(), "2.9 (14512.3Mb/s)");
    EXPECT_EQ(dialog->lHarddiskrating->text(), "2.3 (890.4 Mb/s,35.0 Mb/s)");
    EXPECT_EQ(dialog->lCPURating->text(), "0.6 (912.8 WMIPS,47ms)");
    EXPECT_EQ(suite->memoryArg, 100000);
    EXPECT_EQ(suite->diskArg, 50);
    EXPECT_EQ(suite->whetstoneArg, 10);
    EXPECT_EQ(suite->drystoneArg, 200);
    EXPECT_FALSE(suite->buttonEnabledDuringRun);
    EXPECT_TRUE(dialog->bBenchmark->isEnabled());
}

TEST_F(InfoDialogTest, DiskFailureKeepsTheMemoryRowAndEnablesTheButton) {
    createDialog();
    dialog->bBenchmarkClick();  // a first run whose disk and processor rows must survive
    suite->memoryRate = 5000;
    suite->diskFails = true;
    EXPECT_THROW(dialog->bBenchmarkClick(), EInOutError);
    EXPECT_EQ(dialog->lMemoryRating->text(), "1.0 (5000.0Mb/s)");
    EXPECT_EQ(dialog->lHarddiskrating->text(), "2.3 (890.4 Mb/s,35.0 Mb/s)");
    EXPECT_EQ(dialog->lCPURating->text(), "0.6 (912.8 WMIPS,47ms)");
    EXPECT_TRUE(dialog->bBenchmark->isEnabled());
}

TEST_F(InfoDialogTest, DiskFailureOnFirstRunLeavesNotTested) {
    createDialog();
    suite->diskFails = true;
    EXPECT_THROW(dialog->bBenchmarkClick(), EInOutError);
    EXPECT_EQ(dialog->lMemoryRating->text(), "2.9 (14512.3Mb/s)");
    EXPECT_EQ(dialog->lHarddiskrating->text(), "not tested");
    EXPECT_EQ(dialog->lCPURating->text(), "not tested");
    EXPECT_TRUE(dialog->bBenchmark->isEnabled());
}

TEST_F(InfoDialogTest, ReopeningShowsTheLastResults) {
    createDialog();
    dialog->show();
    dialog->bBenchmarkClick();
    dialog->bCloseClick();
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    EXPECT_EQ(dialog->lCPURating->text(), "0.6 (912.8 WMIPS,47ms)");
    dialog->hide();
}

// The clock is measured off the GUI thread: creation returns at once, the value comes when ready,
// and the Benchmark button waits for it.
TEST_F(InfoDialogTest, ClockIsMeasuredOffTheGuiThreadAndShownWhenReady) {
    auto fake = std::make_unique<FakeSuite>();
    fake->hold = true;
    FakeSuite *held = fake.get();
    dialog = std::make_unique<TfInfo>(nullptr, std::move(fake));
    EXPECT_TRUE(dialog->ClockMeasuring());
    EXPECT_FALSE(dialog->bBenchmark->isEnabled());
    EXPECT_NE(dialog->lCPUValue->text(), "2400.0 Mhz");
    held->release.set_value();
    dialog->WaitForClock();
    EXPECT_FALSE(dialog->ClockMeasuring());
    EXPECT_EQ(dialog->lCPUValue->text(), "2400.0 Mhz");
    EXPECT_TRUE(dialog->bBenchmark->isEnabled());
}

// A dialog closed while its clock is still being measured goes away cleanly.
TEST_F(InfoDialogTest, DialogDestroyedDuringTheMeasurementWaitsForIt) {
    auto fake = std::make_unique<FakeSuite>();
    fake->hold = true;
    FakeSuite *held = fake.get();
    dialog = std::make_unique<TfInfo>(nullptr, std::move(fake));
    std::thread releaser([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held->release.set_value();
    });
    dialog.reset();
    releaser.join();
    QCoreApplication::processEvents();  // the posted result of a destroyed dialog is dropped
}

class NoCounterTest : public InfoDialogTest {
    void configure(FakeSuite &fake) override { fake.mhz = -1; }
};

TEST_F(NoCounterTest, CPUValueSaysNoX86CPU) {
    createDialog();
    EXPECT_EQ(dialog->lCPUValue->text(), "No x86 compatible CPU");
}

// A locale with a decimal comma: the version line keeps its point, every figure takes the comma.
class GermanLocaleTest : public InfoDialogTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void configure(FakeSuite &fake) override { fake.memory = (std::int64_t{8} << 30) + (std::int64_t{1} << 29); }
};

TEST_F(GermanLocaleTest, VersionLineKeepsThePointFiguresUseTheComma) {
    createDialog();
    EXPECT_EQ(dialog->lVersion->text(), "Version 1.00 Build 0");
    EXPECT_EQ(dialog->lCPUValue->text(), "2400,0 Mhz");
    EXPECT_EQ(dialog->lMemoryValue->text(), "8,50 Gb");
    dialog->bBenchmarkClick();
    EXPECT_EQ(dialog->lMemoryRating->text(), "2,9 (14512,3Mb/s)");
    EXPECT_EQ(dialog->lHarddiskrating->text(), "2,3 (890,4 Mb/s,35,0 Mb/s)");
    EXPECT_EQ(dialog->lCPURating->text(), "0,6 (912,8 WMIPS,47ms)");
}

TEST(CPURatingText, SwitchesToWMIPSAbove10000KIPS) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        double kips;
        std::int64_t ms;
        const char *expected;
    } cases[] = {
        {10000, 0, "0.0 (10000.0 WKIPS,0ms)"},
        {10000.1, 0, "0.0 (10.0 WMIPS,0ms)"},
        {9999.94, 200, "1.9 (9999.9 WKIPS,200ms)"},
        {1500000, 1000, "9.8 (1500.0 WMIPS,1000ms)"},
    };
    for (const auto &c : cases) EXPECT_EQ(CPURatingText(c.kips, c.ms, english), c.expected) << c.kips;
}

TEST(VersionLine, PointWhateverTheLocale) {
    for (const auto language : {QLocale::German, QLocale::French, QLocale::English}) {
        QLocale::setDefault(QLocale(language));
        EXPECT_EQ(VersionLine(1.0, 0), "Version 1.00 Build 0");
        EXPECT_EQ(VersionLine(2.345, 17), "Version 2.35 Build 17");
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(ReadChangeLog, MissingFileIsEmptyAndLineBreaksSplit) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(ReadChangeLog(folder.path()).isEmpty());
    QFile file(folder.filePath(QStringLiteral("Changes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("erste Zeile\r\n\r\nÄnderung\n");
    file.close();
    EXPECT_EQ(ReadChangeLog(folder.path()), QStringList({"erste Zeile", "", "Änderung"}));
}

}  // namespace
}  // namespace vantrel
