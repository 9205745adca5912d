// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window in demo mode (a DIP chip, a TQFP chip, then the ball-grid chip in its
// LQFP, QFN and BGA packages, at the default window size and zoomed in, after a few shifts with
// pins switched; a chip of the FTDI probe; a pin's context menu; a tool tip; the status bar; the panel in English) into
// PNG files, for the documentation: shell_screenshot <output folder>. With --checks DEVICE PACKAGE FILE [WIDTHxHEIGHT]
// it shows only that device of the chain of the scenario named by VANTREL_SIM_SCENARIO (say one whose BSDL file lies,
// or a chip of another maker, with VANTREL_BSDL_LIBRARY naming the folder of its file) in a window of that size
// (1100x760 unless given) and saves FILE, nothing else. With --candidates DEVICE FILE [WIDTHxHEIGHT] it shows
// that device of such a scenario, one that several files of the library match, with the box of its BSDL
// files open, at the window's default size unless given.
// With --drive DEVICE PACKAGE FILE PIN=1|0 ... it puts that
// device of the scenario's chain under EXTEST, drives the pins named, shifts twice and saves FILE with the first
// pin's tool tip in the tree (a scenario with a short shows the pin in conflict).
// With --interconnect BOARD FILE [ROW] it runs the interconnect test of the scenario's board (its board
// file BOARD) in the dialog, selects the fault in that row (the first unless given) and saves the
// dialog as FILE.
// With --svf SVF FILE it plays SVF on the scenario's first adapter in "SVF abspielen" and saves the
// dialog with its verdict as FILE.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo_screenshot.h"
#include "error_box.h"
#include "interconnect_dialog.h"
#include "main_window.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "paint_box.h"
#include "pin_drive_menu.h"
#include "pin_search.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "svf_play_dialog.h"
#include "tck_control.h"
#include "text/program_dir.h"
#include "waveform_dock.h"

namespace {

using namespace vantrel;

// Chooses the device, the package and EXTEST, switches every n-th output pin and shifts a few times.
void showDevice(TfMain &main, TfScanChain &panel, int device, const QString &package, int every) {
    chooseInPanel(main, panel, device, package, QStringLiteral("EXTEST"));
    // Output pins in turn: on, off, tristate (one, two or three double-clicks), skipping some.
    int n = 0;
    for (QTreeWidgetItemIterator it(panel.ui().tvPins); *it; ++it) {
        const TJTAGPin *pin = nodePin(*it);
        if (!pin || (pin->GetType() != BFOUTPUT3 && pin->GetType() != BFBIDIR)) continue;
        if (n++ % every == every - 1) continue;
        panel.ui().tvPins->setCurrentItem(*it);
        for (int clicks = 0; clicks <= n % 3; ++clicks) panel.tvPinsDblClick();
    }
    for (int i = 0; i < 3; ++i) panel.acSingleShiftExecute();
    panel.ui().tvPins->scrollToTop();
    // The waveform dock as its timer would have drawn it by now.
    if (auto *dock = main.findChild<WaveformDock *>()) dock->Update();
}

// The window with a widget drawn over it at pos (a menu or a tool tip, which are windows of their own).
QImage withOverlay(QWidget &window, QWidget &overlay, QPoint pos) {
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(pos, overlay.grab());
    return image;
}

QWidget *shownToolTip() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}

// The context menu of PB3 on the DIP chip (its control cell serves all of port B).
bool contextMenuShot(TfMain &main, TfScanChain &panel, const QString &file) {
    QTreeWidgetItem *pb3 = nullptr;
    for (QTreeWidgetItemIterator it(panel.ui().tvPins); *it && !pb3; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("PB3 ["))) pb3 = *it;
    if (!pb3) return false;
    panel.ui().tvPins->setCurrentItem(pb3);
    std::unique_ptr<QMenu> menu(panel.pinDrive().menuFor(nodePin(pb3), &main));
    const QRect row = panel.ui().tvPins->visualItemRect(pb3);
    const QPoint at = panel.ui().tvPins->viewport()->mapTo(&main, row.center() + QPoint(20, 0));
    menu->popup(main.mapToGlobal(at));
    QCoreApplication::processEvents();
    const bool saved = withOverlay(main, *menu, at).save(file);
    menu->hide();
    return saved;
}

