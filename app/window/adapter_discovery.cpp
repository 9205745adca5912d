// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter tree: the scan that keeps it in step with the plugged adapters and the other probes, the
// refresh action and the choice of nodes.
#include <QColor>
#include <QFont>
#include <algorithm>
#include <exception>

#include "link/adapter_scan.h"
#include "link/libusb_binding.h"
#include "link/vantrel_jtag_interface.h"
#include "main_window.h"
#include "model/jtag_device.h"
#include "probe/probe_list.h"
#include "probe/stored_settings.h"
#include "probe_tck_settings.h"
#include "scan_chain_panel.h"
#include "tck_control.h"
#ifdef VANTREL_HAVE_FTDI
#include "probe/ftdi/ftdi_probe.h"
#endif

namespace vantrel {
namespace {

constexpr int kImageAdapter = 1;
constexpr int kImageDevice = 2;
// Item data of adapter nodes: bus and address; of an adapter with other firmware also its answer.
constexpr int RoleBus = Qt::UserRole + 1;
constexpr int RoleAddress = Qt::UserRole + 2;
constexpr int RoleFirmware = Qt::UserRole + 3;
constexpr int kNoFirmwareNode = -2;  // RoleFirmware of a JTAG adapter's node
// Item data of the nodes of other probes (FTDI): the key that finds the probe again in the next
// scan, and what names it.
constexpr int RoleProbeKey = Qt::UserRole + 4;
constexpr int RoleChannel = Qt::UserRole + 5;
constexpr int RoleSerial = Qt::UserRole + 6;
constexpr int RoleDescription = Qt::UserRole + 7;
constexpr int RoleNote = Qt::UserRole + 8;
// What names the probe in the settings (storedProbeId).
constexpr int RoleSettingId = Qt::UserRole + 9;

bool panelDrives(const TfScanChain *panel, PUSBDevice dev) {
    const auto *intf = dynamic_cast<const TVantrelJTAGInterface *>(panel->JTAGInterface());
    return intf && intf->Device() == dev;
}

// The probes of every kind but the Vantrel adapters, which the adapter scan lists with their firmware.
std::vector<FoundProbe> otherProbes() {
    std::vector<FoundProbe> probes = findProbes();
    std::erase_if(probes, [](const FoundProbe &probe) { return probe.kind == ProbeKind::Vantrel; });
    return probes;
}

// The description of the probe's layout ("FT2232H"), else its layout's name.
QString layoutDescription(const FoundProbe &probe, const ScanBackend &backend) {
#ifdef VANTREL_HAVE_FTDI
    if (const auto *ftdi = dynamic_cast<const FtdiProbe *>(&backend); ftdi && !ftdi->layout().description.empty())
        return QString::fromStdString(ftdi->layout().description);
#else
    (void)backend;
#endif
    return QString::fromStdString(probe.name);
}

QString channelText(int channel) {
    return QString(QChar(QLatin1Char('A').unicode() + channel));
}

}  // namespace

TfScanChain *TfMain::nodePanel(const QTreeWidgetItem *node) {
    return node ? static_cast<TfScanChain *>(node->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

QList<TfScanChain *> TfMain::Panels() const {
    QList<TfScanChain *> panels;
    for (int i = 0; i < tvMain->topLevelItemCount(); ++i)
        if (TfScanChain *p = nodePanel(tvMain->topLevelItem(i))) panels.append(p);
    return panels;
}

void TfMain::WndCallback() {
    Enumerate();
}

// A scan, and a chain read again, start with a clean status bar.
void TfMain::Enumerate() {
    noteError(std::nullopt);
    guarded([this] {
        if (const std::exception_ptr failure = scanAdapters()) std::rethrow_exception(failure);
    });
}

std::exception_ptr TfMain::scanAdapters() {
    const std::vector<AdapterFound> found = ScanAllAdapters();
    std::exception_ptr failure;  // the scan finishes before an error is passed on
    std::vector<FoundProbe> probes;
    bool probesListed = true;
    try {
        probes = otherProbes();
    } catch (...) {
        failure = std::current_exception();
        probesListed = false;
    }
    for (TfScanChain *panel : Panels()) panel->setTag(-1);
    // A bus that could not be listed takes no probe away.
    for (int i = 0; !probesListed && i < tvMain->topLevelItemCount(); ++i)
        if (!tvMain->topLevelItem(i)->data(0, RoleProbeKey).toString().isEmpty())
            if (TfScanChain *panel = nodePanel(tvMain->topLevelItem(i))) panel->setTag(0);
    // Adapters with other firmware are listed anew after every scan, behind the JTAG adapters.
    for (int i = tvMain->topLevelItemCount() - 1; i >= 0; --i)
        if (const QVariant f = tvMain->topLevelItem(i)->data(0, RoleFirmware);
            f.isValid() && f.toInt() != kNoFirmwareNode)
            delete tvMain->topLevelItem(i);
    addNewAdapters(found, failure);
    addNewProbes(probes, failure);
    removeGonePanels();
    addOtherFirmwareNodes(found);
    const QString simulatorNote =
        tvMain->topLevelItemCount() == 0 ? QString::fromStdString(SimulatorLastError()) : QString();
    if (simulatorNote != simulatorNote_) {
        simulatorNote_ = simulatorNote;
        retranslate();
    }
    return failure;
}

// Reads the chain of a new panel; the first error is kept for the end of the scan.
void TfMain::readNewChain(TfScanChain *panel, std::exception_ptr &failure) {
    try {
        panel->Enumerate();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
}

// Vantrel adapters are known again by their device record, which stays while they stay plugged in.
void TfMain::addNewAdapters(const std::vector<AdapterFound> &found, std::exception_ptr &failure) {
    const QList<TfScanChain *> shown = Panels();
    for (const AdapterFound &adapter : found) {
        if (!adapter.IsJTAG()) continue;
        PUSBDevice dev = adapter.Device;
        bool known = false;
        for (TfScanChain *panel : shown) {
            if (!panelDrives(panel, dev)) continue;
            panel->setTag(0);
            known = true;
        }
        if (known) continue;
        auto *panel = new TfScanChain(std::make_unique<TVantrelJTAGInterface>(dev), pActiveChain,
                                      std::filesystem::path(dataDir_.toStdString()));
        addAdapterNode(panel, adapter.Bus, adapter.Address);
        FoundProbe probe;  // as the probe list names a Vantrel adapter
        probe.name = vantrelProbeName;
        placePanel(panel, QStringLiteral("Cannel") + QString::number(reinterpret_cast<quintptr>(dev)),
                   probeSettingId(probe));
        readNewChain(panel, failure);
    }
}

// Other probes are known again by their key (kind, bus, address, channel).
void TfMain::addNewProbes(const std::vector<FoundProbe> &probes, std::exception_ptr &failure) {
    for (const FoundProbe &probe : probes) {
        const QString key = QString::fromStdString(probe.key());
        if (TfScanChain *panel = probePanel(key)) {
            panel->setTag(0);
            continue;
        }
        TfScanChain *panel = addProbeNode(probe);
        placePanel(panel, QStringLiteral("Probe ") + key, probeSettingId(probe));
        readNewChain(panel, failure);
    }
}

// Gone probes: the node (with its device nodes) goes now; a panel whose continuous shift is
// running goes when that loop has ended.
void TfMain::removeGonePanels() {
    for (int i = tvMain->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *node = tvMain->topLevelItem(i);
        TfScanChain *panel = nodePanel(node);
        if (!panel || panel->tag() != -1) continue;
        delete node;
        panel->Release();
    }
}

void TfMain::addOtherFirmwareNodes(const std::vector<AdapterFound> &found) {
    for (const AdapterFound &adapter : found) {
        if (adapter.IsJTAG()) continue;
        auto *node = new QTreeWidgetItem(tvMain);
        node->setData(0, RoleBus, adapter.Bus);
        node->setData(0, RoleAddress, adapter.Address);
        node->setData(0, RoleFirmware, adapter.FirmwareType);
        node->setFlags(node->flags() & ~Qt::ItemIsEnabled);
        images_.SetImageIndex(node, kImageAdapter);
        images_.SetSelectedIndex(node, kImageAdapter);
        nameAdapterNode(node);
    }
}

// A new panel fills the right half, on top, and identifies chips in the user's BSDL library, with
// the files chosen for the probe's chips; a choice is kept at once, so the command-line tool sees it.
void TfMain::placePanel(TfScanChain *panel, const QString &name, const QString &probeId) {
    panel->setObjectName(name);
    panel->setGeometry(pActiveChain->rect());
    panel->show();
    panel->raise();
    panel->SetLibrary(BSDLFolders());
    const QString choices = QString::fromLatin1(bsdlFileChoicesSetting);
    panel->SetFileChoices(fileChoicesOf(Properties.Value(choices).toStdString(), probeId.toStdString()));
    if (panel->node()) panel->node()->setData(0, RoleSettingId, probeId);
    const std::string startups = Properties.Value(QString::fromLatin1(startupSequencesSetting)).toStdString();
    panel->SetStartupFile(QString::fromStdU16String(startupSequenceOf(startups, probeId.toStdString()).u16string()));
    connect(panel, &TfScanChain::BSDLFileChosen, this, [this, choices, probeId](int position, const QString &file) {
        Properties.SetValue(
            choices, QString::fromStdString(withFileChoice(Properties.Value(choices).toStdString(),
                                                           probeId.toStdString(), position, file.toStdString())));
        Properties.Save();
    });
    connect(panel, &TfScanChain::LibraryFoldersWanted, this, &TfMain::miBSDLFoldersClick);
}

QString TfMain::panelSettingId(const TfScanChain *panel) {
    return panel && panel->node() ? panel->node()->data(0, RoleSettingId).toString() : QString();
}

// Kept at once, so the command-line tool plays it too.
void TfMain::SetStartupFile(TfScanChain *panel, const QString &file) {
    if (!panel) return;
    const QString setting = QString::fromLatin1(startupSequencesSetting);
    const QString id = panelSettingId(panel);
    if (!id.isEmpty()) {
        Properties.SetValue(setting, QString::fromStdString(
                                         withStartupSequence(Properties.Value(setting).toStdString(), id.toStdString(),
                                                             std::filesystem::path(file.toStdU16String()))));
        Properties.Save();
    }
    panel->SetStartupFile(file);
    noteError(std::nullopt);
    guarded([panel] { panel->Enumerate(); });
}

TfScanChain *TfMain::probePanel(const QString &key) const {
    for (int i = 0; i < tvMain->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = tvMain->topLevelItem(i);
        if (node->data(0, RoleProbeKey).toString() == key) return nodePanel(node);
    }
    return nullptr;
}

// A probe's panel and node: named by its layout, channel, serial number, bus and address; its TCK
// is the one kept for it in the settings, and a TCK the user sets is kept there.
TfScanChain *TfMain::addProbeNode(const FoundProbe &probe) {
    std::unique_ptr<ScanBackend> backend = probe.makeBackend();
    const QString description = layoutDescription(probe, *backend);
    auto *panel = new TfScanChain(std::move(backend), pActiveChain, std::filesystem::path(dataDir_.toStdString()));
    addAdapterNode(panel, probe.bus, probe.address);
    QTreeWidgetItem *node = panel->node();
    node->setData(0, RoleProbeKey, QString::fromStdString(probe.key()));
    node->setData(0, RoleChannel, probe.channel);
    node->setData(0, RoleSerial, QString::fromStdString(probe.serial));
    node->setData(0, RoleDescription, description);
    node->setData(0, RoleNote, QString::fromStdString(probe.note));
    nameAdapterNode(node);
    if (TckControl *tck = panel->tckControl()) {
        const QString id = probeSettingId(probe);
        tck->setPreferred(storedTck(Properties, id));
        connect(panel, &TfScanChain::TckChanged, this, [this, id](std::uint32_t hz) { storeTck(Properties, id, hz); });
    }
    return panel;
}

// The texts of a probe's node (not a Vantrel adapter's).
void TfMain::nameProbeNode(QTreeWidgetItem *node) const {
    const int bus = node->data(0, RoleBus).toInt();
    const int address = node->data(0, RoleAddress).toInt();
    const QString channel = channelText(node->data(0, RoleChannel).toInt());
    const QString serial = node->data(0, RoleSerial).toString();
    const QString description = node->data(0, RoleDescription).toString();
    // One arg() call for all parts, so that a '%' in a layout's description stays as it is.
    const QString at[] = {QString::number(bus), QString::number(address)};
    if (node->data(0, RoleProbeKey).toString().startsWith(QStringLiteral("cmsisdap:"))) {
        if (serial.isEmpty())
            node->setText(0, tr("%1, CMSIS-DAP (Bus %2, Gerät %3)").arg(description, at[0], at[1]));
        else
            node->setText(
                0, tr("%1, CMSIS-DAP, Seriennummer %2 (Bus %3, Gerät %4)").arg(description, serial, at[0], at[1]));
        node->setToolTip(0, node->text(0) + QLatin1Char('\n') +
                                tr("CMSIS-DAP-Sonde an Bus %1, Gerät %2. Auswählen und mit dem Knopf darüber die "
                                   "Kette neu einlesen.")
                                    .arg(at[0], at[1]));
        return;
    }
    if (serial.isEmpty())
        node->setText(0, tr("%1, Kanal %2 (Bus %3, Gerät %4)").arg(description, channel, at[0], at[1]));
    else
        node->setText(
            0, tr("%1, Kanal %2, Seriennummer %3 (Bus %4, Gerät %5)").arg(description, channel, serial, at[0], at[1]));
    // The whole name too: the tree is narrower than most.
    QString tip = node->text(0) + QLatin1Char('\n') +
                  tr("FTDI-Sonde an Bus %1, Gerät %2, Kanal %3. Auswählen und mit dem Knopf darüber die Kette neu "
                     "einlesen.")
                      .arg(at[0], at[1], channel);
    if (const QString note = node->data(0, RoleNote).toString(); !note.isEmpty()) tip += QLatin1Char('\n') + note;
    node->setToolTip(0, tip);
}

// The texts of an adapter node: bus and address, and for another firmware the reason it has no chain.
void TfMain::nameAdapterNode(QTreeWidgetItem *node) const {
    if (!node->data(0, RoleProbeKey).toString().isEmpty()) {
        nameProbeNode(node);
        return;
    }
    const int bus = node->data(0, RoleBus).toInt();
    const int address = node->data(0, RoleAddress).toInt();
    const int firmware = node->data(0, RoleFirmware).toInt();
    if (firmware == kNoFirmwareNode) {
        node->setText(0, tr("Vantrel JTAG Interface (Bus %1, Gerät %2)").arg(bus).arg(address));
        node->setToolTip(0, tr("JTAG-Adapter an Bus %1, Gerät %2. Auswählen und mit dem Knopf darüber die Kette neu "
                               "einlesen.")
                                .arg(bus)
                                .arg(address));
        return;
    }
    const QString reason = firmware < 0 ? tr("antwortet nicht auf die Frage nach der Firmware")
                                        : tr("andere Firmware (Typ %1) statt der JTAG-Firmware").arg(firmware);
    node->setText(0, tr("Vantrel-Adapter (Bus %1, Gerät %2): %3").arg(bus).arg(address).arg(reason));
    node->setToolTip(0, tr("Dieser Adapter %1 und kann keine JTAG-Kette lesen. Spielen Sie die JTAG-Firmware auf "
                           "und stecken Sie ihn neu an.")
                            .arg(reason));
}

// The tool tip of a chip's node: full name, maker and IDCODE, and the BSDL file it was bound to.
void TfMain::describeDeviceNode(QTreeWidgetItem *node, const TJTAGDevice *device) const {
    const quint32 idcode = (quint32(device->FVersion) << 28) | (quint32(device->FPartNumber & 0xFFFF) << 12) |
                           (quint32(device->FManufacturerID & 0x7FF) << 1) | 1u;
    QString tip = tr("%1\nHersteller: %2\nIDCODE: 0x%3")
                      .arg(QString::fromStdString(device->FName),
                           device->FVendorName.empty() ? tr("unbekannt") : QString::fromStdString(device->FVendorName),
                           QStringLiteral("%1").arg(idcode, 8, 16, QLatin1Char('0')).toUpper());
    if (!device->MatchedFile().empty())
        tip += QLatin1Char('\n') +
               tr("BSDL-Datei: %1").arg(QString::fromStdString(device->MatchedFile().filename().string()));
    else
        tip += QLatin1Char('\n') + tr("Keine BSDL-Datei gefunden");
    // A chip that disagrees with its file is marked in the tree, before anyone drives it.
    const bool disagrees = std::any_of(device->FChecks.begin(), device->FChecks.end(),
                                       [](const TDeviceCheck &check) { return !check.ok && !check.note; });
    if (disagrees) {
        tip += QLatin1Char('\n') + tr("Weicht von seiner BSDL-Datei ab: Einzelheiten im Feld unter dem Namen.");
        node->setForeground(0, QColor(0xB0, 0x00, 0x00));
        QFont font = node->font(0);
        font.setItalic(true);  // seen without the colour too
        node->setFont(0, font);
    }
    node->setToolTip(0, tip);
}

void TfMain::addAdapterNode(TfScanChain *panel, int bus, int address) {
    // Before the nodes of adapters with other firmware, which stand at the end.
    int at = 0;
    while (at < tvMain->topLevelItemCount() && nodePanel(tvMain->topLevelItem(at))) ++at;
    auto *node = new QTreeWidgetItem;
    tvMain->insertTopLevelItem(at, node);
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(panel)));
    node->setData(0, RoleBus, bus);
    node->setData(0, RoleAddress, address);
    node->setData(0, RoleFirmware, kNoFirmwareNode);
    nameAdapterNode(node);
    images_.SetImageIndex(node, kImageAdapter);
    images_.SetSelectedIndex(node, kImageAdapter);
    panel->setNode(node);
    connect(panel, &TfScanChain::DeviceNodeAdded, this, [this](QTreeWidgetItem *child, TJTAGDevice *device) {
        images_.SetImageIndex(child, kImageDevice);
        images_.SetSelectedIndex(child, kImageDevice);
        describeDeviceNode(child, device);
    });
}

void TfMain::acRefreshExecute() {
    const QList<QTreeWidgetItem *> selected = tvMain->selectedItems();
    if (selected.isEmpty()) return;
    TfScanChain *panel = nodePanel(selected.first());
    if (!panel) return;
    noteError(std::nullopt);
    guarded([panel] { panel->Enumerate(); });
}

// Choosing a node also brings its adapter's panel to the top, so the right half always shows the
// adapter the user works with.
TfScanChain *TfMain::currentPanel() const {
    const QList<QTreeWidgetItem *> selected = tvMain->selectedItems();
    if (selected.isEmpty()) return nullptr;
    if (TfScanChain *panel = nodePanel(selected.first())) return panel;
    return nodePanel(selected.first()->parent());
}

void TfMain::enableChainActions() {
    const TfScanChain *panel = currentPanel();
    miInterconnect->setEnabled(panel != nullptr);
    miPlaySvf->setEnabled(panel != nullptr);
    miStartup->setEnabled(panel != nullptr);
    miStartupClear->setEnabled(panel && !panel->startupFile().isEmpty());
}

void TfMain::tvMainSelectionChanged() {
    acRefresh->setEnabled(false);
    enableChainActions();
    const QList<QTreeWidgetItem *> selected = tvMain->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem *node = selected.first();
    if (TfScanChain *panel = nodePanel(node)) {
        acRefresh->setEnabled(true);
        panel->raise();
        return;
    }
    TfScanChain *panel = nodePanel(node->parent());
    if (!panel) return;
    panel->raise();
    const int index = node->parent()->indexOfChild(node);
    guarded([panel, index] { panel->ChooseDevice(index); });
}

}  // namespace vantrel
