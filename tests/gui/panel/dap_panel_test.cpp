// SPDX-License-Identifier: GPL-3.0-or-later
// CMSIS-DAP probes in the window, on the libusb-1.0 stand-in: a version 1 probe (64-byte HID
// reports) and a version 2 probe (512-byte bulk packets), each with a chain of two vendor chips of
// the corpus wired by a net. The window finds and names them, reads their chains, drives a pin of
// one chip through the probe and reads it back through the other; probes plugged in and pulled
// while the window runs come and go at the next scan.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <string>

#include "probe/cmsisdap/dap_probe.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

QStringList childTexts(const QTreeWidgetItem *node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
    return texts;
}

const char *const atmega = "/atmel/ATMEGA128.bsdl";
const char *const stm32 = "/st/STM32F405_415_407_417_LQFP64.bsd";

std::string corpus(const char *file) {
    return std::string(VANTREL_CORPUS_DIR) + file;
}

// Probe n's chain: the ATmega128 nearest TDO, the STM32F405 (its core driving nothing) behind it,
// the ATmega's PB(0) and PB(1) wired to the STM32's PA0 and PA1.
std::string dapProbe(int version, int packetSize, int bus, const std::string &extra = {}) {
    const std::string n = std::to_string(version);
    return "cmsisdap version=" + n + " serial=DAPV" + n + " packet_size=" + std::to_string(packetSize) +
           " bus=" + std::to_string(bus) + " device=" + std::to_string(bus + 1) + extra + "\n" + "chip M" + n +
           " bsdl=" + corpus(atmega) + "\nchip S" + n + " bsdl=" + corpus(stm32) + " core=off\n" + "net M" + n +
           ".PB(0) S" + n + ".PA0\nnet M" + n + ".PB(1) S" + n + ".PA1\n";
}

struct ProbeCase {
    int version, packetSize, bus;
    const char *node;  // the start of its node's text
};
const ProbeCase probeCases[] = {
    {1, 64, 3, "Vantrel CMSIS-DAP, CMSIS-DAP, Seriennummer DAPV1 (Bus 3, Gerät 4)"},
    {2, 512, 5, "Vantrel CMSIS-DAP, CMSIS-DAP, Seriennummer DAPV2 (Bus 5, Gerät 6)"},
};

}  // namespace

// The vendor chips' files in a data folder of the test's own, so the window identifies them.
class DapPanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FData.isValid());
        const QDir data(FData.path());
        for (const char *file : {atmega, stm32}) {
            const QString from = QString::fromStdString(corpus(file));
            ASSERT_TRUE(QFile::link(from, data.filePath(QFileInfo(from).fileName()))) << file;
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DATA_DIR "/idcodes.dat"), data.filePath("idcodes.dat")));
    }
    static void loadBoard(const std::string &text) {
        ASSERT_EQ(usb1sim_load_scenario_text(text.c_str(), VANTREL_SOURCE_DATA_DIR), 0) << usb1sim_last_error();
    }
    TfMain &openMain() {
        FMain = std::make_unique<TfMain>(MainPaths{FConfig.path(), QStringLiteral("no-such-file"), {}, FData.path()});
        FMain->resize(1000, 700);
        FMain->show();
        return *FMain;
    }
    TfScanChain *panelNamed(const QString &start) const {
        for (int i = 0; i < FMain->tvMain->topLevelItemCount(); ++i)
            if (FMain->tvMain->topLevelItem(i)->text(0).startsWith(start))
                return TfMain::nodePanel(FMain->tvMain->topLevelItem(i));
        return nullptr;
    }
    // Chooses the device whose name starts with `device`, its default package, and the instruction.
    void chooseByName(TfScanChain &panel, const QString &device, const QString &instruction) {
        const int idx = panel.ui().cbDevices->findText(device, Qt::MatchStartsWith);
        ASSERT_GE(idx, 0) << device.toStdString();
        FMain->tvMain->setCurrentItem(panel.node()->child(idx));
        ASSERT_EQ(panel.selectedDevice(), panel.GetDevices(idx));
        ASSERT_GT(panel.ui().tvPins->topLevelItemCount(), 0);
        panel.ui().cbInstruction->setCurrentIndex(panel.ui().cbInstruction->findText(instruction));
        panel.cbInstructionChange();
        ASSERT_EQ(panel.selectedDevice()->FInstruction, instruction.toStdString());
    }
    static void shiftTwice(TfScanChain &panel) {
        panel.ui().acSingleShift->trigger();
        panel.ui().acSingleShift->trigger();
    }
    QTemporaryDir FData;
};

