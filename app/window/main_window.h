// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: adapter tree on the left, the adapters' scan-chain panels on the right, the
// language menu, the info dialog and the settings kept between runs.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core_error_text.h"
#include "settings_store.h"
#include "tree_images.h"

namespace vantrel {

class TfScanChain;
class TfInfo;
class SvfPlayDialog;
class DeviceChangeWatcher;

// Where the window finds its files; the defaults are the program's own folders.
struct MainPaths {
    QString ConfigDir;        // settings folder; empty: GetConfigDir("vantrel")
    QString LanguagesFile;    // empty: languages/languages.txt beside the program
    QString TranslationsDir;  // folder of the translation files; empty: the languages folder beside the program
    QString DataDir;          // BSDL files and maker table; empty: the data folder beside the program
};

class LanguageSwitch;
class TJTAGDevice;
struct FoundProbe;
struct AdapterFound;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(const MainPaths &paths = {}, QWidget *parent = nullptr);
    ~TfMain() override;

    QAction *acRefresh;
    QAction *acInfo;
    QToolButton *BitBtn1;
    QLabel *Label1;
    QLabel *lStatusError = nullptr;  // in the status bar: why the window's last action failed; made with the first
    QAction *miInfo;
    QAction *miBSDLFolders;   // shows, adds and removes the folders of the BSDL library chips are identified in
    QAction *miInterconnect;  // the interconnect test of the board on the chosen adapter's chain
    QMenu *miSvf;             // SVF files on the chosen adapter: play one, the start-up sequence
    QAction *miPlaySvf;
    QAction *miStartup;
    QAction *miStartupClear;
    QMenu *miLanguage;
    QWidget *pSelect;
    QWidget *pActiveChain;
    XmlPropertyStore Properties;
    QSplitter *Splitter1;
    QTreeWidget *tvMain;
    QString Language;
    TfInfo *Info = nullptr;

    // The panel an adapter node stands for, or null for any other node.
    static TfScanChain *nodePanel(const QTreeWidgetItem *node);
    // The adapter nodes' panels, in tree order.
    QList<TfScanChain *> Panels() const;
    QString SettingsFile() const { return Properties.FileName(); }
    // The note about the settings file shown in the status bar, or empty.
    QString SettingsNote() const { return settingsNote_; }
    // The largest number of languages the menu takes from the list, and the largest list read.
    static constexpr int MaxLanguages = 64;
    static constexpr qint64 MaxLanguagesFileSize = qint64{64} * 1024;

public Q_SLOTS:
    // The adapter scan: new JTAG adapters and FTDI probes get a node and a panel, vanished ones lose
    // theirs. The first error of the scan is shown when it is done.
    void Enumerate();
    // The device-change notification of the platform: runs the adapter scan.
    void WndCallback();
    void acRefreshExecute();
    void acInfoExecute();
    void miBSDLFoldersClick();
    // Opens the interconnect test of the chosen adapter's chain (window-modal; board file and netlist
    // as chosen last, kept in the settings).
    void miInterconnectClick();
    // Chooses an SVF or XSVF file and plays it on the chosen adapter's probe (PlaySvf).
    void miPlaySvfClick();
    // Chooses the start-up sequence of the chosen adapter's probe (SetStartupFile); the other one
    // removes it.
    void miStartupClick();
    void miStartupClearClick();
    // The panel of the chosen adapter or of its chosen chip, or none.
    TfScanChain *currentPanel() const;
    // Plays the file on the panel's probe in a window-modal dialog (deleted when closed); null when
    // the panel is busy with other chain work.
    SvfPlayDialog *PlaySvf(TfScanChain *panel, const QString &file);
    // The panel's start-up sequence (empty: none), kept in the settings for its probe; the chain is
    // read again with it.
    void SetStartupFile(TfScanChain *panel, const QString &file);
    // The folders the user added to the BSDL library (setting BSDLFOLDERLINES, one per line; the older
    // BSDLFOLDERS is still read), in the order added.
    QStringList BSDLFolders() const;
    // Keeps the folders as the library and reads every chain again in it, when they changed.
    void SetBSDLFolders(const QStringList &folders);
    void tvMainSelectionChanged();
    void NewMItemClick(QAction *item);
    void SetLanguage(const QString &lang);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void FormCreate(const MainPaths &paths);
    void FormCloseQuery();
    void applyGeometry();
    void keepOnScreen(QRect wanted);
    void buildLanguageMenu(const QString &languagesFile);
    // The adapter scan; the first error it met, or none.
    std::exception_ptr scanAdapters();
    void readNewChain(TfScanChain *panel, std::exception_ptr &failure);
    void addNewAdapters(const std::vector<AdapterFound> &found, std::exception_ptr &failure);
    void addNewProbes(const std::vector<FoundProbe> &probes, std::exception_ptr &failure);
    void removeGonePanels();
    void addOtherFirmwareNodes(const std::vector<AdapterFound> &found);
    void addAdapterNode(TfScanChain *panel, int bus, int address);
    TfScanChain *addProbeNode(const FoundProbe &probe);
    // probeId: what names the probe in the settings (probeSettingId).
    void placePanel(TfScanChain *panel, const QString &name, const QString &probeId);
    // What names the panel's probe in the settings (placePanel's probeId).
    static QString panelSettingId(const TfScanChain *panel);
    void enableChainActions();
    // The panel of the probe with that key (FoundProbe::key), or null.
    TfScanChain *probePanel(const QString &key) const;
    void nameAdapterNode(QTreeWidgetItem *node) const;
    void nameProbeNode(QTreeWidgetItem *node) const;
    void describeDeviceNode(QTreeWidgetItem *node, const TJTAGDevice *device) const;
    void retranslate();
    void reportSettingsProblems();
    // Runs an action of the window; what it throws is noted in the status bar (until a scan or a
    // read starts anew) and shown.
    void guarded(const std::function<void()> &action);
    void noteError(const std::optional<CoreError> &error);

    TreeImages images_;
    std::unique_ptr<DeviceChangeWatcher> watcher_;
    std::unique_ptr<LanguageSwitch> translation_;
    QString dataDir_;
    QString settingsNote_;
    // Why the simulated adapter refused its scenario (empty when it did not): shown where the
    // adapters would be, since such a scan finds none.
    QString simulatorNote_;
    bool placedWithFrame_ = false;  // kept on the screen with its frame, once shown
    std::optional<CoreError> lastError_;
};

}  // namespace vantrel
