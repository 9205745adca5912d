// SPDX-License-Identifier: GPL-3.0-or-later
// TfInfo: controls and layout, the facts measured on creation, and the benchmark run.
#include "info_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "change_log.h"
#include "guarded_action.h"
#include "info_format.h"
#include "info_texts.h"
#include "system_lang.h"

namespace vantrel {

namespace {

// Client area and control places in pixels, as laid out for this dialog.
constexpr int FormWidth = 490, FormHeight = 251;
constexpr int CaptionLeft = 4, ValueLeft = 156, RatingLeft = 300;
constexpr int RatingWidth = 166, RowHeight = 16;
constexpr int RowOperatingSystem = 26, RowCPU = 42, RowMemory = 58, RowHarddisk = 74, RowLanguage = 90;

QString text(const char *resource) {
    return QCoreApplication::translate("vantrel::TfInfo", resource);
}

QLabel *label(QWidget *parent, int left, int top, int width, int height = RowHeight) {
    auto *result = new QLabel(parent);
    result->setGeometry(left, top, width, height);
    return result;
}

QPlainTextEdit *textBox(QWidget *page) {
    auto *box = new QPlainTextEdit(page);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return box;
}

// A tab page that the text box fills completely.
QWidget *pageFilledBy(QWidget *content) {
    auto *page = new QWidget;
    auto *fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content);
    return page;
}

// Re-enables the Benchmark button when a run ends, also through an error.
class EnableOnExit {
public:
    explicit EnableOnExit(QPushButton *button) : FButton(button) { FButton->setEnabled(false); }
    ~EnableOnExit() {
        if (FButton) FButton->setEnabled(true);
    }
    EnableOnExit(const EnableOnExit &) = delete;
    EnableOnExit &operator=(const EnableOnExit &) = delete;

private:
    QPointer<QPushButton> FButton;
};

}  // namespace

TfInfo::TfInfo(QWidget *owner, std::unique_ptr<BenchmarkSuite> suite) : QDialog(owner), suite_(std::move(suite)) {
    BuildControls();
    FormCreate();
}

TfInfo::~TfInfo() {
    if (clockThread_.joinable()) clockThread_.join();
}

