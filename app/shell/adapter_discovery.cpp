// The adapter tree: the adapter scan that keeps it in step with the plugged adapters, the refresh
// action and the choice of nodes.
#include <exception>

#include "link/adapter_scan.h"
#include "link/vantrel_jtag_interface.h"
#include "main_window.h"
#include "scan_chain_panel.h"

namespace vantrel {
namespace {

const QString kAdapterNodeText = QStringLiteral("Vantrel JTAG Interface");
constexpr int kImageAdapter = 1;
constexpr int kImageDevice = 2;

bool panelDrives(const TfScanChain *panel, PUSBDevice dev) {
    const auto *intf = dynamic_cast<const TVantrelJTAGInterface *>(panel->JTAGInterface());
    return intf && intf->Device() == dev;
}

}  // namespace

TfScanChain *TfMain::nodePanel(const QTreeWidgetItem *node) {
    return node ? reinterpret_cast<TfScanChain *>(node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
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

void TfMain::Enumerate() {
    const std::vector<PUSBDevice> adapters = ScanAdapters();
    const QList<TfScanChain *> shown = Panels();
    for (TfScanChain *panel : shown) panel->Tag = -1;
    std::exception_ptr failure;  // the scan finishes before a chain's error is passed on
    for (PUSBDevice dev : adapters) {
        bool known = false;
        for (TfScanChain *panel : shown) {
            if (!panelDrives(panel, dev)) continue;
            panel->Tag = 0;
            known = true;
        }
        if (known) continue;
        auto *panel = new TfScanChain(std::make_unique<TVantrelJTAGInterface>(dev), pActiveChain);
        addAdapterNode(panel);
        panel->setObjectName(QStringLiteral("Cannel") + QString::number(reinterpret_cast<quintptr>(dev)));
        panel->setGeometry(pActiveChain->rect());
        panel->show();
        panel->raise();
        panel->SetLibrary(BSDLFolders());
        try {
            panel->Enumerate();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Gone adapters: the node (with its device nodes) goes now; a panel whose continuous shift is
    // running goes when that loop has ended.
    for (int i = tvMain->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *node = tvMain->topLevelItem(i);
        TfScanChain *panel = nodePanel(node);
        if (!panel || panel->Tag != -1) continue;
        delete node;
        panel->Release();
    }
    if (failure) std::rethrow_exception(failure);
}

void TfMain::addAdapterNode(TfScanChain *panel) {
    auto *node = new QTreeWidgetItem(tvMain, QStringList(kAdapterNodeText));
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(panel)));
    FImages.SetImageIndex(node, kImageAdapter);
    FImages.SetSelectedIndex(node, kImageAdapter);
    panel->Node = node;
    connect(panel, &TfScanChain::DeviceNodeAdded, this, [this](QTreeWidgetItem *child) {
        FImages.SetImageIndex(child, kImageDevice);
        FImages.SetSelectedIndex(child, kImageDevice);
    });
}

void TfMain::acRefreshExecute() {
    const QList<QTreeWidgetItem *> selected = tvMain->selectedItems();
    if (selected.isEmpty()) return;
    if (TfScanChain *panel = nodePanel(selected.first())) panel->Enumerate();
}

// Choosing a node also brings its adapter's panel to the top, so the right half always shows the
// adapter the user works with.
void TfMain::tvMainSelectionChanged() {
    acRefresh->setEnabled(false);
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
    panel->cbDevices->setCurrentIndex(node->parent()->indexOfChild(node));
    panel->cbDevicesChange();
}

}  // namespace vantrel
