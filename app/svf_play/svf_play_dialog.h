// SPDX-License-Identifier: GPL-3.0-or-later
// An SVF or XSVF file played on a panel's probe: checked whole first (a bad file sends nothing), then
// played a few statements at a time on the window's thread, with its progress and a cancel that
// stops between two statements; the result (pass, the mismatch with its line, or why it stopped).
// Afterwards the chain is read again: the file may have left any instruction in any chip.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel {

class SvfPlayback;
class TfScanChain;

class SvfPlayDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Running, Passed, Mismatch, Failed, Cancelled };

    // Starts playing the file (once the panel's continuous shift has ended); XSVF when its name ends
    // in .xsvf. The window answers meanwhile.
    SvfPlayDialog(TfScanChain &panel, const QString &file, QWidget *parent = nullptr);
    ~SvfPlayDialog() override;

    // The play stops before its next statement.
    void cancel();
    bool running() const { return outcome_ == Outcome::Running; }
    Outcome outcome() const { return outcome_; }
    // The result as shown (empty while it runs).
    QString resultText() const;
    int progressValue() const;

Q_SIGNALS:
    // The play ended (passed, mismatched, failed or cancelled) and the chain was read again.
    void playEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

public Q_SLOTS:
    void reject() override;

private:
    void buildControls();
    void retranslate();
    void start();
    void playPiece();
    void end(Outcome outcome, const QString &text);
    QString placeText() const;

    QPointer<TfScanChain> panel_;
    QString file_;
    std::unique_ptr<SvfPlayback> playback_;
    Outcome outcome_ = Outcome::Running;
    bool cancelRequested_ = false;
    bool chainWork_ = false;
    QElapsedTimer elapsed_;
    QLabel *fileLabel_ = nullptr;
    QLabel *status_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *close_ = nullptr;
};

}  // namespace vantrel