// Each probe in the tree with its chain; EXTEST on the ATmega drives PB(0) and PB(1) through the
// probe, opposite ways, and the STM32 under SAMPLE reads them back on PA0 and PA1, both levels.
TEST_F(DapPanelTest, EachVersionDrivesAPinAndReadsItBackOnItsNet) {
    loadBoard(dapProbe(1, 64, 3) + dapProbe(2, 512, 5));
    TfMain &main = openMain();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const ProbeCase &c = probeCases[p];
        SCOPED_TRACE("CMSIS-DAP v" + std::to_string(c.version));
        TfScanChain *panel = panelNamed(QString::fromUtf8(c.node));
        ASSERT_NE(panel, nullptr) << main.tvMain->topLevelItem(p)->text(0).toStdString();
        EXPECT_EQ(main.tvMain->topLevelItem(p)->text(0), QString::fromUtf8(c.node));
        EXPECT_TRUE(main.tvMain->topLevelItem(p)->toolTip(0).contains(QStringLiteral("CMSIS-DAP-Sonde an Bus")));
        const QStringList chips = childTexts(panel->node());
        ASSERT_EQ(chips.size(), 2) << chips.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(chips[0].startsWith(QStringLiteral("ATMEGA128"), Qt::CaseInsensitive)) << chips[0].toStdString();
        EXPECT_TRUE(chips[1].startsWith(QStringLiteral("STM32F405"))) << chips[1].toStdString();
        // Identified against their files: the tool tip names the file, not "no file found".
        EXPECT_TRUE(panel->node()->child(1)->toolTip(0).contains(QStringLiteral("STM32F405_415_407_417_LQFP64.bsd")));
        ASSERT_NE(panel->ui().tckControl, nullptr);
        EXPECT_EQ(dynamic_cast<const CmsisDapProbe *>(&panel->Probe())->packetSize(), c.packetSize);

        for (const TJTAGPinState level : {JSON, JSOFF, JSON}) {
            SCOPED_TRACE(level == JSON ? "PB(0) high" : "PB(0) low");
            chooseByName(*panel, QStringLiteral("ATMEGA128"), QStringLiteral("EXTEST"));
            TJTAGPin *pb0 = panel->selectedDevice()->FPins->GetPin("PB(0)");
            TJTAGPin *pb1 = panel->selectedDevice()->FPins->GetPin("PB(1)");
            ASSERT_TRUE(pb0 && pb1);
            ASSERT_TRUE(panel->pinDrive().drive(pb0, level));
            ASSERT_TRUE(panel->pinDrive().drive(pb1, level == JSON ? JSOFF : JSON));
            usb1sim_reset_counters(USB1SIM_ANY);
            shiftTwice(*panel);
            usb1sim_counters mine{}, other{};
            ASSERT_EQ(usb1sim_get_counters(p, &mine), 0);
            ASSERT_EQ(usb1sim_get_counters(1 - p, &other), 0);
            EXPECT_GT(mine.bulk_out, 0) << "the passes went through this probe";
            EXPECT_EQ(other.bulk_out, 0) << "and not through the other";

            chooseByName(*panel, QStringLiteral("STM32F405"), QStringLiteral("SAMPLE"));
            shiftTwice(*panel);
            ASSERT_TRUE(panel->LevelsCaptured());
            TJTAGPin *pa0 = panel->selectedDevice()->FPins->GetPin("PA0");
            TJTAGPin *pa1 = panel->selectedDevice()->FPins->GetPin("PA1");
            ASSERT_TRUE(pa0 && pa1);
            EXPECT_EQ(pa0->GetInState(), level);
            EXPECT_EQ(pa1->GetInState(), level == JSON ? JSOFF : JSON);
            const int high = 0, low = 1;  // the tree's images of a level read
            EXPECT_EQ(TreeImages::StateIndex(panel->pinTree().nodeOf(pa0)), level == JSON ? high : low);
            EXPECT_EQ(TreeImages::StateIndex(panel->pinTree().nodeOf(pa1)), level == JSON ? low : high);
        }
        // Released again, as a user leaves the board.
        chooseByName(*panel, QStringLiteral("ATMEGA128"), QStringLiteral("EXTEST"));
        ASSERT_TRUE(panel->pinDrive().drive(panel->selectedDevice()->FPins->GetPin("PB(0)"), JSTRISTATE));
        ASSERT_TRUE(panel->pinDrive().drive(panel->selectedDevice()->FPins->GetPin("PB(1)"), JSTRISTATE));
        panel->ui().acSingleShift->trigger();
    }
}

