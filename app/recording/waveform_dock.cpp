// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform dock: its tool row and status line, following the panel on show, and the file actions.
#include "waveform_dock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>

#include "guarded_action.h"
#include "record/vcd_writer.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "snapshot_dialog.h"
#include "svf/svf_chain_recording.h"
#include "text/errors.h"

namespace vantrel {

namespace {

QToolButton *textButton(QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    return button;
}

// Why a file was not written, in the window's language; anything else in the core's words.
QString writeFailureText(const std::exception &e) {
    const auto *failed = dynamic_cast<const EFileWriteError *>(&e);
    if (!failed) return QString::fromStdString(e.what());
    switch (failed->failure()) {
        case WriteFailure::DiskFull:
            return WaveformDock::tr("der Datenträger ist voll");
        case WriteFailure::NoPermission:
            return WaveformDock::tr("keine Schreibrechte in diesem Ordner");
        case WriteFailure::ReadOnlyFile:
            return WaveformDock::tr("die Datei ist schreibgeschützt");
        case WriteFailure::ReadOnlyFileSystem:
            return WaveformDock::tr("das Dateisystem ist schreibgeschützt");
        case WriteFailure::NotRegularFile:
            return WaveformDock::tr(
                "keine gewöhnliche Datei: ein Gerät, eine Pipe oder ein Ordner wird nie überschrieben");
        case WriteFailure::FolderMissing:
            return WaveformDock::tr("der Ordner fehlt");
        case WriteFailure::BrokenLink:
            return WaveformDock::tr("eine Verknüpfung auf eine Datei, die es nicht gibt");
        case WriteFailure::Other:
            break;
    }
    return QString::fromStdString(failed->reason());
}

}  // namespace

WaveformDock::WaveformDock(std::function<QList<TfScanChain *>()> panels, QWidget *parent)
    : QDockWidget(parent), panels_(std::move(panels)) {
    setObjectName(QStringLiteral("WaveformDock"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout();
    // The buttons never set the window's narrowest width either: below their width they are cut.
    auto *tools = new QWidget(body);
    tools->setMinimumWidth(1);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    btSaveRecording = textButton(tools);
    btClear = textButton(tools);
    btFit = textButton(tools);
    btSaveSnapshot = textButton(tools);
    btCompareSnapshot = textButton(tools);
    btSaveSvf = textButton(tools);
    lStatus = new QLabel(body);
    // A long status never widens the window: it is cut at the dock's edge.
    lStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QWidget *w : {static_cast<QWidget *>(btSaveRecording), static_cast<QWidget *>(btClear),
                       static_cast<QWidget *>(btFit), static_cast<QWidget *>(btSaveSnapshot),
                       static_cast<QWidget *>(btCompareSnapshot), static_cast<QWidget *>(btSaveSvf)})
        toolRow->addWidget(w);
    row->addWidget(tools);
    row->addSpacing(12);
    row->addWidget(lStatus, 1);
    layout->addLayout(row);
    view_ = new WaveformView(body);
    view_->setMinimumHeight(view_->sizeHint().height());  // the time axis and two traces
    layout->addWidget(view_, 1);
    setWidget(body);

    connect(btSaveRecording, &QToolButton::clicked, this, &WaveformDock::askSaveRecording);
    connect(btClear, &QToolButton::clicked, this, [this] {
        if (PanelRecording *r = Current()) r->Clear();
        message_.clear();
        lStatus->setStyleSheet(QString());
        Update();
    });
    connect(btFit, &QToolButton::clicked, view_, &WaveformView::ZoomToFit);
    connect(btSaveSnapshot, &QToolButton::clicked, this, &WaveformDock::askSaveSnapshot);
    connect(btCompareSnapshot, &QToolButton::clicked, this, &WaveformDock::askCompareSnapshot);
    connect(btSaveSvf, &QToolButton::clicked, this, &WaveformDock::askSaveSvf);
    // The view draws at most 25 times a second, however fast the chain shifts.
    timer_.setInterval(40);
    connect(&timer_, &QTimer::timeout, this, &WaveformDock::Update);
    timer_.start();
    retranslate();
}

void WaveformDock::retranslate() {
    setWindowTitle(tr("Aufzeichnung"));
    btSaveRecording->setText(tr("Aufzeichnung speichern…"));
    btClear->setText(tr("Leeren"));
    btFit->setText(tr("Alles zeigen"));
    btSaveSnapshot->setText(tr("Schnappschuss speichern…"));
    btCompareSnapshot->setText(tr("Vergleichen…"));
    btCompareSnapshot->setToolTip(tr("Die Platine mit einem gespeicherten Schnappschuss vergleichen"));
    btSaveSvf->setText(tr("Als SVF speichern…"));
    btSaveSvf->setToolTip(
        tr("Die Befehle der Kette und zwei Durchläufe als SVF-Datei, die die Platine so prüft, "
           "wie sie jetzt gelesen wird"));
}

void WaveformDock::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        shownEnd_ = ~std::uint64_t{0};  // the status line again, in the new language
        if (shown_) Update();           // (a dock that has shown nothing yet waits for its timer)
    }
    QDockWidget::changeEvent(event);
}

