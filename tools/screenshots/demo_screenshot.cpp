// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_screenshot.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "demo_mode.h"
#include "error_application.h"
#include "link/libusb_binding.h"
#include "main_window.h"
#include "scan_chain_panel.h"

namespace vantrel {

int runDemoScreenshots(int argc, char **argv, const char *program, QSize size,
                       const std::function<int(TfMain &, TfScanChain &, const QDir &out)> &shots) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", program);
        return 2;
    }
    restartWithProbeSimulator(argv);  // the demo board's FTDI probe too
    const QDir out(QString::fromLocal8Bit(argv[1]));
    char demo[] = "--demo";
    char *demoArgs[] = {argv[0], demo};
    applyDemoMode(2, demoArgs);
    LoadDLL();
    int result = 0;
    {
        TApplication app(argc, argv);
        QTemporaryDir config;  // never touch the user's own settings
        TfMain main(MainPaths{config.path(), {}, {}, {}});
        main.resize(size);
        main.show();
        QCoreApplication::processEvents();
        if (main.Panels().isEmpty() || !main.Panels().first()->node()) {
            std::fprintf(stderr, "no simulated adapter found\n");
            result = 1;
        } else {
            result = shots(main, *main.Panels().first(), out);
        }
    }
    UnloadDLL();
    return result;
}

void chooseInPanel(TfMain &main, TfScanChain &panel, int device, const QString &package, const QString &instruction) {
    main.tvMain->setCurrentItem(panel.node()->child(device));
    panel.ui().cbPinout->setCurrentIndex(panel.ui().cbPinout->findText(package));
    panel.cbPinoutChange();
    panel.ui().cbInstruction->setCurrentIndex(panel.ui().cbInstruction->findText(instruction));
    panel.cbInstructionChange();
}

}  // namespace vantrel
