// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter tree: adapters plugged and pulled, foreign devices and firmware, node selection.
#include <QDir>
#include <QFile>
#include <QPointer>

#include "shell_fixture.h"

using namespace vantrel;

namespace {

// Two chips known by IDCODE to the program's data folder.
constexpr const char *kTwoChips = "chip A idcode=0x1D040FFF irlen=4; chip B idcode=0x1D044FFF irlen=4";
constexpr const char *kOneChip = "chip C idcode=0x1D100FFF irlen=4";

QStringList childTexts(const QTreeWidgetItem *node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
}

}  // namespace

TEST_F(ShellTest, AdaptersAppearAndDisappearWhileOthersKeepTheirState) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, kTwoChips), 0);
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, kOneChip), 1);
    TfMain &main = makeMain();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
    const QList<TfScanChain *> panels = main.Panels();
    EXPECT_EQ(main.tvMain->topLevelItem(0)->text(0), QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät 2)"));
    EXPECT_EQ(main.tvMain->topLevelItem(1)->text(0), QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät 3)"));
    // A chip's tool tip carries its full name, its maker and its IDCODE.
    const QString tip = main.tvMain->topLevelItem(0)->child(0)->toolTip(0);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("VT40D\nHersteller: "))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("IDCODE: 0x1D040FFF"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("vt40d.bsd"))) << tip.toStdString();
    EXPECT_EQ(childTexts(main.tvMain->topLevelItem(0)), QStringList({"VT40D", "VT44Q"}));
    EXPECT_EQ(childTexts(main.tvMain->topLevelItem(1)), QStringList({"VT100Q"}));
    EXPECT_EQ(panels[0]->parentWidget(), main.pActiveChain);
    EXPECT_TRUE(panels[1]->isVisible());

    // The first adapter's panel shows a device; pulling the second must leave that alone.
    main.tvMain->setCurrentItem(main.tvMain->topLevelItem(0)->child(1));
    TJTAGDevice *shown = panels[0]->selectedDevice();
    ASSERT_NE(shown, nullptr);
    QPointer<TfScanChain> pulled(panels[1]);
    ASSERT_EQ(vsim_unplug(1), 0);
    main.WndCallback();
    EXPECT_TRUE(pulled.isNull());
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 1);
    EXPECT_EQ(main.Panels().first(), panels[0]);
    EXPECT_EQ(panels[0]->selectedDevice(), shown);
    EXPECT_EQ(panels[0]->ui().cbDevices->currentIndex(), 1);

    // An unrelated device: nothing changes and no chain is read again.
    vsim_log_clear();
    ASSERT_GE(vsim_add_usb_device(0x046d, 0xc077), 0);
    main.WndCallback();
    EXPECT_EQ(main.tvMain->topLevelItemCount(), 1);
    EXPECT_EQ(panels[0]->selectedDevice(), shown);
    for (int i = 0; i < vsim_log_count(); ++i) {
        vsim_request r{};
        vsim_log_get(i, &r);
        EXPECT_EQ(r.request, 254) << "only the firmware-type question may be asked";
    }

    // Plugged in again: a new node at the end.
    ASSERT_EQ(vsim_plug(1), 0);
    main.WndCallback();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
    EXPECT_EQ(childTexts(main.tvMain->topLevelItem(1)), QStringList({"VT100Q"}));
}

// An adapter with other firmware is listed greyed with the reason, without a panel, behind the
// JTAG adapters; once it runs the JTAG firmware it gets its panel like any other.
TEST_F(ShellTest, AdapterWithOtherFirmwareIsListedGreyedWithTheReason) {
    ASSERT_EQ(vsim_add_adapter(11, kOneChip), 0);
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip D idcode=0x1D100FFF irlen=4"), 1) << vsim_last_error();
    ASSERT_EQ(vsim_unplug(1), 0);
    TfMain &main = makeMain();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 1);
    QTreeWidgetItem *other = main.tvMain->topLevelItem(0);
    EXPECT_EQ(other->text(0),
              QStringLiteral("Vantrel-Adapter (Bus 1, Gerät 2): andere Firmware (Typ 11) statt der JTAG-Firmware"));
    EXPECT_FALSE(other->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(other->toolTip(0).contains(QStringLiteral("JTAG-Firmware")));
    EXPECT_TRUE(main.Panels().isEmpty());
    EXPECT_TRUE(main.Label1->isVisible());
    ASSERT_EQ(vsim_plug(1), 0);
    main.WndCallback();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
    EXPECT_TRUE(
        main.tvMain->topLevelItem(0)->text(0).startsWith(QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät ")));
    EXPECT_TRUE(main.tvMain->topLevelItem(1)->text(0).contains(QStringLiteral("Typ 11")));
    ASSERT_EQ(vsim_set_firmware_type(0, VSIM_FIRMWARE_JTAG), 0);
    main.WndCallback();
    EXPECT_EQ(main.tvMain->topLevelItemCount(), 2);
    EXPECT_EQ(main.Panels().size(), 2);
}

TEST_F(ShellTest, AdapterWhoseChainCannotBeReadStillGetsItsNode) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, kOneChip), 0);
    ASSERT_EQ(vsim_fault_tdo_stuck(0, 0), 0);
    TfMain &main = makeMain();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 1);
    EXPECT_EQ(main.tvMain->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(onlyPanel().DeviceCount(), -1);
    EXPECT_EQ(onlyPanel().ui().cbDevices->count(), 0);
}