PanelRecording *WaveformDock::Current() {
    PanelRecording *shown = nullptr;
    for (TfScanChain *panel : panels_()) {
        PanelRecording *recording = PanelRecording::of(panel);
        if (panel->isVisible() && !shown) shown = recording;
    }
    return shown;
}

// A message of the last action stands before the recording's state until the next action.
void WaveformDock::showStatus(const QString &text, bool error) {
    message_ = text;
    lStatus->setStyleSheet(error ? QStringLiteral("color: #c00000") : QString());
    lStatus->setText(text);
    shownEnd_ = ~std::uint64_t{0};
}

void WaveformDock::Update() {
    PanelRecording *current = Current();
    if (current != shown_) {
        shown_ = current;
        shownEnd_ = ~std::uint64_t{0};
        shownWatch_ = -1;
    }
    const bool enabled = current != nullptr;
    for (QToolButton *b : {btSaveRecording, btClear, btFit, btSaveSnapshot, btCompareSnapshot, btSaveSvf})
        b->setEnabled(enabled);
    if (!current) {
        view_->SetRecording(nullptr, {});
        if (message_.isEmpty()) lStatus->setText(tr("Kein Adapter gewählt"));
        return;
    }
    const TRecording &rec = current->Recording();
    if (rec.End() == shownEnd_ && current->WatchGeneration() == shownWatch_) return;
    shownEnd_ = rec.End();
    const bool watchChanged = current->WatchGeneration() != shownWatch_;
    shownWatch_ = current->WatchGeneration();
    view_->SetRecording(&rec, current->WatchedSignals());
    if (watchChanged) growToTraces();
    QString text;
    if (current->WatchCount() == 0)
        text = tr("Keine Pins beobachtet: Rechtsklick auf einen Pin, „Beobachten“ (Taste B). ");
    text += tr("%1 Aufnahmen").arg(rec.Size());
    if (!rec.Empty()) {
        const std::int64_t span = rec.Time(rec.End() - 1) - rec.Time(rec.Begin());
        text += tr(" über %1").arg(timeText(span, std::max<std::int64_t>(span / 1000, 1000)));
    }
    if (rec.Dropped() > 0)
        text += tr(" — %1 ältere Aufnahmen verworfen (Speicher für %2)").arg(rec.Dropped()).arg(rec.Capacity());
    if (!message_.isEmpty()) text = message_ + QStringLiteral("  |  ") + text;
    lStatus->setText(text);
}

// The dock starts low, leaving the window to the panel; once more pins are watched than the view
// shows, it grows to show them all, by at most half the window's height.
void WaveformDock::growToTraces() {
    auto *main = qobject_cast<QMainWindow *>(parentWidget());
    const int missing = view_->sizeHint().height() - view_->height();
    if (!main || isFloating() || missing <= 0) return;
    const int most = main->height() / 2;
    if (height() < most) main->resizeDocks({this}, {std::min(height() + missing, most)}, Qt::Vertical);
}

bool WaveformDock::SaveRecording(const QString &file) {
    PanelRecording *current = Current();
    if (!current) return false;
    try {
        saveVcd(file.toStdString(), current->Recording(), current->WatchedSignals());
    } catch (const std::exception &e) {
        showStatus(tr("„%1“ kann nicht geschrieben werden (%2). Die Aufzeichnung bleibt erhalten: bitte einen "
                      "anderen Ort wählen.")
                       .arg(file, writeFailureText(e)),
                   true);
        return false;
    }
    showStatus(tr("Aufzeichnung in „%1“ gespeichert (%2 Aufnahmen)").arg(file).arg(current->Recording().Size()), false);
    return true;
}

// Snapshots describe the board as it is now: a stopped chain shifts once first. False when that
// shift failed (the panel has noted and shown why): nothing then describes the board.
bool WaveformDock::freshCapture(PanelRecording *recording) {
    TfScanChain *panel = recording->Panel();
    if (panel->ShiftLoopRunning() || !panel->CanShift()) return true;
    bool captured = false;
    const QMetaObject::Connection pass =
        connect(&panel->shifter(), &ShiftController::passCaptured, this, [&captured] { captured = true; });
    panel->acSingleShiftExecute();
    disconnect(pass);
    return captured;
}

