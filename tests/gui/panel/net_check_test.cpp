// SPDX-License-Identifier: GPL-3.0-or-later
// "Netz dieses Pins finden" in the pin menu of the demo board: the pins found listed in a dialog and
// counted in the status line, the chain left in EXTEST with its outputs released (the instruction box
// says so), a pin that would enable others refused with the error shown, and a double-click on a
// pin found shows it.
#include <QListWidget>
#include <QMenu>

#include "net_dialog.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

QAction *netAction(const QMenu &menu) {
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Netz dieses Pins finden")) return a;
    return nullptr;
}

class NetMenuTest : public DemoPanelTest {
protected:
    // Opens U1's menu on the pin (DIP40, under SAMPLE) and chooses the entry.
    void findNetOf(const QString &label) {
        choose(*panel, 0, QStringLiteral("DIP40"), QStringLiteral("SAMPLE"));
        QTreeWidgetItem *item = node(*panel, label);
        ASSERT_NE(item, nullptr) << label.toStdString();
        TJTAGPin *pin = nodePin(item);
        std::unique_ptr<QMenu> menu(panel->pinDrive().menuFor(pin, panel));
        QAction *entry = netAction(*menu);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
    }
};

TEST_F(NetMenuTest, ListsThePinsOnTheNetAndLeavesTheChainInExtest) {
    findNetOf(QStringLiteral("PA0"));  // U1.PA(0) and U3.PA(0), a bidirectional bus
    auto *dialog = panel->findChild<NetDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->list()->count(), 1);
    EXPECT_TRUE(dialog->list()->item(0)->text().startsWith(QStringLiteral("VT32M.PA(0) [")))
        << dialog->list()->item(0)->text().toStdString();
    EXPECT_TRUE(dialog->summary().startsWith(QStringLiteral("Netz von VT40D.PA(0): VT32M.PA(0) [")))
        << dialog->summary().toStdString();
    EXPECT_TRUE(panel->ui().lStatusRate->text().startsWith(
        QStringLiteral("Netz von VT40D.PA(0): 1 Pin(s) gefunden; alle Bausteine in EXTEST")))
        << panel->ui().lStatusRate->text().toStdString();
    EXPECT_EQ(panel->ui().cbInstruction->currentText(), QStringLiteral("EXTEST"));
    for (const char *chip : {"U1", "U2", "U3", "U4", "U5"}) {
        EXPECT_STREQ(vsim_chip_instruction_name(chip), "EXTEST") << chip;
        EXPECT_EQ(vsim_chip_enabled_outputs(chip, nullptr, 0), 0) << chip;
    }

    // A double-click on the entry shows U3 with its pin selected.
    Q_EMIT dialog->list()->itemDoubleClicked(dialog->list()->item(0));
    EXPECT_EQ(panel->selectedDevice(), panel->GetDevices(2));
    const TJTAGPin *current = panel->pinTree().currentPin();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->FName, "PA(0)");
    EXPECT_EQ(current->FParent->FParent, panel->GetDevices(2));
}

// U1's port B has one enable for all eight pins (wired to U2's port B): driving one would drive all,
// so the check is refused, the error names the others and nothing changes on the board.
TEST_F(NetMenuTest, RefusesAPinWhoseControlCellSwitchesOthers) {
    QStringList shown;
    application().SetErrorSink([&](const QString &m) { shown << m; });
    findNetOf(QStringLiteral("PB0"));
    application().SetErrorSink({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("Das Netz von VT40D.PB(0) wird nicht gesucht: seine Steuerzelle "
                                           "schaltet auch PB(1)")))
        << shown[0].toStdString();
    EXPECT_EQ(panel->findChild<NetDialog *>(), nullptr);
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "SAMPLE");
    EXPECT_STREQ(vsim_chip_instruction_name("U2"), "IDCODE");
    EXPECT_EQ(panel->ui().cbInstruction->currentText(), QStringLiteral("SAMPLE"));
}

}  // namespace
