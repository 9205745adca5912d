// SPDX-License-Identifier: GPL-3.0-or-later
// TfInfo: the "Info" dialog with program facts, licence, change log and the System page with its benchmark.
#pragma once

#include <QDialog>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <thread>

#include "benchmark_suite.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vantrel {

class TfInfo : public QDialog {
    Q_OBJECT

public:
    // Measures the machine through suite (the real one unless a test passes a stand-in).
    explicit TfInfo(QWidget *owner = nullptr,
                    std::unique_ptr<BenchmarkSuite> suite = std::make_unique<SystemBenchmarkSuite>());
    ~TfInfo() override;

    // Set by the owner before SetLanguage.
    double Version = 0;
    std::int32_t Revision = 0;
    QString ProgramName;
    QString Copyright;
    QString InfoText;

    // Puts the texts into the controls (again after a language change).
    void SetLanguage();
    // Waits until the clock rate measured on its own thread is shown (for tests and tools).
    void WaitForClock();
    bool ClockMeasuring() const { return measuring_; }

    QLabel *lName;
    QLabel *lVersion;
    QTabWidget *PageControl1;
    QWidget *tsLicense;
    QWidget *tsChanges;
    QWidget *tsSystem;
    QPlainTextEdit *mInfo;
    QPlainTextEdit *mChanges;
    QLabel *lCopyright;
    QPushButton *bClose;

    QLabel *lValue;
    QLabel *lRating;
    QFrame *Bevel1;
    QLabel *lOperatingSystem;
    QLabel *lOperatingSystemValue;
    QLabel *lCPU;
    QLabel *lCPUValue;
    QLabel *lCPURating;
    QLabel *lMemory;
    QLabel *lMemoryValue;
    QLabel *lMemoryRating;
    QLabel *lHarddisk;
    QLabel *lHarddiskValue;
    QLabel *lHarddiskrating;
    QLabel *lLanguage;
    QLabel *lLanguageValue;
    QPushButton *bBenchmark;

public Q_SLOTS:
    // One benchmark run; an error ends it at its step and leaves the button enabled again.
    void bBenchmarkClick();
    void bCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildControls();
    void BuildSystemPage();
    void FormCreate();
    void startClockMeasurement();
    void clockReady(double mhz);

    std::unique_ptr<BenchmarkSuite> suite_;
    std::thread clockThread_;
    bool measuring_ = false;
    double mhz_ = -1;
    QSet<QLabel *> rated_;  // rating labels that show a benchmark result
};

}  // namespace vantrel