bool WaveformDock::SaveSnapshot(const QString &file) {
    PanelRecording *current = Current();
    if (!current || !freshCapture(current)) return false;
    try {
        saveSnapshot(file.toStdString(), current->TakeSnapshot());
    } catch (const std::exception &e) {
        // A file of that name stays as it was.
        showStatus(tr("Schnappschuss „%1“ kann nicht geschrieben werden (%2).").arg(file, writeFailureText(e)), true);
        return false;
    }
    showStatus(tr("Schnappschuss in „%1“ gespeichert").arg(file), false);
    return true;
}

// The window compares the chips as they are: a chip that holds another instruction or shows another
// package than the snapshot names is listed as such (the user's drive is never changed for a
// comparison), and a chip read on one side only is compared by its IDCODE.
int WaveformDock::CompareSnapshot(const QString &file, bool showDialog) {
    PanelRecording *current = Current();
    if (!current) return -1;
    TSnapshotComparison comparison;
    try {
        TSnapshot saved = loadSnapshot(file.toStdString());
        if (!freshCapture(current)) return -1;
        current->AdoptDontCare(saved, file.toStdString());
        comparison = compareBoard(saved, current->TakeSnapshot(), file.toStdString());
    } catch (const EFileOpenError &) {
        showStatus(tr("Schnappschuss „%1“ kann nicht gelesen werden.").arg(file), true);
        return -1;
    } catch (const ESnapshotError &e) {
        // The reader's message names the file, the place and the reason.
        showStatus(tr("Nicht verglichen: %1").arg(QString::fromStdString(e.what())), true);
        if (showDialog) QMessageBox::warning(this, tr("Schnappschuss"), lStatus->text());
        return -1;
    }
    const auto &differences = comparison.differences;
    current->SetDifferences(differences);
    QString status = differences.empty() ? tr("Die Platine stimmt mit dem Schnappschuss überein")
                                         : tr("%1 Abweichung(en) vom Schnappschuss").arg(differences.size());
    if (!comparison.idcodeOnly.empty())
        status += tr(" (%1 Baustein(e) nur nach IDCODE verglichen)").arg(comparison.idcodeOnly.size());
    showStatus(status, !differences.empty());
    if (showDialog) {
        auto *dialog = new TfSnapshotDifferences(comparison, file, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    return static_cast<int>(differences.size());
}

// The file starts from Test-Logic-Reset, so the chain is set up again while it is written: the
// chips leave their instructions for a moment, as they do when the file is played.
bool WaveformDock::SaveSvf(const QString &file) {
    PanelRecording *current = Current();
    if (!current) return false;
    TfScanChain *panel = current->Panel();
    if (panel->ShiftLoopRunning() || panel->chainWorkRunning()) {
        showStatus(tr("Zum Speichern als SVF bitte zuerst das Dauerschieben anhalten."), true);
        return false;
    }
    std::int64_t scans = 0, compared = 0;
    try {
        SvfChainRecording recording(panel->chain(), file.toStdString(),
                                    QCoreApplication::applicationName().toStdString());
        // Two passes: the first drives what is set, the second reads the board under that drive.
        for (int pass = 0; pass < 2 && panel->CanShift(); ++pass) panel->acSingleShiftExecute();
        recording.commit();
        scans = recording.content().scans();
        compared = recording.content().compared();
    } catch (const std::exception &e) {
        showStatus(tr("„%1“ kann nicht als SVF geschrieben werden (%2).").arg(file, writeFailureText(e)), true);
        return false;
    }
    showStatus(tr("SVF in „%1“ gespeichert: %2 Scans, %3 mit geprüftem TDO").arg(file).arg(scans).arg(compared), false);
    return true;
}

void WaveformDock::askSaveRecording() {
    const QString file = QFileDialog::getSaveFileName(this, tr("Aufzeichnung speichern"), QString(),
                                                      QStringLiteral("Value Change Dump (*.vcd)"));
    if (!file.isEmpty()) guarded([&] { SaveRecording(file); });
}

void WaveformDock::askSaveSnapshot() {
    const QString file =
        QFileDialog::getSaveFileName(this, tr("Schnappschuss speichern"), QString(), tr("Schnappschuss (*.json)"));
    if (!file.isEmpty()) guarded([&] { SaveSnapshot(file); });
}

void WaveformDock::askCompareSnapshot() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Mit Schnappschuss vergleichen"), QString(),
                                                      tr("Schnappschuss (*.json);;Alle Dateien (*)"));
    if (!file.isEmpty()) guarded([&] { CompareSnapshot(file); });
}

void WaveformDock::askSaveSvf() {
    const QString file = QFileDialog::getSaveFileName(this, tr("Als SVF speichern"), QString(),
                                                      QStringLiteral("Serial Vector Format (*.svf)"));
    if (!file.isEmpty()) guarded([&] { SaveSvf(file); });
}

void WaveformDock::guarded(const std::function<void()> &work) {
    runGuarded(work, [this](const CoreError &error) { showStatus(coreErrorText(error), true); });
}

}  // namespace vantrel