void TfInfo::BuildControls() {
    setWindowTitle(tr("Info"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(FormWidth, FormHeight);
    // The pixel layout is made for a small dialog font; the two title labels set their own sizes.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    lName = label(this, 0, 0, FormWidth, 31);
    QFont nameFont = lName->font();
    nameFont.setBold(true);
    nameFont.setPixelSize(25);
    lName->setFont(nameFont);
    lVersion = label(this, 0, 31, FormWidth, 25);
    QFont versionFont = lVersion->font();
    versionFont.setPixelSize(20);
    lVersion->setFont(versionFont);

    bClose = new QPushButton(tr("Schließen"), this);
    bClose->setGeometry(391, 218, 91, 25);
    connect(bClose, &QPushButton::clicked, this, &TfInfo::bCloseClick);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(8, 64, 474, 147);
    mInfo = textBox(nullptr);
    tsLicense = pageFilledBy(mInfo);
    mChanges = textBox(nullptr);
    tsChanges = pageFilledBy(mChanges);
    tsSystem = new QWidget;
    PageControl1->addTab(tsLicense, QString());
    PageControl1->addTab(tsChanges, QString());
    PageControl1->addTab(tsSystem, QString());
    PageControl1->setCurrentWidget(tsLicense);
    BuildSystemPage();

    lCopyright = label(this, 4, 233, 380);
    QWidget::setTabOrder(bClose, PageControl1);
}

void TfInfo::BuildSystemPage() {
    lValue = label(tsSystem, ValueLeft, 2, RatingLeft - ValueLeft);
    lRating = label(tsSystem, RatingLeft, 2, RatingWidth);
    Bevel1 = new QFrame(tsSystem);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(3, 21, 458, 2);

    const int captionWidth = ValueLeft - CaptionLeft;
    const int valueWidth = RatingLeft - ValueLeft;
    const int wideValueWidth = 458 - ValueLeft;  // rows without a rating may use the rating column
    lOperatingSystem = label(tsSystem, CaptionLeft, RowOperatingSystem, captionWidth);
    lOperatingSystemValue = label(tsSystem, ValueLeft, RowOperatingSystem, wideValueWidth);
    lCPU = label(tsSystem, CaptionLeft, RowCPU, captionWidth);
    lCPUValue = label(tsSystem, ValueLeft, RowCPU, valueWidth);
    lCPURating = label(tsSystem, RatingLeft, RowCPU, RatingWidth);
    lMemory = label(tsSystem, CaptionLeft, RowMemory, captionWidth);
    lMemoryValue = label(tsSystem, ValueLeft, RowMemory, valueWidth);
    lMemoryRating = label(tsSystem, RatingLeft, RowMemory, RatingWidth);
    lHarddisk = label(tsSystem, CaptionLeft, RowHarddisk, captionWidth);
    lHarddiskValue = label(tsSystem, ValueLeft, RowHarddisk, valueWidth);
    lHarddiskrating = label(tsSystem, RatingLeft, RowHarddisk, RatingWidth);
    lLanguage = label(tsSystem, CaptionLeft, RowLanguage, captionWidth);
    lLanguageValue = label(tsSystem, ValueLeft, RowLanguage, wideValueWidth);

    bBenchmark = new QPushButton(tsSystem);
    bBenchmark->setGeometry(RatingLeft, 101, 122, 17);
    connect(bBenchmark, &QPushButton::clicked, this, [this] { runGuarded([this] { bBenchmarkClick(); }); });
}

void TfInfo::FormCreate() {
    mChanges->setPlainText(ReadChangeLog(QCoreApplication::applicationDirPath()).join(QLatin1Char('\n')));
    lMemoryValue->setText(MemoryValueText(suite_->GetMemorySize()));
    lOperatingSystemValue->setText(QString::fromStdString(suite_->GetOSVersion()));
    lLanguageValue->setText(GetSystemLang());
    startClockMeasurement();
    for (auto *rating : {lCPURating, lMemoryRating, lHarddiskrating}) rating->setText(text(strNotTested));
}

// The clock measurement takes about half a second: it runs on a thread of its own, and the value
// is shown when it is ready. The Benchmark button waits for it, so the two never measure at once.
void TfInfo::startClockMeasurement() {
    measuring_ = true;
    lCPUValue->setText(tr("wird gemessen …"));
    bBenchmark->setEnabled(false);
    BenchmarkSuite *suite = suite_.get();
    clockThread_ = std::thread([this, suite] {
        const double mhz = suite->CalcCPUSpeed();
        // Posted to the dialog: the destructor joins this thread first, and a dialog that is gone
        // takes the posted call with it.
        QMetaObject::invokeMethod(
            this, [this, mhz] { clockReady(mhz); }, Qt::QueuedConnection);
    });
}

void TfInfo::clockReady(double mhz) {
    measuring_ = false;
    mhz_ = mhz;
    lCPUValue->setText(CPUValueText(mhz_));
    bBenchmark->setEnabled(true);
}

void TfInfo::WaitForClock() {
    if (clockThread_.joinable()) clockThread_.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TfInfo::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Info"));
        bClose->setText(tr("Schließen"));
        SetLanguage();
    }
    QDialog::changeEvent(event);
}

void TfInfo::SetLanguage() {
    bClose->setToolTip(tr("Schließt dieses Fenster"));
    bBenchmark->setToolTip(tr("Misst Speicher, Festplatte und Prozessor dieses Rechners (dauert einige Sekunden)"));
    if (!measuring_) lCPUValue->setText(CPUValueText(mhz_));
    for (auto *rating : {lCPURating, lMemoryRating, lHarddiskrating})
        if (!rated_.contains(rating)) rating->setText(text(strNotTested));
    lVersion->setText(VersionLine(Version, Revision));
    lName->setText(ProgramName);
    lCopyright->setText(Copyright);
    PageControl1->setTabText(PageControl1->indexOf(tsLicense), text(strLicense));
    PageControl1->setTabText(PageControl1->indexOf(tsChanges), text(strChanges));
    PageControl1->setTabText(PageControl1->indexOf(tsSystem), text(strSystem));
    lValue->setText(text(strValue));
    lRating->setText(text(strRating));
    lOperatingSystem->setText(text(strOperatingSystem));
    lCPU->setText(text(strCPU));
    lMemory->setText(text(strMemory));
    lHarddisk->setText(text(strHarddisk));
    lLanguage->setText(text(strLanguage));
    bBenchmark->setText(text(strBenchmark));
    mInfo->setPlainText(QString(InfoText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfInfo::bBenchmarkClick() {
    EnableOnExit enable(bBenchmark);
    const QPointer<TfInfo> alive(this);

    const double memoryRate = suite_->GetMemoryTransferRate(100000);
    lMemoryRating->setText(MemoryRatingText(memoryRate));
    rated_.insert(lMemoryRating);
    QCoreApplication::processEvents();  // paint the finished row before the next step
    if (!alive) return;

    double readRate = 0, writeRate = 0;
    suite_->GetHarddiskTransferRates(50, readRate, writeRate);
    lHarddiskrating->setText(HarddiskRatingText(readRate, writeRate));
    rated_.insert(lHarddiskrating);
    QCoreApplication::processEvents();
    if (!alive) return;

    const double kips = suite_->GetWhetstone(10);
    const std::int64_t ms = suite_->GetDrystone(200);
    lCPURating->setText(CPURatingText(kips, ms));
    rated_.insert(lCPURating);
}

void TfInfo::bCloseClick() {
    close();
}

void TfInfo::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    PageControl1->setFocus();
}

}  // namespace vantrel
