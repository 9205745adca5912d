// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the USB library is loaded before the main window exists and released after it.
#include "demo_mode.h"
#include "error_application.h"
#include "image_lists.h"
#include "link/libusb_binding.h"
#include "main_window.h"

int main(int argc, char **argv) {
    if (vantrel::demoRequested(argc, argv)) vantrel::restartWithProbeSimulator(argv);
    vantrel::applyDemoMode(argc, argv);
    vantrel::LoadDLL();
    int result = 0;
    {
        vantrel::TApplication app(argc, argv);
        app.setApplicationDisplayName(QStringLiteral("Vantrel Boundary Scan Tool"));
        app.setWindowIcon(QIcon(vantrel::mainImages()[2]));
        vantrel::TfMain fMain;
        fMain.show();
        result = app.exec();
    }
    vantrel::UnloadDLL();
    return result;
}
