// Switching the language while running, and settings files that are damaged, foreign, read-only or
// hold geometry off every screen; language lists that are no regular file or repeat themselves.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "error_application.h"
#include "info_dialog.h"
#include "pin_search.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

QString settingsPath(const QTemporaryDir &dir) {
    return QDir(dir.path()).filePath(QStringLiteral("boundaryscantool.xml"));
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QAction *languageItem(TfMain &main, const QString &name) {
    for (QAction *a : main.miLanguage->actions())
        if (a->text() == name) return a;
    return nullptr;
}

// Collects what the application would show in an error box.
class ShownErrors {
public:
    ShownErrors() {
        FApp = qobject_cast<TApplication *>(QCoreApplication::instance());
        FApp->SetErrorSink([this](const QString &m) { Messages << m; });
    }
    ~ShownErrors() { FApp->SetErrorSink({}); }
    QStringList Messages;

private:
    TApplication *FApp;
};

}  // namespace

class LanguageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd"), 0);
        languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
        writeFile(languages, "Deutsch\nEnglish\n");
    }
    QString languages;
};

// The language menu switches every text at once, back and forth, and the choice is kept.
TEST_F(LanguageTest, MenuSwitchesMenuPanelTreeAndDialogAtOnce) {
    TfMain &main = makeMain(languages);
    TfScanChain &panel = onlyPanel();
    EXPECT_EQ(main.miLanguage->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(panel.lInstruction->text(), QStringLiteral("Instruktion"));

    languageItem(main, QStringLiteral("English"))->trigger();
    EXPECT_EQ(main.miLanguage->title(), QStringLiteral("Language"));
    EXPECT_EQ(panel.lInstruction->text(), QStringLiteral("Instruction"));
    EXPECT_EQ(panel.lManufacturer->text(), QStringLiteral("Manufacturer"));
    EXPECT_EQ(panel.cbOnlyJTAGablePins->text(), QStringLiteral("Show only JTAG-capable pins"));
    EXPECT_TRUE(panel.acReset->toolTip().startsWith(QStringLiteral("TAP reset")));
    EXPECT_EQ(panel.lStatusInstruction->text(), QStringLiteral("No chip chosen"));
    EXPECT_EQ(main.tvMain->topLevelItem(0)->text(0), QStringLiteral("Vantrel JTAG Interface (bus 1, device 2)"));
    EXPECT_TRUE(main.Label1->text().startsWith(QStringLiteral("Choose an interface")));
    EXPECT_EQ(panel.edPinSearch->placeholderText(), QStringLiteral("Find a pin (name or number)"));
    EXPECT_EQ(main.Info->bClose->text(), QStringLiteral("Close"));
    EXPECT_TRUE(main.Info->mInfo->toPlainText().contains(QStringLiteral("Disclaimer")));

    languageItem(main, QStringLiteral("Deutsch"))->trigger();
    EXPECT_EQ(main.miLanguage->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(panel.lInstruction->text(), QStringLiteral("Instruktion"));
    EXPECT_EQ(main.Info->bClose->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(main.tvMain->topLevelItem(0)->text(0), QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät 2)"));

    // Kept as today: the next start comes up in English.
    languageItem(main, QStringLiteral("English"))->trigger();
    main.close();
    FMain.reset();
    TfMain &again = makeMain(languages);
    EXPECT_EQ(again.Language, QStringLiteral("English"));
    EXPECT_EQ(again.miLanguage->title(), QStringLiteral("Language"));
    EXPECT_EQ(onlyPanel().lInstruction->text(), QStringLiteral("Instruction"));
}

TEST_F(LanguageTest, MissingTranslationFileFallsBackToGerman) {
    QTemporaryDir noTranslations;
    FMain = std::make_unique<TfMain>(TMainPaths{FConfig.path(), languages, noTranslations.path(), {}});
    languageItem(*FMain, QStringLiteral("English"))->trigger();
    EXPECT_EQ(FMain->Language, QStringLiteral("English"));
    EXPECT_EQ(FMain->miLanguage->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(FMain->Panels().first()->lInstruction->text(), QStringLiteral("Instruktion"));
}

// A language list that is no regular file is not read; each language is listed once; the list
// is cut at a sane length.
TEST_F(ShellTest, LanguageListIsReadOnlyAsARegularFileOnceEachAndBounded) {
    const QString fifo = QDir(FConfig.path()).filePath(QStringLiteral("fifo.txt"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(makeMain(fifo).miLanguage->actions().isEmpty());
    FMain.reset();

    const QString repeated = QDir(FConfig.path()).filePath(QStringLiteral("repeated.txt"));
    writeFile(repeated, "Deutsch\nEnglish\n\nEnglish\nENGLISH\nDeutsch\n");
    QStringList names;
    for (const QAction *a : makeMain(repeated).miLanguage->actions()) names << a->text();
    EXPECT_EQ(names, QStringList({"Deutsch", "English"}));
    FMain.reset();

    const QString many = QDir(FConfig.path()).filePath(QStringLiteral("many.txt"));
    QByteArray lines;
    for (int i = 0; i < 5000; ++i) lines += "Language" + QByteArray::number(i) + "\n";
    writeFile(many, lines);
    EXPECT_EQ(makeMain(many).miLanguage->actions().size(), TfMain::MaxLanguages);
}

// Geometry from the file never makes a window larger than the screen or puts it out of reach.
TEST_F(ShellTest, StoredGeometryIsClampedToTheScreen) {
    struct Case {
        const char *attributes;
    } cases[] = {
        {R"(WIDTH="2147483647" HEIGHT="2147483647")"},
        {R"(TOP="99999" LEFT="-99999")"},
        {R"(TOP="-5000" LEFT="99999" WIDTH="-20" HEIGHT="0")"},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case &c : cases) {
        writeFile(settingsPath(FConfig), QByteArray("<?xml version=\"1.0\"?><CONFIG><TApplication><fMain ") +
                                             c.attributes + "/></TApplication></CONFIG>");
        TfMain &main = makeMain();
        const QRect g = main.geometry();
        EXPECT_LE(g.width(), screen.width()) << c.attributes;
        EXPECT_LE(g.height(), screen.height()) << c.attributes;
        EXPECT_GE(g.width(), 100) << c.attributes;
        EXPECT_TRUE(g.intersects(screen)) << c.attributes;
        EXPECT_GE(g.top(), screen.top()) << c.attributes;
        EXPECT_LT(g.top(), screen.bottom()) << c.attributes;
        FMain.reset();
    }
}

// A file that cannot be parsed is kept beside as .bak, the user is told once, and the next save
// writes a sound file.
TEST_F(ShellTest, UnparsableSettingsAreKeptAsBakAndToldOnce) {
    const QByteArray damaged = "<CONFIG><TApplication><fMain TOP=\"5\" WIDTH=\"700\"";
    writeFile(settingsPath(FConfig), damaged);
    {
        ShownErrors shown;
        makeMain().resize(690, 480);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.Messages.size(), 1);
        EXPECT_TRUE(shown.Messages.first().contains(QStringLiteral("boundaryscantool.xml.bak")));
        EXPECT_EQ(readFile(settingsPath(FConfig) + QStringLiteral(".bak")), damaged);
        FMain->close();
        FMain.reset();
    }
    EXPECT_TRUE(readFile(settingsPath(FConfig)).contains("WIDTH=\"690\""));
    ShownErrors shown;
    makeMain();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.Messages.isEmpty());
    EXPECT_EQ(FMain->width(), 690);
}

// What the program does not know survives a save; a read-only file is left alone with a note.
TEST_F(ShellTest, UnknownContentSurvivesAndReadOnlyFilesAreLeftAlone) {
    const QByteArray original =
        "<?xml version=\"1.0\"?>\n<!-- kept by hand -->\n<CONFIG VERSION=\"7\">\n"
        "  <Other name=\"x\"><Deep/></Other>\n"
        "  <TApplication><fMain FOO=\"bar\" WIDTH=\"700\"/><fOther A=\"1\"/></TApplication>\n"
        "</CONFIG>\n<!-- trailing -->\n";
    writeFile(settingsPath(FConfig), original);
    makeMain().resize(720, 500);
    FMain->close();
    FMain.reset();
    const QByteArray saved = readFile(settingsPath(FConfig));
    for (const char *kept : {"<!-- kept by hand -->", "VERSION=\"7\"", "<Other name=\"x\">", "<Deep/>", "FOO=\"bar\"",
                             "<fOther A=\"1\"/>", "<!-- trailing -->", "WIDTH=\"720\""})
        EXPECT_TRUE(saved.contains(kept)) << kept << "\n" << saved.toStdString();

    ASSERT_EQ(chmod(settingsPath(FConfig).toLocal8Bit().constData(), 0444), 0);
    makeMain().resize(640, 480);
    EXPECT_TRUE(FMain->SettingsNote().contains(QStringLiteral("schreibgeschützt")));
    FMain->close();
    FMain.reset();
    EXPECT_EQ(readFile(settingsPath(FConfig)), saved);
    chmod(settingsPath(FConfig).toLocal8Bit().constData(), 0644);
}

// The line of chain checks follows the language, the names of the checks included.
TEST_F(ShellTest, ChainCheckLineFollowsTheLanguage) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd boundary=7"), 0)
        << vsim_last_error();
    const QString languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
    writeFile(languages, "Deutsch\nEnglish\n");
    TfMain &main = makeMain(languages);
    TfScanChain &panel = onlyPanel();
    main.tvMain->setCurrentItem(panel.Node->child(0));
    const struct {
        const char *language, *text, *toolTip;
    } cases[] = {{"English", "BSDL file differs: boundary length ", "Checked against the BSDL file\n"},
                 {"Deutsch", "BSDL-Datei weicht ab: Boundary-Länge ", "Abgleich mit der BSDL-Datei\n"}};
    for (const auto &c : cases) {
        languageItem(main, QString::fromUtf8(c.language))->trigger();
        EXPECT_TRUE(panel.lChecks->text().startsWith(QString::fromUtf8(c.text))) << panel.lChecks->text().toStdString();
        EXPECT_TRUE(panel.lChecks->toolTip().startsWith(QString::fromUtf8(c.toolTip)))
            << panel.lChecks->toolTip().toStdString();
    }
}
