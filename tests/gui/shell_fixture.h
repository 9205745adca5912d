// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture of the program's window tests: the simulated adapter library loaded through the USB
// binding, a settings folder of the test's own, and helpers that drive the main window and panel.
// Every test also checks that no exception left an action for the event loop.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "drawing/package_model.h"
#include "error_application.h"
#include "link/libusb_binding.h"
#include "main_window.h"
#include "model/jtag_device.h"
#include "pin_drive_menu.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "sim_fixture.h"
#include "vantrel_usbsim.h"
#ifdef VANTREL_GUI_TEST_USB1SIM
#include "vantrel_usb1sim.h"
#endif

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantrel::test::loadSimulatorLibrary();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FConfig.isValid());
#ifdef VANTREL_GUI_TEST_USB1SIM
        usb1sim_reset();  // no FTDI probe unless the test adds one (else the stand-in plays the demo board's)
#endif
        FUncaught = application().UncaughtCount();
    }
    void TearDown() override {
        EXPECT_EQ(application().UncaughtCount(), FUncaught) << "an exception left an action for the event loop";
        FMain.reset();
        vantrel::test::unloadSimulatorLibrary();
#ifdef VANTREL_GUI_TEST_USB1SIM
        usb1sim_reset();
#endif
    }

    // The demo board: one adapter with VT40D (DIP40), VT44Q, VT32M, VT100Q and VT64B (BGA64), wired together.
    static void loadDemoBoard() {
        ASSERT_EQ(vsim_load_scenario_file(VANTREL_SOURCE_DATA_DIR "/demo.scenario"), 0) << vsim_last_error();
    }
    // A main window over the simulated world, shown, with the given language list (default: none).
    vantrel::TfMain &makeMain(const QString &languagesFile = QStringLiteral("no-such-file")) {
        FMain = std::make_unique<vantrel::TfMain>(vantrel::MainPaths{FConfig.path(), languagesFile, {}, {}});
        FMain->show();
        return *FMain;
    }
    vantrel::TfScanChain &onlyPanel() {
        EXPECT_EQ(FMain->Panels().size(), 1);
        return *FMain->Panels().first();
    }
    // Chooses device idx through its tree node, then the package and the instruction.
    void choose(vantrel::TfScanChain &panel, int idx, const QString &package, const QString &instruction) {
        FMain->tvMain->setCurrentItem(panel.node()->child(idx));
        ASSERT_EQ(panel.selectedDevice(), panel.GetDevices(idx));
        panel.ui().cbPinout->setCurrentIndex(panel.ui().cbPinout->findText(package));
        ASSERT_GE(panel.ui().cbPinout->currentIndex(), 0) << package.toStdString();
        panel.cbPinoutChange();
        panel.ui().cbInstruction->setCurrentIndex(panel.ui().cbInstruction->findText(instruction));
        panel.cbInstructionChange();
        ASSERT_EQ(panel.selectedDevice()->FInstruction, instruction.toStdString());
    }
    // The top-level or child node whose text starts with label followed by " [".
    static QTreeWidgetItem *node(vantrel::TfScanChain &panel, const QString &label) {
        const auto found = panel.ui().tvPins->findItems(
            label + QStringLiteral(" ["), Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return found.isEmpty() ? nullptr : found.first();
    }

    static vantrel::TApplication &application() {
        return *qobject_cast<vantrel::TApplication *>(QCoreApplication::instance());
    }

    QTemporaryDir FConfig;
    std::unique_ptr<vantrel::TfMain> FMain;
    int FUncaught = 0;  // exceptions TApplication::notify had caught before the test
};

// One VT40D whose port B is wired to its own port D, so EXTEST on PB shows on the inputs PD, in a
// main window of 1000 x 700 with its only panel in `panel`. (The device model addresses the chip's
// registers as the only device of its chain.)
class LoopbackPanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        std::string chain = "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd";
        for (int i = 0; i < 8; ++i) chain += "; net U1.PB(" + std::to_string(i) + ") U1.PD(" + std::to_string(i) + ")";
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain.c_str()), 0) << vsim_last_error();
        makeMain().resize(1000, 700);
        QCoreApplication::processEvents();
        panel = &onlyPanel();
    }
    vantrel::TfScanChain *panel = nullptr;
};

// The demo board in a main window of the default size, with its only panel in `panel`.
class DemoPanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        loadDemoBoard();
        makeMain();
        panel = &onlyPanel();
    }
    vantrel::TfScanChain *panel = nullptr;
};
