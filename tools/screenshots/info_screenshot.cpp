// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the info dialog's System page after a real benchmark run on this machine.
// Usage: info_screenshot <output.png>   (runs on any platform, e.g. QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

#include "info_dialog.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: info_screenshot <output.png>\n");
        return 2;
    }
    vantrel::TfInfo dialog;
    dialog.ProgramName = QStringLiteral("Vantrel Boundary Scan Tool");
    dialog.Version = 1.0;
    dialog.Copyright = QStringLiteral("Copyright (c) 2026 Vantrel");
    dialog.SetLanguage();
    dialog.WaitForClock();
    dialog.PageControl1->setCurrentWidget(dialog.tsSystem);
    dialog.show();
    dialog.bBenchmarkClick();
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
