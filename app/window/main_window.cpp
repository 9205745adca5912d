// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls, start-up (settings, first adapter scan, geometry, language menu,
// info dialog) and closing (geometry into the settings file).
#include "main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTextStream>
#include <QVBoxLayout>
#include <exception>

#include "bsdl_folders_dialog.h"
#include "device_watcher.h"
#include "error_box.h"
#include "guarded_action.h"
#include "image_lists.h"
#include "info_link.h"
#include "interconnect_dialog.h"
#include "probe/stored_settings.h"
#include "scan_chain_panel.h"
#include "svf_play_dialog.h"
#include "text/program_dir.h"
#include "text/text_utils.h"
#include "text/utils.h"
#include "translation.h"
#include "waveform_dock.h"

namespace vantrel {
namespace {

constexpr int kDesignLeft = 427;
constexpr int kDesignTop = 177;
// The first window shows a 64-pin package with legible labels beside the pin tree (within the
// screen, which bounds it).
constexpr int kDesignWidth = 960;
constexpr int kDesignHeight = 680;
constexpr int kDesignDivider = 256;
const QString kSettingsFileName = QString::fromLatin1(settingsFileName);
const QString kDefaultLanguage = QStringLiteral("Deutsch");
const QString kTop = QStringLiteral("TOP");
const QString kLeft = QStringLiteral("LEFT");
const QString kWidth = QStringLiteral("WIDTH");
const QString kHeight = QStringLiteral("HEIGHT");
const QString kDivider = QStringLiteral("HDIVIDER");
const QString kLanguage = QStringLiteral("LANGUAGE");
// The interconnect test's files as chosen last (an empty netlist: the board file's).
const QString kInterconnectBoard = QStringLiteral("INTERCONNECTBOARD");
const QString kInterconnectNetlist = QStringLiteral("INTERCONNECTNETLIST");
// The folder SVF files were chosen from last.
const QString kSvfFolder = QStringLiteral("SVFFOLDER");
// The library's folders, one per line: a line break is the one separator no sane folder name holds
// (':' and ';' do). The older setting joined them with the platform's list separator. The names are
// shared with the command-line tool, which reads them too (core/probe/stored_settings.h).
const QString kBSDLFolderLines = QString::fromLatin1(bsdlFolderLinesSetting);
const QString kBSDLFolders = QString::fromLatin1(bsdlFoldersSetting);

// The right half: every child (the panels) fills it; the hint label keeps its design place.
class ChainHost : public QWidget {
public:
    explicit ChainHost(QWidget *parent) : QWidget(parent) {}
    QLabel *Hint = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override {
        for (QObject *o : children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w) continue;
            if (w == Hint)
                w->setGeometry(3, 216, qMax(0, width() - 6), 46);
            else
                w->setGeometry(rect());
        }
    }
};

// The smallest window that still shows the tree and the panel's controls.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;

// The stored text as an integer, or the fallback when it is no integer.
int storedInt(const XmlPropertyStore &store, const QString &name, int fallback) {
    const QString text = store.Value(name);
    if (text.isNull()) return fallback;
    try {
        return StrToInt(text.toStdString());
    } catch (const std::exception &) {
        return fallback;
    }
}

}  // namespace

TfMain::TfMain(const MainPaths &paths, QWidget *parent)
    : QMainWindow(parent),
      Properties({QStringLiteral("CONFIG"), QStringLiteral("TApplication"), QStringLiteral("fMain")}),
      images_(mainImages(), {}) {
    buildControls();
    FormCreate(paths);
}

TfMain::~TfMain() {
    // Panels go before the window's other parts: their nodes live in tvMain. The tree's own
    // destruction must not call back into this half-destroyed window.
    tvMain->disconnect(this);
    for (TfScanChain *panel : Panels()) panel->Release();
}

