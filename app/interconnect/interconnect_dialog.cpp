// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test's dialog: files, run, results and the pictures of the selected fault.
#include "interconnect_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "board/board_file.h"
#include "board/interconnect_report.h"
#include "fault_picture.h"
#include "guarded_action.h"
#include "interconnect_texts.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "netlist/netlist.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "text/checksum.h"
#include "text/safe_file_write.h"
#include "text/text_file.h"

namespace vantrel {
namespace {

// The nets of a fault each in a colour of its own, apart from the picture's orange and from each other.
const QColor kNetColours[] = {QColor(215, 0, 0), QColor(0, 80, 220), QColor(0, 140, 0), QColor(150, 0, 190)};
QColor netColour(size_t index) {
    return kNetColours[index % std::size(kNetColours)];
}

constexpr int kFaultRole = Qt::UserRole;
constexpr const char *kRefProperty = "partRef";
// A picture stays large enough for a 100-pin package's labels.
constexpr int kPictureMinSize = 260;

std::filesystem::path pathOf(const QString &file) {
    return std::filesystem::path(file.toStdString());
}

}  // namespace

InterconnectDialog::InterconnectDialog(TfScanChain &panel, const QString &boardFile, const QString &netlistFile,
                                       QWidget *parent)
    : QDialog(parent), panel_(&panel) {
    buildControls();
    boardEdit_->setText(boardFile);
    netlistEdit_->setText(netlistFile);
    retranslate();
    enableControls();
}

InterconnectDialog::~InterconnectDialog() = default;

void InterconnectDialog::buildControls() {
    resize(1000, 780);
    boardLabel_ = new QLabel(this);
    boardEdit_ = new QLineEdit(this);
    chooseBoard_ = new QPushButton(this);
    netlistLabel_ = new QLabel(this);
    netlistEdit_ = new QLineEdit(this);
    chooseNetlist_ = new QPushButton(this);
    start_ = new QPushButton(this);
    start_->setDefault(true);
    cancel_ = new QPushButton(this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1);
    progress_->setValue(0);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);

    faults_ = new QTreeWidget(this);
    faults_->setObjectName(QStringLiteral("twFaults"));
    faults_->setColumnCount(4);
    faults_->setRootIsDecorated(false);
    faults_->setUniformRowHeights(true);
    faults_->setSelectionMode(QAbstractItemView::SingleSelection);
    faults_->header()->setStretchLastSection(true);