TEST_F(ShellTest, SelectingNodesShowsTheDeviceAndSwitchesRefresh) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, kTwoChips), 0);
    TfMain &main = makeMain();
    TfScanChain &panel = onlyPanel();
    EXPECT_FALSE(main.acRefresh->isEnabled());
    EXPECT_EQ(panel.ui().lFManufacturer->text(), QStringLiteral("-"));
    EXPECT_EQ(panel.ui().lFDeviceName->text(), QStringLiteral("-"));

    main.tvMain->setCurrentItem(panel.node()->child(1));
    EXPECT_FALSE(main.acRefresh->isEnabled());
    EXPECT_EQ(panel.ui().cbDevices->currentIndex(), 1);
    EXPECT_EQ(panel.ui().lFDeviceName->text(), QStringLiteral("VT44Q"));
    EXPECT_EQ(panel.ui().lFManufacturer->text(), QStringLiteral("Vantrel Demo"));

    main.tvMain->setCurrentItem(panel.node());
    EXPECT_TRUE(main.acRefresh->isEnabled());
    vsim_log_clear();
    main.acRefresh->trigger();  // reads the chain again: devices and nodes anew, none chosen
    EXPECT_GT(vsim_log_count(), 0);
    EXPECT_EQ(childTexts(panel.node()), QStringList({"VT40D", "VT44Q"}));
    EXPECT_EQ(panel.selectedDevice(), nullptr);
    EXPECT_EQ(panel.ui().lFDeviceName->text(), QStringLiteral("-"));
}

// A folder the user added to the BSDL library: a chip the data folder does not know is named from a
// file in a sub-folder of it, through the index in the cache folder.
TEST_F(ShellTest, BSDLFolderOfTheUserIdentifiesChipsTheDataFolderDoesNotKnow) {
    const QString root =
        QDir::temp().filePath(QStringLiteral("vantrel-gui-library-%1").arg(QCoreApplication::applicationPid()));
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/lib/vendor")));
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    {
        QFile file(root + QStringLiteral("/lib/vendor/own.bsd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "entity OWNCHIP is\nattribute IDCODE_REGISTER of OWNCHIP : entity is\n"
            "\"0001\" &\n\"0101010101010101\" &\n\"00000001111\" &\n\"1\";\nend OWNCHIP;\n");
    }
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip O idcode=0x1555501F irlen=4"), 0);
    TfMain &main = makeMain();
    TfScanChain &panel = onlyPanel();
    EXPECT_NE(childTexts(panel.node()), QStringList({"OWNCHIP"}));
    main.Properties.SetValue(QStringLiteral("BSDLFOLDERS"), root + QStringLiteral("/lib"));
    EXPECT_EQ(main.BSDLFolders(), QStringList({root + QStringLiteral("/lib")}));
    panel.SetLibrary(main.BSDLFolders());
    panel.Enumerate();
    EXPECT_EQ(childTexts(panel.node()), QStringList({"OWNCHIP"}));
    EXPECT_FALSE(QDir(root + QStringLiteral("/cache/vantrel")).entryList(QDir::Files).isEmpty());
    qunsetenv("XDG_CACHE_HOME");
    QDir(root).removeRecursively();
}

// A scenario the simulated adapter refuses leaves no adapter: the window says why where the
// adapters would be, and the reason goes once a scan finds one.
TEST_F(ShellTest, RefusedSimulatorScenarioIsShownInTheWindow) {
    ASSERT_NE(vsim_load_scenario_text("adapter\nchip U1 bsdl=no-such-file.bsd\n", "."), 0);
    TfMain &main = makeMain();
    EXPECT_EQ(main.tvMain->topLevelItemCount(), 0);
    EXPECT_TRUE(main.Label1->text().contains(QStringLiteral("Szenario abgelehnt")))
        << main.Label1->text().toStdString();
    EXPECT_TRUE(main.Label1->text().contains(QStringLiteral("no-such-file.bsd"))) << main.Label1->text().toStdString();
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip D idcode=0x1D100FFF irlen=4"), 0) << vsim_last_error();
    main.WndCallback();
    EXPECT_EQ(main.tvMain->topLevelItemCount(), 1);
    EXPECT_FALSE(main.Label1->text().contains(QStringLiteral("abgelehnt")));
}

// A chip that disagrees with its file (an inline chip without the boundary register its file
// describes) is marked in the tree, in colour and in italics, and its tool tip says so.
TEST_F(ShellTest, ChipThatDisagreesWithItsFileIsMarkedInTheTree) {
    ASSERT_EQ(vsim_load_scenario_file(VANTREL_SOURCE_DATA_DIR "/demo.scenario"), 0) << vsim_last_error();
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, kOneChip), 1) << vsim_last_error();
    TfMain &main = makeMain();
    QTreeWidgetItem *honest = nullptr, *lying = nullptr;
    for (int i = 0; i < main.tvMain->topLevelItemCount(); ++i) {
        QTreeWidgetItem *adapter = main.tvMain->topLevelItem(i);
        if (adapter->childCount() == 5) honest = adapter->child(0);
        if (adapter->childCount() == 1) lying = adapter->child(0);
    }
    ASSERT_TRUE(honest && lying);
    EXPECT_TRUE(lying->font(0).italic());
    EXPECT_TRUE(lying->toolTip(0).contains(QStringLiteral("Weicht von seiner BSDL-Datei ab")));
    EXPECT_FALSE(honest->font(0).italic());
    EXPECT_FALSE(honest->toolTip(0).contains(QStringLiteral("Weicht")));
}