void TfMain::buildControls() {
    setWindowTitle(QStringLiteral("Vantrel Boundary Scan Tool"));
    setGeometry(kDesignLeft, kDesignTop, kDesignWidth, kDesignHeight);

    acRefresh = new QAction(QIcon(mainImages()[0]), QString(), this);
    acRefresh->setEnabled(false);
    connect(acRefresh, &QAction::triggered, this, &TfMain::acRefreshExecute);
    acInfo = new QAction(this);
    connect(acInfo, &QAction::triggered, this, &TfMain::acInfoExecute);

    miLanguage = menuBar()->addMenu(QString());
    connect(miLanguage, &QMenu::triggered, this, &TfMain::NewMItemClick);
    miBSDLFolders = menuBar()->addAction(QString());
    connect(miBSDLFolders, &QAction::triggered, this, &TfMain::miBSDLFoldersClick);
    miInterconnect = menuBar()->addAction(QString());
    miInterconnect->setEnabled(false);
    connect(miInterconnect, &QAction::triggered, this, &TfMain::miInterconnectClick);
    miSvf = menuBar()->addMenu(QString());
    miPlaySvf = miSvf->addAction(QString());
    connect(miPlaySvf, &QAction::triggered, this, &TfMain::miPlaySvfClick);
    miSvf->addSeparator();
    miStartup = miSvf->addAction(QString());
    connect(miStartup, &QAction::triggered, this, &TfMain::miStartupClick);
    miStartupClear = miSvf->addAction(QString());
    connect(miStartupClear, &QAction::triggered, this, &TfMain::miStartupClearClick);
    for (QAction *action : {miPlaySvf, miStartup, miStartupClear}) action->setEnabled(false);
    // "Info" stands at the right end of the menu bar.
    auto *rightMenu = new QMenuBar(menuBar());
    miInfo = rightMenu->addAction(QString());
    connect(miInfo, &QAction::triggered, acInfo, &QAction::trigger);
    menuBar()->setCornerWidget(rightMenu, Qt::TopRightCorner);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);
    addDockWidget(Qt::BottomDockWidgetArea, new WaveformDock([this] { return Panels(); }, this));

    pSelect = new QWidget(Splitter1);
    auto *selectLayout = new QVBoxLayout(pSelect);
    selectLayout->setContentsMargins(8, 4, 8, 7);
    selectLayout->setSpacing(6);
    BitBtn1 = new QToolButton(pSelect);
    BitBtn1->setDefaultAction(acRefresh);
    BitBtn1->setFixedSize(32, 30);
    selectLayout->addWidget(BitBtn1, 0, Qt::AlignLeft);
    tvMain = new QTreeWidget(pSelect);
    tvMain->setHeaderHidden(true);
    tvMain->setIconSize(images_.IconSize());
    tvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long adapter and chip names are not cut off: the column is as wide as its widest text and the
    // tree scrolls sideways.
    tvMain->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvMain->header()->setStretchLastSection(false);
    connect(tvMain, &QTreeWidget::itemSelectionChanged, this, &TfMain::tvMainSelectionChanged);
    selectLayout->addWidget(tvMain, 1);

    auto *host = new ChainHost(Splitter1);
    pActiveChain = host;
    Label1 = new QLabel(pActiveChain);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    host->Hint = Label1;

    Splitter1->addWidget(pSelect);
    Splitter1->addWidget(pActiveChain);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kDesignDivider, kDesignWidth - kDesignDivider - Splitter1->handleWidth()});
    retranslate();
}

void TfMain::retranslate() {
    miLanguage->setTitle(tr("Sprache"));
    acInfo->setText(tr("Info"));
    miInfo->setText(tr("Info"));
    miBSDLFolders->setText(tr("BSDL-Ordner…"));
    miBSDLFolders->setToolTip(tr("Die Ordner der BSDL-Bibliothek ansehen, hinzufügen und entfernen"));
    miInterconnect->setText(tr("Verbindungstest…"));
    miInterconnect->setToolTip(
        tr("Die Verbindungen der Platine am gewählten Adapter prüfen: Kurzschlüsse, Unterbrechungen, hängende Netze"));
    miSvf->setTitle(tr("SVF"));
    miPlaySvf->setText(tr("SVF abspielen…"));
    miPlaySvf->setToolTip(tr("Eine SVF- oder XSVF-Datei über die Sonde des gewählten Adapters abspielen"));
    miStartup->setText(tr("Start-Sequenz…"));
    miStartup->setToolTip(
        tr("Eine SVF-Datei, die nach jedem Einlesen der Kette dieser Sonde abgespielt wird, bevor etwas getrieben "
           "wird (für Bausteine, die erst danach Boundary-Scan erlauben)"));
    miStartupClear->setText(tr("Start-Sequenz entfernen"));
    miInfo->setToolTip(tr("Programm, Lizenz, Änderungen und Systemleistung"));
    acRefresh->setToolTip(tr("Die Kette des gewählten Adapters neu einlesen"));
    BitBtn1->setToolTip(acRefresh->toolTip());
    QString hint =
        tr("Wählen Sie ein Interface aus der Liste oder schließen Sie ein Vantrel mit der JTAG Firmware an.");
    if (!simulatorNote_.isEmpty())
        hint +=
            QStringLiteral("\n\n") + tr("Der simulierte Adapter hat sein Szenario abgelehnt: %1").arg(simulatorNote_);
    Label1->setText(hint);
    for (int i = 0; i < tvMain->topLevelItemCount(); ++i) nameAdapterNode(tvMain->topLevelItem(i));
    if (Info) retranslateInfoDialog(Info);
    if (!settingsNote_.isEmpty()) reportSettingsProblems();
    noteError(lastError_);
}

