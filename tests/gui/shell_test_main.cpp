// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the program's window tests: like the widget tests' main, but with the program's own
// application object, whose central error handling the tests observe.
#include <gtest/gtest.h>

#include <QLocale>
#include <locale>

#include "error_application.h"

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::locale::global(std::locale::classic());
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