// The tool tip of the reset button.
bool toolTipShot(TfMain &main, TfScanChain &panel, const QString &file) {
    QPoint at = panel.ui().SpeedButton3->mapTo(&main, QPoint(16, 36));
    QToolTip::showText(main.mapToGlobal(at), panel.ui().acReset->toolTip(), panel.ui().SpeedButton3);
    QCoreApplication::processEvents();
    QWidget *tip = shownToolTip();
    if (tip) at.setX(qBound(0, at.x(), main.width() - tip->width()));  // the whole tip inside the picture
    const bool saved = tip && withOverlay(main, *tip, at).save(file);
    QToolTip::hideText();
    return saved;
}

// The chain's chips identified in the BSDL folders VANTREL_BSDL_LIBRARY names (one, or several
// joined by the platform's list separator), if any, beside the program's data folder; the index of
// the device text names, or -1 (said on stderr).
int deviceOfScenario(TfScanChain &panel, const char *text) {
    if (const char *library = std::getenv("VANTREL_BSDL_LIBRARY")) {
        panel.SetLibrary(QString::fromLocal8Bit(library).split(QDir::listSeparator(), Qt::SkipEmptyParts));
        panel.Enumerate();
    }
    const int device = std::atoi(text);
    if (device >= 0 && device < panel.node()->childCount()) return device;
    std::fprintf(stderr, "no device %s in the chain\n", text);
    return -1;
}

// One device (device, package, file) into that file.
int renderDevice(TfMain &main, TfScanChain &panel, const QDir &out, char **shot) {
    const int device = deviceOfScenario(panel, shot[0]);
    if (device < 0) return 1;
    showDevice(main, panel, device, QString::fromLocal8Bit(shot[1]), 5);
    QCoreApplication::processEvents();
    return main.grab().save(out.filePath(QString::fromLocal8Bit(shot[2]))) ? 0 : 1;
}

// A chip several files of the library match, its box of files opened over the window.
int renderCandidates(TfMain &main, TfScanChain &panel, const QDir &out, char **shot) {
    if (const char *library = std::getenv("VANTREL_BSDL_LIBRARY"))
        main.SetBSDLFolders({QString::fromLocal8Bit(library)});
    const int device = std::atoi(shot[0]);
    if (device < 0 || device >= panel.node()->childCount()) {
        std::fprintf(stderr, "no device %s in the chain\n", shot[0]);
        return 1;
    }
    main.tvMain->setCurrentItem(panel.node()->child(device));
    QComboBox *box = panel.ui().cbBSDLFile;
    if (box->isHidden()) {
        std::fprintf(stderr, "device %s has no choice of BSDL files\n", shot[0]);
        return 1;
    }
    box->showPopup();
    QCoreApplication::processEvents();
    QWidget *popup = box->view()->window();
    // Drawn where a list box opens below its box (the offscreen platform places windows nowhere).
    const bool saved = withOverlay(main, *popup, box->mapTo(&main, QPoint(0, box->height())))
                           .save(out.filePath(QString::fromLocal8Bit(shot[1])));
    box->hidePopup();
    return saved ? 0 : 1;
}