    auto *pictureSide = new QWidget(this);
    auto *pictureLayout = new QVBoxLayout(pictureSide);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    legend_ = new QLabel(pictureSide);
    legend_->setTextFormat(Qt::RichText);
    legend_->setWordWrap(true);
    auto *scroll = new QScrollArea(pictureSide);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pictureRow_ = new QWidget(scroll);
    auto *row = new QHBoxLayout(pictureRow_);
    row->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(pictureRow_);
    pictureLayout->addWidget(legend_);
    pictureLayout->addWidget(scroll, 1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(faults_);
    split->addWidget(pictureSide);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setChildrenCollapsible(false);
    split->setSizes({130, 560});  // a few rows; the pictures get the rest

    save_ = new QPushButton(this);
    close_ = new QPushButton(this);

    auto *files = new QGridLayout;
    files->addWidget(boardLabel_, 0, 0);
    files->addWidget(boardEdit_, 0, 1);
    files->addWidget(chooseBoard_, 0, 2);
    files->addWidget(netlistLabel_, 1, 0);
    files->addWidget(netlistEdit_, 1, 1);
    files->addWidget(chooseNetlist_, 1, 2);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(start_);
    runRow->addWidget(cancel_);
    runRow->addWidget(progress_, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint_, 1);
    bottom->addWidget(save_);
    bottom->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addLayout(runRow);
    layout->addWidget(summary_);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(chooseBoard_, &QPushButton::clicked, this, &InterconnectDialog::chooseBoardFile);
    connect(chooseNetlist_, &QPushButton::clicked, this, &InterconnectDialog::chooseNetlistFile);
    for (QLineEdit *edit : {boardEdit_, netlistEdit_}) {
        connect(edit, &QLineEdit::editingFinished, this, [this] { Q_EMIT filesChosen(boardFile(), netlistFile()); });
        connect(edit, &QLineEdit::textChanged, this, &InterconnectDialog::enableControls);
    }
    connect(start_, &QPushButton::clicked, this, &InterconnectDialog::startTest);
    connect(cancel_, &QPushButton::clicked, this, &InterconnectDialog::cancelTest);
    connect(save_, &QPushButton::clicked, this, &InterconnectDialog::askSaveReport);
    connect(close_, &QPushButton::clicked, this, &InterconnectDialog::reject);
    connect(faults_, &QTreeWidget::itemSelectionChanged, this, &InterconnectDialog::showFault);
}

void InterconnectDialog::retranslate() {
    setWindowTitle(tr("Verbindungstest"));
    boardLabel_->setText(tr("Platinendatei"));
    boardEdit_->setToolTip(
        tr("Die Bausteine der Platine mit Bezeichner, Kettenposition, BSDL-Datei und Gehäuse, "
           "Versorgungsnetze, Netze ohne Treiber und gehaltene Pins (JSON)"));
    chooseBoard_->setText(tr("Wählen…"));
    netlistLabel_->setText(tr("Netzliste"));
    netlistEdit_->setPlaceholderText(tr("aus der Platinendatei"));
    netlistEdit_->setToolTip(
        tr("KiCad-Netzliste, IPC-D-356 oder CSV (refdes,pin,net); leer: die Netzliste, die "
           "die Platinendatei nennt"));
    chooseNetlist_->setText(tr("Wählen…"));
    start_->setText(tr("Test starten"));
    start_->setToolTip(
        tr("Hält das Dauerschieben an, setzt alle Bausteine in EXTEST und treibt jedes prüfbare Netz "
           "von genau einem Pin aus; am Ende sind alle Ausgänge aus."));
    cancel_->setText(tr("Abbrechen"));
    cancel_->setToolTip(tr("Bricht den Test vor dem nächsten Schritt ab; alle Ausgänge werden abgeschaltet."));
    save_->setText(tr("Bericht speichern…"));
    close_->setText(tr("Schließen"));
    faults_->setHeaderLabels({tr("Art"), tr("Netze"), tr("Pins"), tr("Befund")});
    hint_->setText(tr("Nach dem Test bleiben alle Bausteine in EXTEST, alle Ausgänge aus."));
    if (hasReport()) {
        summary_->setText(summaryText(report_, bound_));
        for (int i = 0; i < faults_->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = faults_->topLevelItem(i);
            item->setText(0, faultKindText(report_.faults[static_cast<size_t>(item->data(0, kFaultRole).toInt())]));
        }
        showFault();
    } else if (cancelled_) {
        summary_->setText(tr("Abgebrochen: alle Ausgänge aus."));
    }
}

void InterconnectDialog::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QDialog::changeEvent(event);
}

void InterconnectDialog::setBoardFile(const QString &file) {
    boardEdit_->setText(file);
}
void InterconnectDialog::setNetlistFile(const QString &file) {
    netlistEdit_->setText(file);
}
QString InterconnectDialog::boardFile() const {
    return boardEdit_->text().trimmed();
}
QString InterconnectDialog::netlistFile() const {
    return netlistEdit_->text().trimmed();
}

void InterconnectDialog::chooseBoardFile() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Platinendatei wählen"), boardFile(),
                                                      tr("Platinendatei (*.json);;Alle Dateien (*)"));
    if (file.isEmpty()) return;
    setBoardFile(file);
    Q_EMIT filesChosen(boardFile(), netlistFile());
}

