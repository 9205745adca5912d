// SPDX-License-Identifier: GPL-3.0-or-later
// The play runs in pieces of about 30 ms on the window's thread, each queued behind the events that
// came meanwhile, so the window repaints and the cancel button is heard between two pieces.
#include "svf_play_dialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "chain/scan_chain.h"
#include "core_error_text.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "svf/svf_playback.h"

namespace vantrel {
namespace {

constexpr int kPieceMilliseconds = 30;
constexpr int kStatementsPerStep = 16;
constexpr int kProgressSteps = 1000;

bool isXsvfName(const QString &file) {
    return file.endsWith(QStringLiteral(".xsvf"), Qt::CaseInsensitive);
}

}  // namespace

SvfPlayDialog::SvfPlayDialog(TfScanChain &panel, const QString &file, QWidget *parent)
    : QDialog(parent), panel_(&panel), file_(file) {
    buildControls();
    if (panel_->ShiftLoopRunning()) {
        connect(
            &panel_->shifter(), &ShiftController::loopEnded, this,
            [this] { QTimer::singleShot(0, this, &SvfPlayDialog::start); }, Qt::SingleShotConnection);
        panel_->StopShifting();
        return;
    }
    QTimer::singleShot(0, this, &SvfPlayDialog::start);
}

SvfPlayDialog::~SvfPlayDialog() {
    if (chainWork_ && panel_) panel_->endChainWork();
}

void SvfPlayDialog::buildControls() {
    setObjectName(QStringLiteral("SvfPlayDialog"));
    resize(620, 170);
    fileLabel_ = new QLabel(this);
    fileLabel_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, kProgressSteps);
    progress_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lSvfResult"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cancel_ = new QPushButton(this);
    close_ = new QPushButton(this);
    close_->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->addWidget(progress_, 1);
    row->addWidget(cancel_);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel_);
    layout->addLayout(row);
    layout->addWidget(status_, 1);
    layout->addLayout(bottom);
    connect(cancel_, &QPushButton::clicked, this, &SvfPlayDialog::cancel);
    connect(close_, &QPushButton::clicked, this, &SvfPlayDialog::accept);
    retranslate();
}

void SvfPlayDialog::retranslate() {
    setWindowTitle(tr("SVF abspielen"));
    fileLabel_->setText(tr("Datei: %1").arg(QDir::toNativeSeparators(file_)));
    cancel_->setText(tr("Abbrechen"));
    cancel_->setToolTip(
        tr("Hält nach der laufenden Anweisung an; der TAP geht nach Run-Test/Idle, danach wird "
           "die Kette neu gelesen."));
    close_->setText(tr("Schließen"));
    if (running()) status_->setText(tr("Spielt ab…"));
}

void SvfPlayDialog::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QDialog::changeEvent(event);
}

// The whole file is checked against the probe before the first statement goes out.
void SvfPlayDialog::start() {
    if (!panel_) {
        end(Outcome::Failed, tr("Der Adapter ist nicht mehr da."));
        return;
    }
    panel_->beginChainWork();
    chainWork_ = true;
    status_->setText(tr("Prüft die Datei…"));
    try {
        playback_ = std::make_unique<SvfPlayback>(std::filesystem::path(file_.toStdU16String()), isXsvfName(file_),
                                                  panel_->chain().Queue());
    } catch (const std::exception &e) {
        end(Outcome::Failed, tr("Nicht abgespielt, nichts gesendet: %1").arg(coreErrorText(e)));
        return;
    }
    status_->setText(tr("Spielt ab…"));
    QTimer::singleShot(0, this, &SvfPlayDialog::playPiece);
}

void SvfPlayDialog::playPiece() {
    if (!playback_ || !running()) return;
    if (cancelRequested_) {
        const QString at = placeText();
        try {
            playback_->stop();
        } catch (const std::exception &e) {
            end(Outcome::Failed, tr("Abgebrochen %1: %2").arg(at, coreErrorText(e)));
            return;
        }
        end(Outcome::Cancelled, tr("Abgebrochen %1; der TAP steht in Run-Test/Idle.").arg(at));
        return;
    }
    elapsed_.start();
    bool more = true;
    try {
        while (more && elapsed_.elapsed() < kPieceMilliseconds) more = playback_->step(kStatementsPerStep);
    } catch (const std::exception &e) {
        end(Outcome::Failed, tr("Angehalten %1: %2").arg(placeText(), coreErrorText(e)));
        return;
    }
    if (const std::uint64_t size = playback_->fileSize())
        progress_->setValue(static_cast<int>(playback_->bytesRead() * kProgressSteps / size));
    if (more) {
        QTimer::singleShot(0, this, &SvfPlayDialog::playPiece);
        return;
    }
    const SvfSummary &summary = playback_->summary();
    if (!summary.passed) {
        end(Outcome::Mismatch,
            tr("Abweichung: %1").arg(QString::fromStdString(svfMismatchText(file_.toStdString(), summary.mismatch))));
        return;
    }
    progress_->setValue(kProgressSteps);
    end(Outcome::Passed, tr("Bestanden: %1 Anweisungen, %2 Scans, %3 davon mit TDO verglichen.")
                             .arg(summary.statements)
                             .arg(summary.scans)
                             .arg(summary.compared));
}

// "nach Zeile 12" (XSVF: "nach Byte 340").
QString SvfPlayDialog::placeText() const {
    if (!playback_) return {};
    if (isXsvfName(file_)) return tr("nach Byte %1").arg(playback_->bytesRead());
    return tr("nach Zeile %1").arg(playback_->line());
}

// Whatever the file did (and even when it sent nothing), the chain is read again from
// Test-Logic-Reset with its start-up sequence: no chip keeps an instruction the panel does not know.
void SvfPlayDialog::end(Outcome outcome, const QString &text) {
    const bool sent = playback_ != nullptr;
    playback_.reset();
    outcome_ = outcome;
    if (chainWork_ && panel_) {
        chainWork_ = false;
        panel_->endChainWork();
    }
    QString shown = text;
    if (sent && panel_ && !panel_->shifter().released()) {
        panel_->Enumerate();
        shown += QStringLiteral("\n") + tr("Die Kette wurde neu gelesen.");
    }
    status_->setText(shown);
    cancel_->setEnabled(false);
    close_->setEnabled(true);
    close_->setDefault(true);
    Q_EMIT playEnded();
}

void SvfPlayDialog::cancel() {
    if (running()) cancelRequested_ = true;
}

QString SvfPlayDialog::resultText() const {
    return running() ? QString() : status_->text();
}

int SvfPlayDialog::progressValue() const {
    return progress_->value();
}

// While the file plays, closing cancels it; the dialog stays until the play has stopped.
void SvfPlayDialog::reject() {
    if (running()) {
        cancel();
        return;
    }
    QDialog::reject();
}

void SvfPlayDialog::closeEvent(QCloseEvent *event) {
    if (running()) {
        cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace vantrel
