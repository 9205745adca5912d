// SPDX-License-Identifier: GPL-3.0-or-later
// "Verbindungstest…" on a board of three demo chips with a short and an open: the run lists both
// faults with their nets and pins, a fault selected shows every part it concerns with its pins
// marked in the picture, the report is written, and a cancelled run leaves no output on.
#include "interconnect_dialog.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>

#include "fault_picture.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

// The netlist: each member as REF,PIN with the chip's port it is in the simulator.
struct Member {
    const char *ref, *pin, *port;
};
const std::vector<std::pair<const char *, std::vector<Member>>> boardNets{
    {"D0", {{"U1", "40", "PA(0)"}, {"U2", "12", "PB(0)"}, {"U3", "13", "PB(0)"}}},
    {"D1", {{"U1", "39", "PA(1)"}, {"U2", "13", "PB(1)"}}},
    {"D2", {{"U1", "38", "PA(2)"}, {"U3", "14", "PB(1)"}}},
    {"D3", {{"U3", "1", "PA(0)"}, {"U2", "14", "PB(2)"}}},
    {"D4", {{"U2", "1", "PA(0)"}, {"U1", "13", "PD(0)"}}},
    {"D5", {{"U2", "2", "PA(1)"}, {"U1", "14", "PD(1)"}, {"R1", "1", nullptr}}},
    {"GND", {{"U1", "11", nullptr}, {"R1", "2", nullptr}}},
};

class InterconnectDialogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        std::string chain =
            "chip U1 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt40d.bsd core=off; chip U2 bsdl=" VANTREL_SOURCE_DATA_DIR
            "/vt44q.bsd core=off; chip U3 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt32m.bsd core=off";
        QString csv = QStringLiteral("refdes,pin,net\n");
        for (const auto &[name, members] : boardNets) {
            std::string line = "; net";
            for (const Member &m : members) {
                csv += QStringLiteral("%1,%2,%3\n").arg(m.ref, m.pin, name);
                if (m.port) line += std::string(" ") + m.ref + "." + m.port;
            }
            if (line != "; net") chain += line;
        }
        // D4 and D5 bridged; U3's pin 13 lifted off D0.
        chain += "; short U2.PA(0) U2.PA(1); open U3.PB(0)";
        ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain.c_str()), 0) << vsim_last_error();
        writeFile(QStringLiteral("board.csv"), csv);
        writeFile(QStringLiteral("board.json"),
                  QStringLiteral(R"({"netlist": "board.csv", "parts": [{"ref": "U1", "position": 0},
                                 {"ref": "U2", "position": 1}, {"ref": "U3", "position": 2}]})"));
        makeMain().resize(1000, 700);
        panel = &onlyPanel();
        FMain->tvMain->setCurrentItem(panel->node()->child(0));
        ASSERT_TRUE(FMain->miInterconnect->isEnabled());
        FMain->miInterconnect->trigger();
        dialog = FMain->findChild<InterconnectDialog *>();
        ASSERT_NE(dialog, nullptr);
        dialog->setBoardFile(FConfig.filePath(QStringLiteral("board.json")));
    }
    void writeFile(const QString &name, const QString &text) {
        QFile file(FConfig.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    static void expectNoOutputOn() {
        for (const char *chip : {"U1", "U2", "U3"}) {
            char names[256] = {};
            EXPECT_EQ(vsim_chip_enabled_outputs(chip, names, sizeof names), 0) << chip << " drives " << names;
            EXPECT_STREQ(vsim_chip_instruction_name(chip), "EXTEST") << chip;
        }
    }
    QTreeWidgetItem *row(const QString &kindStart) const {
        for (int i = 0; i < dialog->faultTable()->topLevelItemCount(); ++i)
            if (dialog->faultTable()->topLevelItem(i)->text(0).startsWith(kindStart))
                return dialog->faultTable()->topLevelItem(i);
        return nullptr;
    }
    // The picture of the part among those shown, or none.
    FaultPicture *shown(const QString &ref) const {
        for (FaultPicture *picture : dialog->shownPictures())
            if (InterconnectDialog::pictureRef(picture) == ref) return picture;
        return nullptr;
    }

    TfScanChain *panel = nullptr;
    InterconnectDialog *dialog = nullptr;
};

TEST_F(InterconnectDialogTest, ListsTheShortAndTheOpenAndMarksTheirPins) {
    dialog->startTest();
    EXPECT_FALSE(dialog->running());
    EXPECT_TRUE(dialog->summary().startsWith(QStringLiteral("FAIL: 2 Fehler. 6 Netz(e) geprüft")))
        << dialog->summary().toStdString();
    EXPECT_TRUE(dialog->summary().contains(QStringLiteral("1 Versorgung"))) << dialog->summary().toStdString();
    ASSERT_EQ(dialog->faultTable()->topLevelItemCount(), 2);
    QTreeWidgetItem *bridge = row(QStringLiteral("Kurzschluss"));
    QTreeWidgetItem *open = row(QStringLiteral("Unterbrechung"));
    ASSERT_TRUE(bridge && open);
    EXPECT_EQ(bridge->text(1), QStringLiteral("D4, D5"));
    EXPECT_EQ(open->text(1), QStringLiteral("D0"));
    EXPECT_EQ(open->text(2), QStringLiteral("U3.13"));
    EXPECT_TRUE(open->text(3).startsWith(QStringLiteral("open: U3 pin 13"))) << open->text(3).toStdString();
    // Afterwards the chips are in EXTEST with every output off, and the panel says so.
    expectNoOutputOn();
    EXPECT_EQ(panel->ui().cbInstruction->currentText(), QStringLiteral("EXTEST"));
    EXPECT_TRUE(panel->isEnabled());

    // The open: D0 reaches all three parts; U3's pin 13 read wrong and is painted in D0's colour.
    dialog->faultTable()->setCurrentItem(open);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->shownPictures().size(), 3u);
    FaultPicture *u3 = shown(QStringLiteral("U3"));
    ASSERT_NE(u3, nullptr);
    std::vector<std::string> wrong;
    for (const PinMark &mark : u3->marks())
        if (mark.readWrong) wrong.push_back(mark.designator);
    EXPECT_EQ(wrong, std::vector<std::string>{"13"});
    const TDrawableICPin *pin13 = u3->figure("13");
    ASSERT_NE(pin13, nullptr);
    const QImage painted = u3->grab().toImage();
    const QColor centre =
        painted.pixelColor((pin13->FRect.Left + pin13->FRect.Right) / 2, (pin13->FRect.Top + pin13->FRect.Bottom) / 2);
    EXPECT_GT(centre.red(), 2 * centre.green()) << centre.name().toStdString();
    EXPECT_GT(centre.red(), 2 * centre.blue()) << centre.name().toStdString();

    // The short: U1 and U2 only, each net in its own colour.
    dialog->faultTable()->setCurrentItem(bridge);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->shownPictures().size(), 2u);
    EXPECT_EQ(shown(QStringLiteral("U3")), nullptr);
    FaultPicture *u2 = shown(QStringLiteral("U2"));
    ASSERT_NE(u2, nullptr);
    std::map<std::string, QColor> colours;
    for (const PinMark &mark : u2->marks()) colours[mark.designator] = mark.colour;
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_NE(colours["1"], colours["2"]);

    // The report names both faults.
    const QString reportFile = FConfig.filePath(QStringLiteral("report.json"));
    ASSERT_TRUE(dialog->saveReport(reportFile));
    QFile written(reportFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(written.readAll()).object();
    EXPECT_FALSE(report.value(QStringLiteral("passed")).toBool(true));
    EXPECT_EQ(report.value(QStringLiteral("faults")).toArray().size(), 2);
}

