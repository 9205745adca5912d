// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the language while running, and settings files that are damaged, foreign, read-only or
// hold geometry off every screen; language lists that are no regular file or repeat themselves.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "chain/scan_chain.h"
#include "core_error_text.h"
#include "error_application.h"
#include "info_dialog.h"
#include "pin_search.h"
#include "shell_fixture.h"
#include "snapshot_dialog.h"
#include "test_support.h"
#include "waveform_dock.h"

using namespace vantrel;

namespace {

// Path of the settings file inside the test's own config folder; the tests write this file to set
// up what TfMain reads at start, and read it back to check what was saved.
QString settingsPath(const QTemporaryDir &dir) {
    return QDir(dir.path()).filePath(QStringLiteral("boundaryscantool.xml"));
}

// Writes content over path; an ASSERT_TRUE failure in a void helper returns only from this helper,
// so the calling test goes on unless it checks for fatal failures.
void writeFile(const QString &path, const QByteArray &content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns the whole content, or an empty array when the file cannot be opened, so a missing file
// and an empty file compare the same.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks for the language menu entry whose text equals name exactly, and returns nullptr when no
// entry matches.
QAction *languageItem(TfMain &main, const QString &name) {
    for (QAction *a : main.miLanguage->actions())
        if (a->text() == name) return a;
    return nullptr;
}

// Collects what the application would show in an error box.
class ShownErrors {
public:
    // For the object's lifetime, the running TApplication's error sink is replaced, so each
    // message the application would show goes into Messages instead of a box.
    ShownErrors() {
        FApp = qobject_cast<TApplication *>(QCoreApplication::instance());
        FApp->SetErrorSink([this](const QString &m) { Messages << m; });
    }
    // Puts an empty sink back on destruction, so a later ShownErrors, or the next test, starts
    // with nothing collected.
    ~ShownErrors() { FApp->SetErrorSink({}); }
    QStringList Messages;

private:
    // Kept so the destructor resets the sink on the same application it was installed on.
    TApplication *FApp;
};

}  // namespace

// Fixture with one simulated JTAG adapter holding a VT40D chip U1, and a languages.txt in the
// config folder listing Deutsch, then English; tests pass languages to makeMain to get a language
// menu.
class LanguageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The adapter is added before any main window exists, so the window's first scan finds it.
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd"), 0);
        languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
        // Two lines give two menu entries; the tests expect German to be shown first.
        writeFile(languages, "Deutsch\nEnglish\n");
    }
    QString languages;
};