// A probe plugged in while the window runs gets its node and its chain at the next scan; pulled,
// its node and panel go and the others keep theirs; plugged in again, it comes back. The same for
// both versions.
TEST_F(DapPanelTest, ProbesPluggedInAndPulledComeAndGo) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip A idcode=0x1D040FFF irlen=4"), 0);
    loadBoard(dapProbe(1, 64, 3, " unplugged") + dapProbe(2, 512, 5, " unplugged"));
    TfMain &main = openMain();
    ASSERT_EQ(main.tvMain->topLevelItemCount(), 1);
    TfScanChain *adapter = panelNamed(QStringLiteral("Vantrel JTAG Interface"));
    ASSERT_NE(adapter, nullptr);
    for (int p = 0; p < 2; ++p) {
        const ProbeCase &c = probeCases[p];
        SCOPED_TRACE("CMSIS-DAP v" + std::to_string(c.version));
        const QString named = QStringLiteral("Vantrel CMSIS-DAP, CMSIS-DAP, Seriennummer DAPV%1").arg(c.version);
        ASSERT_EQ(usb1sim_plug(p), 0);
        main.WndCallback();
        ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
        QPointer<TfScanChain> probe(panelNamed(named));
        ASSERT_FALSE(probe.isNull());
        EXPECT_EQ(childTexts(probe->node()).size(), 2);
        EXPECT_EQ(main.Panels().first(), adapter);

        // Nothing changed: a scan keeps the panel and what it shows.
        FMain->tvMain->setCurrentItem(probe->node()->child(1));
        TJTAGDevice *shown = probe->selectedDevice();
        main.WndCallback();
        EXPECT_EQ(panelNamed(named), probe.data());
        EXPECT_EQ(probe->selectedDevice(), shown);

        ASSERT_EQ(usb1sim_unplug(p), 0);
        main.WndCallback();
        EXPECT_TRUE(probe.isNull());
        EXPECT_EQ(main.Panels(), QList<TfScanChain *>({adapter}));

        // Plugged in again: a new device (new address), a new node with its chain read.
        ASSERT_EQ(usb1sim_plug(p), 0);
        main.WndCallback();
        ASSERT_EQ(main.tvMain->topLevelItemCount(), 2);
        TfScanChain *back = panelNamed(named);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(childTexts(back->node()).size(), 2);
        EXPECT_TRUE(back->ui().lStatusError->text().isEmpty()) << back->ui().lStatusError->text().toStdString();
        ASSERT_EQ(usb1sim_unplug(p), 0);
        main.WndCallback();
        EXPECT_EQ(main.Panels(), QList<TfScanChain *>({adapter}));
    }
}