void InterconnectDialog::chooseNetlistFile() {
    const QString start = netlistFile().isEmpty() ? QFileInfo(boardFile()).absolutePath() : netlistFile();
    const QString file = QFileDialog::getOpenFileName(this, tr("Netzliste wählen"), start,
                                                      tr("Netzliste (*.net *.ipc *.356 *.csv);;Alle Dateien (*)"));
    if (file.isEmpty()) return;
    setNetlistFile(file);
    Q_EMIT filesChosen(boardFile(), netlistFile());
}

void InterconnectDialog::enableControls() {
    const bool idle = !running_;
    boardEdit_->setEnabled(idle);
    netlistEdit_->setEnabled(idle);
    chooseBoard_->setEnabled(idle);
    chooseNetlist_->setEnabled(idle);
    start_->setEnabled(idle && panel_ && !boardFile().isEmpty());
    cancel_->setEnabled(running_);
    save_->setEnabled(idle && hasReport());
    close_->setEnabled(idle);
}

// A continuous shift runs further down the stack (its loop lets this handler run): it is ended, and
// the test starts once its loop has returned.
void InterconnectDialog::startTest() {
    if (running_ || !panel_) return;
    if (panel_->ShiftLoopRunning()) {
        connect(
            &panel_->shifter(), &ShiftController::loopEnded, this,
            [this] { QTimer::singleShot(0, this, &InterconnectDialog::startTest); }, Qt::SingleShotConnection);
        panel_->StopShifting();
        return;
    }
    runTest();
}

void InterconnectDialog::cancelTest() {
    if (running_) cancelRequested_ = true;
}

void InterconnectDialog::clearResults() {
    faults_->clear();
    for (auto &[ref, picture] : pictures_) delete picture->parentWidget();
    pictures_.clear();
    legend_->clear();
    report_ = {};
    bound_ = {};
    board_ = {};
    reportJson_.clear();
    cancelled_ = false;
    summary_->clear();
}

// All chain work stays on this thread: the passes let the event loop run in between (progress,
// Abbrechen), while the panel takes no input and the dialog holds the window.
void InterconnectDialog::runTest() {
    clearResults();
    TfScanChain &panel = *panel_;
    running_ = true;
    cancelRequested_ = false;
    progress_->setRange(0, 0);  // busy until the first pass is counted
    enableControls();
    summary_->setText(tr("Test läuft…"));
    const ErrorNote note = [this](const CoreError &error) {
        summary_->setText(tr("Test nicht beendet: %1").arg(coreErrorText(error)));
    };
    panel.beginChainWork();
    bool sent = false;  // the chain was touched
    bool finished = false;
    BoundBoard bound;
    InterconnectReport report;
    std::filesystem::path netlistPath;
    std::uint32_t netlistCrc = 0;  // of the very bytes the test was bound to
    const bool done = runGuarded(
        [&] {
            board_ = readBoardFile(pathOf(boardFile()));
            netlistPath = !netlistFile().isEmpty() ? pathOf(netlistFile())
                          : board_.netlist.empty() ? std::filesystem::path()
                                                   : board_.resolved(board_.netlist);
            if (netlistPath.empty()) return;
            const std::string netlistText = readTextFile(netlistPath, maxNetlistFileBytes);
            netlistCrc = crc32Of(netlistText);
            const Netlist netlist = parseNetlist(netlistText, netlistPath.string());
            bound = bindBoard(board_, netlist, netlistPath.string(), panel.chain());
            InterconnectObserver observer;
            observer.progress = [this](int passes, int total) {
                progress_->setRange(0, total);
                progress_->setValue(passes);
                Q_EMIT passDone(passes, total);
                QCoreApplication::processEvents();
            };
            observer.cancelled = [this] {
                QCoreApplication::processEvents();
                return cancelRequested_;
            };
            sent = true;
            try {
                report = runInterconnect(panel.chain(), bound, observer);
                finished = true;
            } catch (const InterconnectCancelled &) {
                cancelled_ = true;
            }
        },
        note);
    if (done && netlistPath.empty())
        reportError(CoreError{{},
                              tr("Die Platinendatei %1 nennt keine Netzliste: wählen Sie eine unter „Netzliste“.")
                                  .arg(QDir::toNativeSeparators(boardFile())),
                              {}},
                    note);
    if (finished) {
        report_ = report;
        bound_ = bound;
        const ReportSource source{pathOf(boardFile()), netlistPath, netlistCrc,
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()};
        reportJson_ = interconnectReportJson(report_, bound_, source);
        showResults(bound);
    }
    if (cancelled_) summary_->setText(tr("Abgebrochen: alle Ausgänge aus."));
    if (!finished) progress_->setRange(0, 1);
    if (sent && !panel.shifter().released()) {
        const QString panelNote =
            cancelled_ ? tr("Verbindungstest abgebrochen; alle Bausteine in EXTEST, alle Ausgänge aus.")
            : finished ? tr("Verbindungstest: %n Fehler; alle Bausteine in EXTEST, alle Ausgänge aus.", nullptr,
                            static_cast<int>(report_.faults.size()))
                       : QString();
        panel.showChainLeftInExtest(finished || cancelled_, panelNote);
    }
    running_ = false;
    panel.endChainWork();
    enableControls();
}

