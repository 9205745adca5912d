// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings file and language menu.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QXmlStreamReader>
#include <map>

#include "error_application.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

// The attributes of CONFIG/TApplication/fMain in a settings file.
std::map<QString, QString> storedValues(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    std::map<QString, QString> values;
    while (xml.readNextStartElement()) {
        if (xml.name() == QStringLiteral("fMain")) {
            for (const auto &a : xml.attributes()) values[a.name().toString()] = a.value().toString();
            break;
        }
        if (xml.name() != QStringLiteral("CONFIG") && xml.name() != QStringLiteral("TApplication"))
            xml.skipCurrentElement();
    }
    return values;
}

void writeSettings(const QString &dir, const QString &attributes) {
    QFile f(QDir(dir).filePath(QStringLiteral("boundaryscantool.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        ("<?xml version=\"1.0\"?><CONFIG><TApplication><fMain " + attributes + "/></TApplication></CONFIG>").toUtf8());
}

QString writeLanguages(const QString &dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("languages.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Deutsch\nEnglish\n");
    return path;
}

}  // namespace

TEST_F(ShellTest, FirstStartUsesTheDesignAndWritesAllSixValuesOnClose) {
    TfMain &main = makeMain();
    // 960x680, as far as the screen has room for it.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize first(qMin(960, avail.width()), qMin(680, avail.height()));
    EXPECT_EQ(main.geometry().size(), first);
    EXPECT_GE(main.width(), qMin(900, avail.width()));
    EXPECT_EQ(main.pSelect->width(), 256);
    EXPECT_EQ(main.Language, QStringLiteral("Deutsch"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Vantrel Boundary Scan Tool"));
    EXPECT_FALSE(QFile::exists(main.SettingsFile()));
    EXPECT_TRUE(main.Label1->isVisible());  // no adapter
    main.close();
    const auto values = storedValues(main.SettingsFile());
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values.at("HDIVIDER"), "256");
    EXPECT_EQ(values.at("WIDTH"), QString::number(first.width()));
    EXPECT_EQ(values.at("HEIGHT"), QString::number(first.height()));
    EXPECT_EQ(values.at("LANGUAGE"), "Deutsch");
    EXPECT_EQ(values.at("LEFT"), QString::number(main.x()));
    EXPECT_EQ(values.at("TOP"), QString::number(main.y()));
}

TEST_F(ShellTest, StoredGeometryAppliesAndALettersOnlyTopKeepsTheDesignTop) {
    writeSettings(FConfig.path(),
                  QStringLiteral("TOP=\"abc\" LEFT=\"40\" WIDTH=\"700\" HEIGHT=\"600\" HDIVIDER=\"300\""));
    TfMain &main = makeMain();
    EXPECT_EQ(main.y(), 177);
    EXPECT_EQ(main.x(), 40);
    EXPECT_EQ(main.size(), QSize(700, 600));
    EXPECT_EQ(main.pSelect->width(), 300);
}

TEST_F(ShellTest, SettingsAreWrittenOnlyWhenAValueChanged) {
    makeMain().close();
    const QString file = FMain->SettingsFile();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("<!-- untouched -->\n");  // a rewrite would drop it
    f.close();
    FMain.reset();
    makeMain().close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("untouched"));
    f.close();
    FMain.reset();
    makeMain().resize(700, 500);
    FMain->close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("untouched"));  // a rewrite keeps what the program does not know
    EXPECT_EQ(storedValues(file).at("WIDTH"), "700");
}

TEST_F(ShellTest, MalformedSettingsFileGivesTheDefaultsAndIsReplacedOnClose) {
    QFile f(QDir(FConfig.path()).filePath(QStringLiteral("boundaryscantool.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<CONFIG><TApplication><fMain TOP=\"5\"");
    f.close();
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QStringList shown;
    app->SetErrorSink([&](const QString &m) { shown << m; });
    TfMain &main = makeMain();
    // The design's top, as far as the screen leaves room below it.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(main.y(), qMin(177, avail.bottom() + 1 - main.frameGeometry().height()));
    QCoreApplication::processEvents();
    app->SetErrorSink({});
    EXPECT_EQ(shown.size(), 1);
    main.close();
    EXPECT_EQ(storedValues(main.SettingsFile()).size(), 6u);
}

TEST_F(ShellTest, LanguageStoredInCapitalsChecksOnlyItsItemAndKeepsTheStoredText) {
    writeSettings(FConfig.path(), QStringLiteral("LANGUAGE=\"ENGLISH\""));
    TfMain &main = makeMain(writeLanguages(FConfig.path()));
    const auto items = main.miLanguage->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Deutsch"));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_EQ(main.Language, QStringLiteral("ENGLISH"));
}

TEST_F(ShellTest, ClickingLanguagesChecksOneAndStoresIt) {
    TfMain &main = makeMain(writeLanguages(FConfig.path()));
    const auto items = main.miLanguage->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isChecked());  // the default "Deutsch"
    items[1]->trigger();
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    items[1]->trigger();  // the checked one again: stays checked
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_EQ(main.Language, QStringLiteral("English"));
    main.close();
    EXPECT_EQ(storedValues(main.SettingsFile()).at("LANGUAGE"), "English");
}
