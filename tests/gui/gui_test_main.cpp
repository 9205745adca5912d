// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the widget tests: offscreen platform, fixed English locale, one QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <locale>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::locale::global(std::locale::classic());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