TEST_F(InterconnectDialogTest, CancelLeavesEveryOutputReleased) {
    int passes = 0;
    QObject::connect(dialog, &InterconnectDialog::passDone, dialog, [&](int done, int) {
        passes = done;
        if (done == 2) dialog->cancelTest();  // a vector is on the board now
    });
    dialog->startTest();
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(dialog->running());
    EXPECT_FALSE(dialog->hasReport());
    EXPECT_EQ(dialog->faultTable()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->summary().startsWith(QStringLiteral("Abgebrochen"))) << dialog->summary().toStdString();
    expectNoOutputOn();
    EXPECT_EQ(panel->ui().cbInstruction->currentText(), QStringLiteral("EXTEST"));
}

// A board file that names no netlist, with none chosen, is refused by name before anything is sent.
TEST_F(InterconnectDialogTest, ABoardWithoutNetlistIsRefused) {
    writeFile(QStringLiteral("bare.json"), QStringLiteral(R"({"parts": [{"ref": "U1", "position": 0}]})"));
    dialog->setBoardFile(FConfig.filePath(QStringLiteral("bare.json")));
    QStringList shownErrors;
    application().SetErrorSink([&](const QString &m) { shownErrors << m; });
    dialog->startTest();
    application().SetErrorSink({});
    ASSERT_EQ(shownErrors.size(), 1);
    EXPECT_TRUE(shownErrors[0].contains(QStringLiteral("nennt keine Netzliste"))) << shownErrors[0].toStdString();
    EXPECT_STRNE(vsim_chip_instruction_name("U1"), "EXTEST");
}

// The files the user chose open the next dialog, from the settings.
TEST_F(InterconnectDialogTest, TheFilesChosenOpenTheNextDialog) {
    const QString board = FConfig.filePath(QStringLiteral("board.json"));
    const QString netlist = FConfig.filePath(QStringLiteral("board.csv"));
    Q_EMIT dialog->filesChosen(board, netlist);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FMain->findChild<InterconnectDialog *>(), nullptr);
    FMain->miInterconnect->trigger();
    auto *next = FMain->findChild<InterconnectDialog *>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->boardFile(), board);
    EXPECT_EQ(next->netlistFile(), netlist);
}

}  // namespace