// The rows, the summary and a picture of every part (hidden until a fault concerns it), drawn
// while the chips' pin maps are at hand.
void InterconnectDialog::showResults(const BoundBoard &bound) {
    summary_->setText(summaryText(report_, bound_));
    QStringList notes;
    for (const std::string &line : bound_.notes) notes << QString::fromStdString(line);
    summary_->setToolTip(notes.join(QLatin1Char('\n')));
    for (const BoundPart &part : bound.parts) {
        auto *box = new QWidget(pictureRow_);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(QStringLiteral("<b>%1</b>: %2 (%3)")
                                       .arg(QString::fromStdString(part.part->ref).toHtmlEscaped(),
                                            QString::fromStdString(part.device->FName).toHtmlEscaped(),
                                            QString::fromStdString(part.device->FPins->FPinout).toHtmlEscaped()),
                                   box);
        auto *picture = new FaultPicture(*part.device, part.device->FPins->FPinout, box);
        picture->setProperty(kRefProperty, QString::fromStdString(part.part->ref));
        picture->setMinimumSize(kPictureMinSize, kPictureMinSize);
        picture->helpButton()->hide();  // its legend is that of the levels, which this picture does not show
        boxLayout->addWidget(caption);
        boxLayout->addWidget(picture, 1);
        pictureRow_->layout()->addWidget(box);
        box->hide();
        pictures_[part.part->ref] = picture;
    }
    for (size_t i = 0; i < report_.faults.size(); ++i) {
        const InterconnectFault &fault = report_.faults[i];
        QStringList nets;
        for (const std::string &net : fault.nets) nets << QString::fromStdString(net);
        auto *item = new QTreeWidgetItem(faults_, {faultKindText(fault), nets.join(QStringLiteral(", ")),
                                                   faultPinsText(fault, bound_), QString::fromStdString(fault.text)});
        item->setData(0, kFaultRole, static_cast<int>(i));
        QStringList alternatives;
        for (const std::string &line : fault.alternatives) alternatives << QString::fromStdString(line);
        const QString tip = alternatives.isEmpty() ? QString::fromStdString(fault.text)
                                                   : QString::fromStdString(fault.text) + QLatin1Char('\n') +
                                                         tr("Dieselben Lesungen passen auch zu:") + QLatin1Char('\n') +
                                                         alternatives.join(QLatin1Char('\n'));
        for (int c = 0; c < faults_->columnCount(); ++c) item->setToolTip(c, tip);
    }
    faults_->resizeColumnToContents(0);
    faults_->resizeColumnToContents(1);
    faults_->resizeColumnToContents(2);
    if (faults_->topLevelItemCount() > 0) faults_->setCurrentItem(faults_->topLevelItem(0));
}