void TfMain::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QMainWindow::changeEvent(event);
}

void TfMain::FormCreate(const MainPaths &paths) {
    dataDir_ = paths.DataDir;
    watcher_ = std::make_unique<DeviceChangeWatcher>();
    connect(watcher_.get(), &DeviceChangeWatcher::DeviceChange, this, &TfMain::WndCallback);
    Language = kDefaultLanguage;
    const QString configDir =
        paths.ConfigDir.isEmpty() ? QString::fromStdString(GetConfigDir("vantrel")) : paths.ConfigDir;
    QDir().mkpath(configDir);
    Properties.SetValue(kLanguage, kDefaultLanguage);
    Properties.SetFileName(QDir(configDir).filePath(kSettingsFileName));
    Properties.Load();
    reportSettingsProblems();
    // The window is still being built: an error of the first scan is shown once the event loop runs.
    if (const std::exception_ptr failure = scanAdapters())
        QMetaObject::invokeMethod(
            this, [this, failure] { guarded([&failure] { std::rethrow_exception(failure); }); }, Qt::QueuedConnection);
    applyGeometry();
    const QString languagesFile = paths.LanguagesFile.isEmpty()
                                      ? QString::fromStdString((ProgramDir() / "languages" / "languages.txt").string())
                                      : paths.LanguagesFile;
    buildLanguageMenu(languagesFile);
    translation_ = std::make_unique<LanguageSwitch>(paths.TranslationsDir.isEmpty()
                                                        ? QString::fromStdString((ProgramDir() / "languages").string())
                                                        : paths.TranslationsDir);
    SetLanguage(Language);
    Info = createInfoDialog(this);
}

// A damaged settings file is told once, when it has been set aside; a file that is left alone
// gets a note in the status bar.
void TfMain::reportSettingsProblems() {
    const QString file = QDir::toNativeSeparators(Properties.FileName());
    if (!Properties.BackupFile().isEmpty() && settingsNote_.isEmpty()) {
        const QString message =
            tr("Die Einstellungsdatei %1 ließ sich nicht lesen (%2). Sie wurde als %3 aufbewahrt; es gelten die "
               "Standardwerte.")
                .arg(file, Properties.LoadError(), QDir::toNativeSeparators(Properties.BackupFile()));
        QMetaObject::invokeMethod(
            this, [message] { ShowError(message); }, Qt::QueuedConnection);
    }
    if (Properties.ReadOnly())
        settingsNote_ =
            Properties.LoadError().isEmpty()
                ? tr("Die Einstellungsdatei %1 ist schreibgeschützt: Änderungen werden nicht gespeichert.").arg(file)
                : tr("Die Einstellungsdatei %1 bleibt unverändert (%2): Änderungen werden nicht gespeichert.")
                      .arg(file, Properties.LoadError());
    else if (!Properties.BackupFile().isEmpty())
        settingsNote_ = tr("Die beschädigte Einstellungsdatei wurde als %1 aufbewahrt.")
                            .arg(QDir::toNativeSeparators(Properties.BackupFile()));
    if (!settingsNote_.isEmpty()) statusBar()->showMessage(settingsNote_);
}