// The language menu switches every text at once, back and forth, and the choice is kept.
TEST_F(LanguageTest, MenuSwitchesMenuPanelTreeAndDialogAtOnce) {
    // Started with the list and no stored choice, the window comes up in German.
    TfMain &main = makeMain(languages);
    TfScanChain &panel = onlyPanel();
    EXPECT_EQ(main.miLanguage->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(panel.ui().lInstruction->text(), QStringLiteral("Instruktion"));

    // One trigger must retitle the menu and reword the panel's labels, check box, tool tip and
    // status, the tree's adapter node and the info dialog, with nothing reopened.
    languageItem(main, QStringLiteral("English"))->trigger();
    EXPECT_EQ(main.miLanguage->title(), QStringLiteral("Language"));
    EXPECT_EQ(panel.ui().lInstruction->text(), QStringLiteral("Instruction"));
    EXPECT_EQ(panel.ui().lManufacturer->text(), QStringLiteral("Manufacturer"));
    EXPECT_EQ(panel.ui().cbOnlyJTAGablePins->text(), QStringLiteral("Show only JTAG-capable pins"));
    EXPECT_TRUE(panel.ui().acReset->toolTip().startsWith(QStringLiteral("TAP reset")));
    EXPECT_EQ(panel.ui().lStatusInstruction->text(), QStringLiteral("No chip chosen"));
    EXPECT_EQ(main.tvMain->topLevelItem(0)->text(0), QStringLiteral("Vantrel JTAG Interface (bus 1, device 2)"));
    EXPECT_TRUE(main.Label1->text().startsWith(QStringLiteral("Choose an interface")));
    EXPECT_EQ(panel.ui().edPinSearch->placeholderText(), QStringLiteral("Find a pin (name or number)"));
    EXPECT_EQ(main.Info->bClose->text(), QStringLiteral("Close"));
    EXPECT_TRUE(main.Info->mInfo->toPlainText().contains(QStringLiteral("Disclaimer")));

    // Switching back rewords texts already changed once, the tree node built from bus and device
    // numbers included.
    languageItem(main, QStringLiteral("Deutsch"))->trigger();
    EXPECT_EQ(main.miLanguage->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(panel.ui().lInstruction->text(), QStringLiteral("Instruktion"));
    EXPECT_EQ(main.Info->bClose->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(main.tvMain->topLevelItem(0)->text(0), QStringLiteral("Vantrel JTAG Interface (Bus 1, Gerät 2)"));

    // Kept as today: the next start comes up in English.
    languageItem(main, QStringLiteral("English"))->trigger();
    // The window is closed and destroyed, then a new one is built over the same config folder; the
    // last language chosen, English, must come back from it.
    main.close();
    FMain.reset();
    TfMain &again = makeMain(languages);
    EXPECT_EQ(again.Language, QStringLiteral("English"));
    EXPECT_EQ(again.miLanguage->title(), QStringLiteral("Language"));
    EXPECT_EQ(onlyPanel().ui().lInstruction->text(), QStringLiteral("Instruction"));
}

// The translations folder is an empty temporary folder, so no translation can be loaded for
// English.
TEST_F(LanguageTest, MissingTranslationFileFallsBackToGerman) {
    QTemporaryDir noTranslations;
    // Built directly rather than through makeMain to pass the translations folder as the third
    // path; this window is not shown.
    FMain = std::make_unique<TfMain>(MainPaths{FConfig.path(), languages, noTranslations.path(), {}});
    languageItem(*FMain, QStringLiteral("English"))->trigger();
    // The choice itself is still recorded as English, although every text stays German.
    EXPECT_EQ(FMain->Language, QStringLiteral("English"));
    EXPECT_EQ(FMain->miLanguage->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(FMain->Panels().first()->ui().lInstruction->text(), QStringLiteral("Instruktion"));
}

// A language list that is no regular file is not read; each language is listed once; the list
// is cut at a sane length.
TEST_F(ShellTest, LanguageListIsReadOnlyAsARegularFileOnceEachAndBounded) {
    // A named pipe stands where the language list should be; the menu must come out empty without
    // the pipe being read.
    const QString fifo = QDir(FConfig.path()).filePath(QStringLiteral("fifo.txt"));
    // 0600 gives the owner read and write; mkfifo returns 0 on success.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(makeMain(fifo).miLanguage->actions().isEmpty());
    FMain.reset();

    // Holds an empty line, an exact repeat of English, the variant ENGLISH and a repeat of
    // Deutsch; only Deutsch and English may come out, so empty lines are skipped and names that
    // differ only in case count as one.
    const QString repeated = QDir(FConfig.path()).filePath(QStringLiteral("repeated.txt"));
    writeFile(repeated, "Deutsch\nEnglish\n\nEnglish\nENGLISH\nDeutsch\n");
    QStringList names;
    for (const QAction *a : makeMain(repeated).miLanguage->actions()) names << a->text();
    EXPECT_EQ(names, QStringList({"Deutsch", "English"}));
    FMain.reset();

    const QString many = QDir(FConfig.path()).filePath(QStringLiteral("many.txt"));
    QByteArray lines;
    // 5000 distinct names, far over the bound, so the number of entries must equal
    // TfMain::MaxLanguages: the list is cut, not dropped.
    for (int i = 0; i < 5000; ++i) lines += "Language" + QByteArray::number(i) + "\n";
    writeFile(many, lines);
    EXPECT_EQ(makeMain(many).miLanguage->actions().size(), TfMain::MaxLanguages);
}

// Geometry from the file never makes a window larger than the screen, and the window lies on the
// screen whole; a size that fits is kept.
TEST_F(ShellTest, StoredGeometryIsClampedToTheScreen) {
    // Each case is the attribute text of an fMain element in a settings file, with the size
    // expected back when the stored size fits.
    struct Case {
        const char *attributes;
        QSize kept;  // empty: any size within the screen
    } cases[] = {
        {R"(WIDTH="2147483647" HEIGHT="2147483647")", {}},
        {R"(TOP="99999" LEFT="-99999")", {}},
        {R"(TOP="-5000" LEFT="99999" WIDTH="-20" HEIGHT="0")", {}},
        {R"(TOP="99999" LEFT="-99999" WIDTH="500" HEIGHT="300")", {500, 300}},
        {R"(TOP="-40" LEFT="700" WIDTH="400" HEIGHT="350")", {400, 350}},
        {R"(TOP="300" LEFT="300" WIDTH="700" HEIGHT="700")", {700, 700}},
    };
    // availableGeometry leaves out task bars and docks, so every bound below is checked against
    // the usable area of the primary screen; the cases range from the int maximum and far-off
    // positions to a width of -20 and a height of 0.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case &c : cases) {
        // Written before each makeMain, so whatever the previous pass's window saved on its way
        // out is replaced.
        writeFile(settingsPath(FConfig), QByteArray("<?xml version=\"1.0\"?><CONFIG><TApplication><fMain ") +
                                             c.attributes + "/></TApplication></CONFIG>");
        TfMain &main = makeMain();
        const QRect g = main.geometry();
        EXPECT_LE(g.width(), screen.width()) << c.attributes;
        EXPECT_LE(g.height(), screen.height()) << c.attributes;
        // The -20 width of the third case must be raised to at least 100, not kept.
        EXPECT_GE(g.width(), 100) << c.attributes;
        EXPECT_TRUE(g.intersects(screen)) << c.attributes;
        EXPECT_GE(g.top(), screen.top()) << c.attributes;
        // The top edge must lie inside the screen, while the left edge is only held to keeping the
        // window overlapping it.
        EXPECT_LT(g.top(), screen.bottom()) << c.attributes;
        // A size that fits is kept, and the window lies on the screen whole, its frame included.
        if (!c.kept.isEmpty()) {
            EXPECT_EQ(g.size(), c.kept) << c.attributes;
            // frameGeometry includes the window manager's frame, so a kept size such as 400 x 350
            // stored at TOP -40 must be moved until its frame, not just its client area, lies
            // inside the screen.
            const QRect framed = main.frameGeometry();
            EXPECT_TRUE(screen.contains(framed)) << c.attributes << ": " << framed.x() << "," << framed.y() << " "
                                                 << framed.width() << "x" << framed.height();
        }
        // Destroys the window between cases; the next pass then starts from its own file.
        FMain.reset();
    }
}

// A file that cannot be parsed is kept beside as .bak, the user is told once, and the next save
// writes a sound file.
TEST_F(ShellTest, UnparsableSettingsAreKeptAsBakAndToldOnce) {
    // The fMain element is never closed, so the XML cannot be parsed.
    const QByteArray damaged = "<CONFIG><TApplication><fMain TOP=\"5\" WIDTH=\"700\"";
    writeFile(settingsPath(FConfig), damaged);
    {
        ShownErrors shown;
        // Resizing sets a width found nowhere in the damaged file, so the later save can be
        // recognised by WIDTH="690".
        makeMain().resize(690, 480);
        // Runs pending events, so any message queued during the start reaches the sink before the
        // count.
        QCoreApplication::processEvents();
        // Exactly one message, and it names the .bak copy.
        ASSERT_EQ(shown.Messages.size(), 1);
        EXPECT_TRUE(shown.Messages.first().contains(QStringLiteral("boundaryscantool.xml.bak")));
        // The .bak copy holds the damaged bytes unchanged.
        EXPECT_EQ(readFile(settingsPath(FConfig) + QStringLiteral(".bak")), damaged);
        // Closed and destroyed inside the block, so the window is gone before shown's destructor
        // clears the sink.
        FMain->close();
        FMain.reset();
    }
    // The save on closing wrote a sound file over the damaged one, carrying the width set above.
    EXPECT_TRUE(readFile(settingsPath(FConfig)).contains("WIDTH=\"690\""));
    ShownErrors shown;
    // A second start from that file reports nothing and restores width 690, which shows the saved
    // file parses.
    makeMain();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.Messages.isEmpty());
    EXPECT_EQ(FMain->width(), 690);
}

// A settings file in UTF-16 (its declaration saying so) is read, and the save writes it in UTF-8 under a
// declaration that says UTF-8: the next start reads it as well, nothing set aside.
TEST_F(ShellTest, SettingsInUtf16AreReadAndSavedReadably) {
    // The declaration names UTF-16, and NOTE holds two non-ASCII characters to show they survive
    // both encodings.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<CONFIG><TApplication><fMain WIDTH=\"700\" "
        "NOTE=\"Gr\u00FC\u00DFe\"/></TApplication></CONFIG>\n");
    // FF FE is the little-endian UTF-16 byte order mark; each code unit is then written low byte
    // first.
    QByteArray utf16("\xFF\xFE", 2);
    // Every character here lies in the Basic Multilingual Plane, so each QChar is one UTF-16 code
    // unit.
    for (const QChar c : text) {
        utf16 += static_cast<char>(c.unicode() & 0xFF);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    writeFile(settingsPath(FConfig), utf16);
    // The first start reads the UTF-16 file and the second reads what the first saved; width 700,
    // then 690, shows each read took the file's values.
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        ShownErrors shown;
        makeMain();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.Messages.isEmpty()) << shown.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(FMain->width(), start == 1 ? 700 : 690);
        FMain->resize(690, 480);
        FMain->close();
        FMain.reset();
        // No .bak after either start, so neither file was taken as damaged.
        EXPECT_FALSE(QFileInfo::exists(settingsPath(FConfig) + QStringLiteral(".bak")));
    }
    const QByteArray saved = readFile(settingsPath(FConfig));
    // The saved declaration must name UTF-8, matching the bytes written.
    EXPECT_TRUE(saved.contains("encoding=\"UTF-8\"")) << saved.toStdString();
    // The UTF-8 bytes of the two characters; the literal is split because e is a hex digit and
    // would otherwise extend the \x9F escape.
    EXPECT_TRUE(
        saved.contains("NOTE=\"Gr\xC3\xBC\xC3\x9F"
                       "e\""))
        << saved.toStdString();
}