// Each net of the fault in its colour on every part it reaches; the pins the fault names read wrong.
void InterconnectDialog::showFault() {
    std::map<std::string, std::vector<PinMark>> marks;  // by part
    QStringList legend;
    QString line;  // the fault's whole text, which its row may cut short
    const QList<QTreeWidgetItem *> selected = faults_->selectedItems();
    if (!selected.isEmpty()) {
        const InterconnectFault &fault =
            report_.faults[static_cast<size_t>(selected.first()->data(0, kFaultRole).toInt())];
        line = QStringLiteral("<b>%1</b><br>").arg(QString::fromStdString(fault.text).toHtmlEscaped());
        auto readWrong = [&](const BoardPin &pin) {
            return std::find(fault.pins.begin(), fault.pins.end(), pin.ref + "." + pin.pin) != fault.pins.end();
        };
        for (size_t n = 0; n < fault.nets.size(); ++n) {
            const auto net = std::find_if(bound_.nets.begin(), bound_.nets.end(),
                                          [&](const BoardNet &candidate) { return candidate.name == fault.nets[n]; });
            if (net == bound_.nets.end()) continue;
            for (const int p : net->pins) {
                const BoardPin &pin = bound_.pins[static_cast<size_t>(p)];
                marks[pin.ref].push_back({pin.pin, netColour(n), readWrong(pin)});
            }
            legend << QStringLiteral("<span style=\"color:%1\">\u25CF</span> %2")
                          .arg(netColour(n).name(), QString::fromStdString(fault.nets[n]).toHtmlEscaped());
        }
        if (!fault.pins.empty()) legend << tr("doppelter Ring: liest falsch");
    }
    legend_->setText(line + legend.join(QStringLiteral(" &nbsp; ")));
    for (auto &[ref, picture] : pictures_) {
        const auto found = marks.find(ref);
        picture->setMarks(found == marks.end() ? std::vector<PinMark>{} : found->second);
        picture->parentWidget()->setVisible(found != marks.end());
    }
}

std::vector<FaultPicture *> InterconnectDialog::shownPictures() const {
    std::vector<FaultPicture *> shown;
    for (int i = 0; i < pictureRow_->layout()->count(); ++i) {
        QWidget *box = pictureRow_->layout()->itemAt(i)->widget();
        if (!box || box->isHidden()) continue;
        if (auto *picture = box->findChild<FaultPicture *>()) shown.push_back(picture);
    }
    return shown;
}

QString InterconnectDialog::pictureRef(const FaultPicture *picture) {
    return picture ? picture->property(kRefProperty).toString() : QString();
}

QString InterconnectDialog::summary() const {
    return summary_->text();
}

void InterconnectDialog::askSaveReport() {
    QString start = QFileInfo(boardFile()).absolutePath();
    if (!start.isEmpty())
        start += QStringLiteral("/") + QFileInfo(boardFile()).completeBaseName() + QStringLiteral("-report.json");
    const QString file =
        QFileDialog::getSaveFileName(this, tr("Bericht speichern"), start, tr("JSON-Bericht (*.json)"));
    if (!file.isEmpty()) saveReport(file);
}

// Through the safe writer: a failed write leaves a report saved before as it was.
bool InterconnectDialog::saveReport(const QString &file) {
    return runGuarded([&] { writeFileSafely(pathOf(file), reportJson_); });
}

// While the test runs, closing cancels it; the dialog stays until the outputs are released.
void InterconnectDialog::reject() {
    if (running_) {
        cancelTest();
        return;
    }
    QDialog::reject();
}

void InterconnectDialog::closeEvent(QCloseEvent *event) {
    if (running_) {
        cancelTest();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace vantrel