// The stored geometry, kept within the screens: no larger than the screen that shows the window's
// title bar, and moved onto it whole (a position from another screen layout, or a hand-edited one,
// would leave most of the window out of sight).
void TfMain::applyGeometry() {
    // Bounded first, so no sum of them can overflow; the screen bounds them more tightly below.
    constexpr int kFar = 1 << 20;
    const int top = qBound(-kFar, storedInt(Properties, kTop, y()), kFar);
    const int left = qBound(-kFar, storedInt(Properties, kLeft, x()), kFar);
    const int height = qBound(-kFar, storedInt(Properties, kHeight, this->height()), kFar);
    const int width = qBound(-kFar, storedInt(Properties, kWidth, this->width()), kFar);
    QRect wanted(left, top, qMax(kMinWidth, width), qMax(kMinHeight, height));
    if (width <= 0 || height <= 0) wanted.setSize(QSize(kDesignWidth, kDesignHeight));
    keepOnScreen(wanted);
    // The splitter shares its width by proportions: lay the window out first, so the divider
    // lands at its pixel position.
    layout()->activate();
    const int total = Splitter1->width() - Splitter1->handleWidth();
    const int divider = qBound(0, storedInt(Properties, kDivider, kDesignDivider), qMax(0, total - 50));
    Splitter1->setSizes({divider, qMax(0, total - divider)});
}

// Moves the window (its frame's top left at wanted's) and sizes it (no larger than the screen that
// shows its title bar), so that it lies on that screen whole, the frame the window system puts around
// it included once it is known; a window as large as the screen starts at its top left.
void TfMain::keepOnScreen(QRect wanted) {
    const QScreen *screen =
        QGuiApplication::screenAt(QPoint(wanted.left() + qMin(wanted.width(), 400) / 2, wanted.top() + 10));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        const QSize frame = frameGeometry().size() - geometry().size();
        wanted.setWidth(qMin(wanted.width(), avail.width()));
        wanted.setHeight(qMin(wanted.height(), avail.height()));
        const int maxLeft = qMax(avail.left(), avail.right() + 1 - wanted.width() - frame.width());
        const int maxTop = qMax(avail.top(), avail.bottom() + 1 - wanted.height() - frame.height());
        wanted.moveLeft(qBound(avail.left(), wanted.left(), maxLeft));
        wanted.moveTop(qBound(avail.top(), wanted.top(), maxTop));
    }
    move(wanted.topLeft());
    resize(wanted.size());
}

// Shown the first time, the window has its frame: it is kept on the screen with it.
void TfMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (placedWithFrame_) return;
    placedWithFrame_ = true;
    keepOnScreen(QRect(pos(), size()));
}

// The language list is read only when it is a regular file of sane size (a pipe under its name
// would keep the window from appearing); each language is listed once, blank lines are skipped.
void TfMain::buildLanguageMenu(const QString &languagesFile) {
    const QFileInfo info(languagesFile);
    if (!info.isFile() || info.size() > MaxLanguagesFileSize) return;
    QFile file(languagesFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    const QString stored = Properties.Value(kLanguage);
    QSet<QString> listed;
    while (!in.atEnd() && listed.size() < MaxLanguages) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || listed.contains(line.toUpper())) continue;
        listed.insert(line.toUpper());
        QAction *item = miLanguage->addAction(line);
        item->setCheckable(true);
        if (stored.toUpper() == line.toUpper()) {
            item->setChecked(true);
            Language = stored;
        }
    }
}

void TfMain::NewMItemClick(QAction *item) {
    for (QAction *a : miLanguage->actions())
        if (a->text() == Language) a->setChecked(false);
    item->setChecked(true);
    Language = item->text();
    guarded([this] { SetLanguage(Language); });
    Properties.SetValue(kLanguage, Language);
}

// German is the program's own language; another one is loaded from its translation file, and a
// missing file leaves the German texts. Every window takes the new texts at once.
void TfMain::SetLanguage(const QString &lang) {
    if (translation_) translation_->Switch(lang);
}

void TfMain::acInfoExecute() {
    if (Info) guarded([this] { showInfoDialog(Info); });
}

void TfMain::FormCloseQuery() {
    Properties.SetValue(kTop, QString::number(y()));
    Properties.SetValue(kLeft, QString::number(x()));
    Properties.SetValue(kHeight, QString::number(height()));
    Properties.SetValue(kWidth, QString::number(width()));
    Properties.SetValue(kDivider, QString::number(pSelect->width()));
}