// A pipe where the copy of a damaged file would go is not removed: the damaged file is then the only
// one and is left as it was.
TEST_F(ShellTest, PipeAtTheBakNameStaysAndTheDamagedFileToo) {
    // Left unclosed like the damaged file above, so a copy to .bak is due.
    const QByteArray damaged = "<CONFIG><TApplication><fMain TOP=\"5\"";
    writeFile(settingsPath(FConfig), damaged);
    const QString bak = settingsPath(FConfig) + QStringLiteral(".bak");
    // A named pipe occupies the .bak name; the program must neither remove it nor write the copy
    // into it.
    ASSERT_EQ(mkfifo(bak.toLocal8Bit().constData(), 0600), 0);
    ShownErrors shown;
    // The resize gives the close a changed size to save, showing that the damaged file is not
    // replaced even then.
    makeMain().resize(690, 480);
    QCoreApplication::processEvents();
    FMain->close();
    FMain.reset();
    // stat is used to read the file type from st_mode; S_ISFIFO confirms the pipe is still a pipe.
    struct stat st {};
    ASSERT_EQ(stat(bak.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // With no copy made, the damaged file stays byte for byte as written.
    EXPECT_EQ(readFile(settingsPath(FConfig)), damaged);
}

// What the program does not know survives a save; a read-only file is left alone with a note.
TEST_F(ShellTest, UnknownContentSurvivesAndReadOnlyFilesAreLeftAlone) {
    // Comments before and after the root, an unknown VERSION attribute, an unknown element tree,
    // an unknown fMain attribute and an unknown sibling fOther must all appear in the saved file.
    const QByteArray original =
        "<?xml version=\"1.0\"?>\n<!-- kept by hand -->\n<CONFIG VERSION=\"7\">\n"
        "  <Other name=\"x\"><Deep/></Other>\n"
        "  <TApplication><fMain FOO=\"bar\" WIDTH=\"700\"/><fOther A=\"1\"/></TApplication>\n"
        "</CONFIG>\n<!-- trailing -->\n";
    writeFile(settingsPath(FConfig), original);
    // The file says width 700 and the window is set to 720, so the save must change only that
    // value.
    makeMain().resize(720, 500);
    FMain->close();
    FMain.reset();
    const QByteArray saved = readFile(settingsPath(FConfig));
    // Checked as substrings, so the save may change whitespace around them.
    for (const char *kept : {"<!-- kept by hand -->", "VERSION=\"7\"", "<Other name=\"x\">", "<Deep/>", "FOO=\"bar\"",
                             "<fOther A=\"1\"/>", "<!-- trailing -->", "WIDTH=\"720\""})
        EXPECT_TRUE(saved.contains(kept)) << kept << "\n" << saved.toStdString();

    // 0444 makes the file read-only for everyone.
    ASSERT_EQ(chmod(settingsPath(FConfig).toLocal8Bit().constData(), 0444), 0);
    makeMain().resize(640, 480);
    // Without a language list the note is in German; it must say the file is write-protected.
    EXPECT_TRUE(FMain->SettingsNote().contains(QStringLiteral("schreibgeschützt")));
    FMain->close();
    FMain.reset();
    // The close left the read-only file as the first save wrote it, with 640 not written.
    EXPECT_EQ(readFile(settingsPath(FConfig)), saved);
    // Gives the owner write permission back after the check.
    chmod(settingsPath(FConfig).toLocal8Bit().constData(), 0644);
}

// The line of chain checks follows the language, the names of the checks included.
TEST_F(ShellTest, ChainCheckLineFollowsTheLanguage) {
    // boundary=7 gives U1 a boundary register length other than its BSDL file declares, so the
    // chain check reports a difference.
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd boundary=7"), 0)
        << vsim_last_error();
    const QString languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
    writeFile(languages, "Deutsch\nEnglish\n");
    TfMain &main = makeMain(languages);
    TfScanChain &panel = onlyPanel();
    // Selecting the chip's node makes the panel show its check line.
    main.tvMain->setCurrentItem(panel.node()->child(0));
    const struct {
        const char *language, *text, *toolTip;
    } cases[] = {{"English", "BSDL file differs: boundary length ", "Checked against the BSDL file\n"},
                 {"Deutsch", "BSDL-Datei weicht ab: Boundary-Länge ", "Abgleich mit der BSDL-Datei\n"}};
    // English first, then German, so the line and its tool tip must be reworded in both
    // directions.
    for (const auto &c : cases) {
        languageItem(main, QString::fromUtf8(c.language))->trigger();
        EXPECT_TRUE(panel.ui().lChecks->text().startsWith(QString::fromUtf8(c.text)))
            << panel.ui().lChecks->text().toStdString();
        EXPECT_TRUE(panel.ui().lChecks->toolTip().startsWith(QString::fromUtf8(c.toolTip)))
            << panel.ui().lChecks->toolTip().toStdString();
    }
}

// The core's errors follow the language in the status bar, worded again from their values when
// the language changes; an error without a kind keeps its own words in either language.
TEST_F(ShellTest, CoreErrorsFollowTheLanguage) {
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd"), 0)
        << vsim_last_error();
    // TDO of adapter 0 is held at 1, so the first scan fails and the panel shows the error at
    // once.
    ASSERT_EQ(vsim_fault_tdo_stuck(0, 1), 0);
    const QString languages = QDir(FConfig.path()).filePath(QStringLiteral("languages.txt"));
    writeFile(languages, "Deutsch\nEnglish\n");
    TfMain &main = makeMain(languages);
    TfScanChain &panel = onlyPanel();
    const QString german = QStringLiteral(
        "Fehler: TDO bleibt auf 1 (high): kein Baustein antwortet. TDO-Leitung, Kabel und Versorgung der Platine "
        "prüfen.");
    EXPECT_EQ(panel.ui().lStatusError->text(), german);
    // The hint must end with the message minus its 8-character lead "Fehler: "; the English lead
    // "Error: " has 7, hence mid(7) below.
    EXPECT_TRUE(panel.ui().lHint->text().endsWith(german.mid(8))) << panel.ui().lHint->text().toStdString();
    // No new scan happens, so the new status text must be worded again from the stored error's
    // values.
    languageItem(main, QStringLiteral("English"))->trigger();
    const QString english = QStringLiteral(
        "Error: TDO stays at 1 (high): no chip answers. Check the TDO line, the cable and the board's power supply.");
    EXPECT_EQ(panel.ui().lStatusError->text(), english);
    EXPECT_TRUE(panel.ui().lHint->text().endsWith(english.mid(7))) << panel.ui().lHint->text().toStdString();

    // An error without a kind, worded as subject, colon, message in either language; an entirely
    // empty error gives a text that does follow the language.
    CoreError withoutKind;
    withoutKind.message = QStringLiteral("no entity found");
    withoutKind.subject = QStringLiteral("U1");
    EXPECT_EQ(coreErrorText(withoutKind), QStringLiteral("U1: no entity found"));
    EXPECT_EQ(coreErrorText(CoreError{}), QStringLiteral("Unknown error"));
    languageItem(main, QStringLiteral("Deutsch"))->trigger();
    EXPECT_EQ(coreErrorText(withoutKind), QStringLiteral("U1: no entity found"));
    EXPECT_EQ(coreErrorText(CoreError{}), QStringLiteral("Unbekannter Fehler"));
    // Back in German, the status matches the first wording exactly.
    EXPECT_EQ(panel.ui().lStatusError->text(), german);
}

// The recording dock and the differences dialog follow the language like the panel.
TEST_F(LanguageTest, RecordingDockAndDifferencesFollowTheLanguage) {
    TfMain &main = makeMain(languages);
    auto *dock = main.findChild<WaveformDock *>();
    ASSERT_NE(dock, nullptr);
    // One difference, for pin PB(3) of VT40D; the dialog's column 3 must word its saved value with
    // its state in the current language.
    const TSnapshotDifference difference{0, "VT40D", "PB(3)", "4", "1", "0"};
    const struct {
        const char *language, *title, *clear, *status, *header, *saved;
    } cases[] = {{"English", "Recording", "Clear", "No pins watched: ", "Chip", "1 (on)"},
                 {"Deutsch", "Aufzeichnung", "Leeren", "Keine Pins beobachtet: ", "Baustein", "1 (an)"}};
    for (const auto &c : cases) {
        languageItem(main, QString::fromUtf8(c.language))->trigger();
        // Called directly, so the status is rebuilt for the new language without waiting.
        dock->Update();  // what its timer does
        EXPECT_EQ(dock->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dock->btClear->text(), QString::fromUtf8(c.clear));
        EXPECT_TRUE(dock->lStatus->text().startsWith(QString::fromUtf8(c.status)))
            << dock->lStatus->text().toStdString();
        // A local dialog per pass, built after the switch, so its header and rows come from the
        // language just chosen.
        TfSnapshotDifferences dialog(TSnapshotComparison{{difference}, {}, 0}, QStringLiteral("golden.json"), &main);
        EXPECT_EQ(dialog.tvDifferences->headerItem()->text(0), QString::fromUtf8(c.header));
        ASSERT_EQ(dialog.tvDifferences->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.tvDifferences->topLevelItem(0)->text(3), QString::fromUtf8(c.saved));
    }
}

// The failures the core really gives, made by the chain itself, read in English with nothing German
// left.
TEST_F(LanguageTest, CoreErrorsOfRealFailuresReadInEnglish) {
    TfMain &main = makeMain(languages);
    languageItem(main, QStringLiteral("English"))->trigger();
    using vantrel::test::RecordingInterface;
    // Enumerate runs over a RecordingInterface with one fault set and must fail; the chain's
    // MessageInfo and Message become the CoreError the window would show.
    const auto enumerate = [](const std::function<void(RecordingInterface &)> &fault) {
        auto intf = std::make_unique<RecordingInterface>();
        fault(*intf);
        TScanChain chain(std::move(intf), {});
        EXPECT_FALSE(chain.Enumerate());
        return CoreError{chain.MessageInfo, QString::fromStdString(chain.Message), {}};
    };
    // Turns an exception from work into the CoreError made by coreErrorOf; if nothing is thrown,
    // the result has no kind, which the loop below rejects.
    const auto failure = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const std::exception &e) {
            return coreErrorOf(e);
        }
        return CoreError{{}, QStringLiteral("no error"), {}};
    };
    // Three chips, the last without instructions, so loading EXTEST into the middle chip b fails
    // on an instruction register length that is unknown.
    const auto unknownLength = [&] {
        auto a = vantrel::test::deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
        auto b = vantrel::test::deviceWithOpcodes("\"EXTEST (10001),\" &\n\"BYPASS (11111)\"");
        auto c = vantrel::test::deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
        c->FInstructions.clear();  // as for a chip without a BSDL file
        RecordingInterface intf;
        // All three devices share the one interface, so each shift goes through the same
        // recording.
        for (auto *d : {a.get(), b.get(), c.get()}) d->SetJTAGInterface(&intf);
        TScanChain path(intf, {a.get(), b.get(), c.get()});
        return failure([&] { b->SetInstruction("EXTEST"); });
    };
    // A lone chip in BYPASS whose TDO stays high through the pass.
    const auto stuckShift = [&] {
        auto chip = vantrel::test::deviceWithOpcodes("\"BYPASS (1111)\"");
        RecordingInterface intf;
        chip->SetJTAGInterface(&intf);
        TScanChain path(intf, {chip.get()});
        chip->FInstruction = "BYPASS";
        // The shift returns four bytes of 0xFF, so TDO reads 1 throughout.
        intf.captured.assign(4, 0xFF);
        return failure([&] { chip->ShiftInOut(); });
    };
    // Opcodes of 4 bits in a chip whose file declares a 6-bit instruction register.
    const auto refusedLoad = [&] {
        // The file declares a 6-bit instruction register, while each opcode has 4 bits, so loading
        // SAMPLE is refused.
        auto chip = vantrel::test::deviceFrom(
            "attribute INSTRUCTION_LENGTH of Chip : entity is 6;\n"
            "attribute INSTRUCTION_OPCODE of Chip : entity is \"SAMPLE (0001), BYPASS (1111)\";\n");
        RecordingInterface intf;
        chip->SetJTAGInterface(&intf);
        TScanChain path(intf, {chip.get()});
        return failure([&] { chip->SetInstruction("SAMPLE"); });
    };
    // Each case pairs a real failure with the start its English text must have; the faults clear
    // shiftIrOk or shiftInOk, or fill 65536 captured bytes with all 0 or all 1.
    const struct {
        CoreError error;
        const char *english;
    } cases[] = {
        {enumerate([](RecordingInterface &i) { i.shiftIrOk = false; }), "The adapter does not answer: TAP state "},
        {enumerate([](RecordingInterface &i) { i.shiftInOk = false; }),
         "The adapter does not answer: shifting 255 bytes (loading BYPASS)"},
        {enumerate([](RecordingInterface &i) { i.captured.assign(1 << 16, 0x00); }), "TDO stays at 0 (low)"},
        {enumerate([](RecordingInterface &i) { i.captured.assign(1 << 16, 0xFF); }), "TDO stays at 1 (high)"},
        {unknownLength(), "EXTEST cannot be loaded into Chip: the instruction register length of Chip is unknown"},
        {stuckShift(), "TDO stays at 1 (high) while shifting"},
        {refusedLoad(),
         "SAMPLE cannot be loaded into Chip: the instruction has 4 bits, the instruction register "
         "(INSTRUCTION_LENGTH) 6 bits"},
    };
    for (const auto &c : cases) {
        const QString shown = coreErrorText(c.error);
        // Each error must carry a kind, so its text comes from the translated wording and not from
        // its own message.
        EXPECT_NE(c.error.info.kind, ErrorKind::None) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.english))) << shown.toStdString();
        // German fragments that must not appear, so a message left partly German fails.
        for (const char *german : {"antwortet", "Zustand", "Bytes schieben", "laden", "bleibt", "Baustein", "geladen"})
            EXPECT_FALSE(shown.contains(QString::fromUtf8(german))) << shown.toStdString();
    }
}
