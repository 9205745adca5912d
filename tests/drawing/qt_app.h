// SPDX-License-Identifier: GPL-3.0-or-later
// One GUI application for the Qt drawing tests, on the offscreen platform unless one is set.
#pragma once

#include <QGuiApplication>

namespace vantrel::test {

inline void ensureGuiApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "drawing_test";
    static char *argv[] = {name, nullptr};
    // Lives until the process ends; tearing it down at exit would race Qt's own clean-up.
    new QGuiApplication(argc, argv);
}

}  // namespace vantrel::test