void TfMain::closeEvent(QCloseEvent *event) {
    FormCloseQuery();
    // A continuous shift would keep the event loop from ending.
    for (TfScanChain *panel : Panels()) panel->StopShifting();
    Properties.Save();  // a folder that cannot be written only loses the settings
    event->accept();
}

QStringList TfMain::BSDLFolders() const {
    const QString lines = Properties.Value(kBSDLFolderLines);
    if (!lines.isNull()) return lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return Properties.Value(kBSDLFolders).split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

// The folders of the library in a dialog, where the user adds and removes them.
void TfMain::miBSDLFoldersClick() {
    TfBSDLFolders dialog(BSDLFolders(), this);
    if (dialog.exec() == QDialog::Accepted) guarded([&] { SetBSDLFolders(dialog.Folders()); });
}

void TfMain::miInterconnectClick() {
    TfScanChain *panel = currentPanel();
    if (!panel || panel->chainWorkRunning()) return;
    auto *dialog = new InterconnectDialog(*panel, Properties.Value(kInterconnectBoard),
                                          Properties.Value(kInterconnectNetlist), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &InterconnectDialog::filesChosen, this, [this](const QString &board, const QString &netlist) {
        Properties.SetValue(kInterconnectBoard, board);
        Properties.SetValue(kInterconnectNetlist, netlist);
        Properties.Save();
    });
    dialog->open();
}

void TfMain::miPlaySvfClick() {
    TfScanChain *panel = currentPanel();
    if (!panel) return;
    const QString file = QFileDialog::getOpenFileName(this, tr("SVF abspielen"), Properties.Value(kSvfFolder),
                                                      tr("SVF-Dateien (*.svf *.xsvf);;Alle Dateien (*)"));
    if (file.isEmpty()) return;
    Properties.SetValue(kSvfFolder, QFileInfo(file).absolutePath());
    PlaySvf(panel, file);
}

SvfPlayDialog *TfMain::PlaySvf(TfScanChain *panel, const QString &file) {
    if (!panel || panel->chainWorkRunning()) return nullptr;
    noteError(std::nullopt);
    auto *dialog = new SvfPlayDialog(*panel, file, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

void TfMain::miStartupClick() {
    TfScanChain *panel = currentPanel();
    if (!panel) return;
    const QString start = panel->startupFile().isEmpty() ? Properties.Value(kSvfFolder) : panel->startupFile();
    const QString file = QFileDialog::getOpenFileName(this, tr("Start-Sequenz wählen"), start,
                                                      tr("SVF-Dateien (*.svf *.xsvf);;Alle Dateien (*)"));
    if (file.isEmpty()) return;
    Properties.SetValue(kSvfFolder, QFileInfo(file).absolutePath());
    SetStartupFile(panel, file);
    enableChainActions();
}

void TfMain::miStartupClearClick() {
    SetStartupFile(currentPanel(), QString());
    enableChainActions();
}

// A changed library is kept in the settings and every chain is read again in it.
void TfMain::SetBSDLFolders(const QStringList &folders) {
    if (folders == BSDLFolders()) return;
    Properties.SetValue(kBSDLFolderLines, folders.join(QLatin1Char('\n')));
    Properties.SetValue(kBSDLFolders, QString());  // an emptied list must not bring the older one back
    Properties.Save();                             // the command-line tool reads the library from the file
    for (TfScanChain *panel : Panels()) {
        panel->SetLibrary(BSDLFolders());
        panel->Enumerate();
    }
}

void TfMain::guarded(const std::function<void()> &action) {
    runGuarded(action, [this](const CoreError &error) { noteError(error); });
}

// The status bar appears with the first error (or settings note): until then the panels have its room.
void TfMain::noteError(const std::optional<CoreError> &error) {
    lastError_ = error;
    if (!error && !lStatusError) return;
    if (!lStatusError) {
        lStatusError = new QLabel(statusBar());
        lStatusError->setStyleSheet(QStringLiteral("color: #b00000"));
        statusBar()->addPermanentWidget(lStatusError);
    }
    lStatusError->setText(error ? tr("Fehler: %1").arg(coreErrorText(*error)) : QString());
    lStatusError->setToolTip(error ? coreErrorText(*error) : QString());
}

}  // namespace vantrel