// One device (device, package, file, then PIN=1|0 ...) under EXTEST with those pins driven, shifted
// twice: the first pass puts the levels out, the second reads back what the board made of them.
int renderDriven(TfMain &main, TfScanChain &panel, const QDir &out, char **shot, int pinCount) {
    const int device = deviceOfScenario(panel, shot[0]);
    if (device < 0) return 1;
    chooseInPanel(main, panel, device, QString::fromLocal8Bit(shot[1]), QStringLiteral("EXTEST"));
    QTreeWidgetItem *first = nullptr;
    for (int i = 0; i < pinCount; ++i) {
        const QString request = QString::fromLocal8Bit(shot[3 + i]);
        const QString name = request.section(QLatin1Char('='), 0, 0), level = request.section(QLatin1Char('='), 1);
        TJTAGPin *pin = panel.selectedDevice()->FPins->GetPin(name.toStdString());
        if (!pin || (level != QStringLiteral("1") && level != QStringLiteral("0")) ||
            !panel.pinDrive().drive(pin, level == QStringLiteral("1") ? JSON : JSOFF)) {
            std::fprintf(stderr, "cannot drive %s (PIN=1 or PIN=0, a pin that drives)\n", shot[3 + i]);
            return 1;
        }
        if (!first) first = panel.pinTree().nodeOf(pin);
    }
    panel.acSingleShiftExecute();
    panel.acSingleShiftExecute();
    if (!first) return 1;
    panel.ui().tvPins->setCurrentItem(first);
    panel.ui().tvPins->scrollToItem(first, QAbstractItemView::PositionAtCenter);
    // The picture zoomed in around the first pin, so that its marks are seen at the documentation's size.
    const TRect r = nodePin(first)->FDrawable->FRect;
    panel.ui().pbPins->ZoomAt(QPointF((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0), 2.5);
    QCoreApplication::processEvents();
    const QRect row = panel.ui().tvPins->visualItemRect(first);
    // The tip below the rows of the pins driven, which stay in sight.
    QPoint at = panel.ui().tvPins->viewport()->mapTo(&main, row.bottomLeft() + QPoint(40, pinCount * row.height() + 4));
    QToolTip::showText(main.mapToGlobal(at), first->toolTip(0), panel.ui().tvPins);
    QCoreApplication::processEvents();
    QWidget *tip = shownToolTip();
    if (tip) at.setX(qBound(0, at.x(), main.width() - tip->width()));
    const QString file = out.filePath(QString::fromLocal8Bit(shot[2]));
    const bool saved = tip ? withOverlay(main, *tip, at).save(file) : main.grab().save(file);
    QToolTip::hideText();
    return saved ? 0 : 1;
}

// The interconnect dialog after a run on the scenario's board, a fault selected (board file, file, row).
int renderInterconnect(TfMain &main, TfScanChain &panel, const QDir &out, char **shot, int row) {
    if (deviceOfScenario(panel, "0") < 0) return 1;
    SetErrorSink([](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    main.tvMain->setCurrentItem(panel.node());
    main.miInterconnect->trigger();
    auto *dialog = main.findChild<InterconnectDialog *>();
    if (!dialog) return 1;
    dialog->setBoardFile(QString::fromLocal8Bit(shot[0]));  // as given: the picture shows no folder of this machine
    dialog->startTest();
    QTreeWidget *faults = dialog->faultTable();
    if (!dialog->hasReport() || row >= faults->topLevelItemCount()) {
        std::fprintf(stderr, "no fault in row %d: %s\n", row, qPrintable(dialog->summary()));
        return 1;
    }
    faults->setCurrentItem(faults->topLevelItem(row));
    QCoreApplication::processEvents();
    return dialog->grab().save(out.filePath(QString::fromLocal8Bit(shot[1]))) ? 0 : 1;
}

// "SVF abspielen" after the play of a file on the scenario's first adapter (svf file, file).
int renderSvfPlay(TfMain &main, TfScanChain &panel, const QDir &out, char **shot) {
    main.tvMain->setCurrentItem(panel.node());
    SvfPlayDialog *dialog = main.PlaySvf(&panel, QString::fromLocal8Bit(shot[0]));  // as given: no folder shown
    if (!dialog) return 1;
    while (dialog->running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return dialog->grab().save(out.filePath(QString::fromLocal8Bit(shot[1]))) ? 0 : 1;
}

// The demo board's FTDI probe at the window's default size: its node beside the adapter's, its
// first chip under EXTEST, and a TCK the probe had to round.
bool probeShot(TfMain &main, const QString &file) {
    TfScanChain *probe = nullptr;
    for (TfScanChain *panel : main.Panels())
        if (panel->ui().tckControl) probe = panel;
    if (!probe || probe->node()->childCount() == 0) {
        std::fprintf(stderr, "no simulated FTDI probe with a chain found\n");
        return false;
    }
    main.resize(671, 495);
    showDevice(main, *probe, 0, QStringLiteral("TQFP44"), 3);
    probe->ui().tckControl->choose(QStringLiteral("7 MHz"));
    QCoreApplication::processEvents();
    return main.grab().save(file);
}

// The panel's pictures of the demo board.
int renderPanel(TfMain &main, TfScanChain &panel, const QDir &out) {
    int result = 0;
    const struct {
        int device;
        const char *package;
        int every;
        const char *file;
    } shots[] = {{0, "DIP40", 5, "main-dip.png"}, {3, "TQFP100", 5, "main-tqfp.png"}};
    for (const auto &shot : shots) {
        showDevice(main, panel, shot.device, QString::fromLatin1(shot.package), shot.every);
        QCoreApplication::processEvents();
        if (!main.grab().save(out.filePath(QString::fromLatin1(shot.file)))) result = 1;
    }
    // The ball-grid demo chip in each of its packages: at the window's default size, then
    // in a larger window zoomed in around a point of the picture, with a pin
    // found by the search box and outlined.
    const struct {
        const char *package, *file, *zoomedFile, *search;
        double x, y, zoom;  // the zoom centre, as a share of the picture's size, and the zoom
    } packages[] = {{"LQFP64", "main-lqfp.png", "main-lqfp-zoomed.png", "PC3", 0.7, 0.7, 1.8},
                    {"QFN64", "main-qfn.png", "main-qfn-zoomed.png", "PA2", 0.3, 0.3, 1.8},
                    {"BGA64", "main-bga.png", "main-bga-zoomed.png", "PB2", 0.75, 0.3, 2.2}};
    for (const auto &shot : packages) {
        main.resize(671, 495);
        panel.ui().pbPins->Fit();
        panel.ui().edPinSearch->clear();
        showDevice(main, panel, 4, QString::fromLatin1(shot.package), 4);
        QCoreApplication::processEvents();
        if (!main.grab().save(out.filePath(QString::fromLatin1(shot.file)))) result = 1;
        main.resize(1100, 760);
        QCoreApplication::processEvents();
        panel.ui().pbPins->ZoomAt(QPointF(panel.ui().pbPins->width() * shot.x, panel.ui().pbPins->height() * shot.y),
                                  shot.zoom);
        panel.ui().edPinSearch->setText(QString::fromLatin1(shot.search));
        panel.ui().edPinSearch->Search(false);
        QCoreApplication::processEvents();
        if (!main.grab().save(out.filePath(QString::fromLatin1(shot.zoomedFile)))) result = 1;
    }
    if (!probeShot(main, out.filePath(QStringLiteral("main-ftdi.png")))) result = 1;
    main.tvMain->setCurrentItem(panel.node());
    // The package view's help: colours and tree icons.
    QLabel legend;
    legend.setText(packageLegend());
    legend.setMargin(6);
    legend.adjustSize();
    if (!legend.grab().save(out.filePath(QStringLiteral("package-legend.png")))) result = 1;
    main.resize(1100, 760);
    panel.ui().pbPins->Fit();
    panel.ui().edPinSearch->clear();
    showDevice(main, panel, 0, QStringLiteral("DIP40"), 5);
    QCoreApplication::processEvents();
    if (!contextMenuShot(main, panel, out.filePath(QStringLiteral("panel-context-menu.png")))) result = 1;
    if (!toolTipShot(main, panel, out.filePath(QStringLiteral("panel-tooltip.png")))) result = 1;
    // The status bar while the continuous shift runs.
    int cycles = 0;
    QObject::connect(&panel.shifter(), &ShiftController::cycleDone, &panel, [&] {
        if (++cycles == 100000 || panel.shifter().cycleRate() > 0) {
            panel.showLatest();
            main.grab().save(out.filePath(QStringLiteral("panel-status-bar.png")));
            panel.ui().sbContinousShift->click();
        }
    });
    panel.ui().sbContinousShift->click();
    // The panel in English.
    if (QAction *english = [&]() -> QAction * {
            for (QAction *a : main.miLanguage->actions())
                if (a->text() == QStringLiteral("English")) return a;
            return nullptr;
        }()) {
        english->trigger();
        QCoreApplication::processEvents();
        if (!main.grab().save(out.filePath(QStringLiteral("panel-english.png")))) result = 1;
    } else {
        std::fprintf(stderr, "no English in the language list\n");
        result = 1;
    }
    return result;
}

}  // namespace

int main(int argc, char **argv) {
    const bool checksShot = (argc == 6 || argc == 7) && std::string(argv[2]) == "--checks";
    const bool candidatesShot = (argc == 5 || argc == 6) && std::string(argv[2]) == "--candidates";
    const bool driveShot = argc >= 7 && std::string(argv[2]) == "--drive";
    const bool interconnectShot = (argc == 5 || argc == 6) && std::string(argv[2]) == "--interconnect";
    const bool svfShot = argc == 5 && std::string(argv[2]) == "--svf";
    QSize size = candidatesShot ? QSize(960, 680) : QSize(1100, 760);
    if ((checksShot || candidatesShot || driveShot || interconnectShot || svfShot) &&
        !std::getenv("VANTREL_SIM_SCENARIO")) {
        std::fprintf(stderr, "%s needs VANTREL_SIM_SCENARIO\n", argv[2]);
        return 2;
    }
    if (interconnectShot)
        return runDemoScreenshots(
            argc, argv, "shell_screenshot", size, [&](TfMain &main, TfScanChain &panel, const QDir &out) {
                return renderInterconnect(main, panel, out, argv + 3, argc == 6 ? std::atoi(argv[5]) : 0);
            });
    if (svfShot)
        return runDemoScreenshots(argc, argv, "shell_screenshot", size,
                                  [&](TfMain &main, TfScanChain &panel, const QDir &out) {
                                      return renderSvfPlay(main, panel, out, argv + 3);
                                  });
    if (driveShot)
        return runDemoScreenshots(argc, argv, "shell_screenshot", size,
                                  [&](TfMain &main, TfScanChain &panel, const QDir &out) {
                                      return renderDriven(main, panel, out, argv + 3, argc - 6);
                                  });
    const int sizeArgument = checksShot ? 7 : candidatesShot ? 6 : 0;
    if (sizeArgument && argc == sizeArgument &&
        std::sscanf(argv[sizeArgument - 1], "%dx%d", &size.rwidth(), &size.rheight()) != 2) {
        std::fprintf(stderr, "the window size is WIDTHxHEIGHT, not %s\n", argv[sizeArgument - 1]);
        return 2;
    }
    if (candidatesShot)
        return runDemoScreenshots(argc, argv, "shell_screenshot", size,
                                  [&](TfMain &main, TfScanChain &panel, const QDir &out) {
                                      return renderCandidates(main, panel, out, argv + 3);
                                  });
    if (checksShot)
        return runDemoScreenshots(argc, argv, "shell_screenshot", size,
                                  [&](TfMain &main, TfScanChain &panel, const QDir &out) {
                                      return renderDevice(main, panel, out, argv + 3);
                                  });
    return runDemoScreenshots(argc, argv, "shell_screenshot", size, renderPanel);
}
