// SPDX-License-Identifier: GPL-3.0-or-later
// The BSDL-folder dialog: the user's folders listed, added (each once) and removed; the library kept
// in the settings and every chain read again in it through the menu.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdlib>

#include "bsdl_folders_dialog.h"
#include "shell_fixture.h"

using namespace vantrel;

namespace {

QStringList shown(const TfBSDLFolders &dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.lbFolders->count(); ++i) texts << dialog.lbFolders->item(i)->text();
    return texts;
}

// A library folder with one chip's file, in a scratch folder removed at the end.
struct Library {
    Library() {
        QDir(root).removeRecursively();
        QDir().mkpath(root + QStringLiteral("/own/vendor"));
        QDir().mkpath(root + QStringLiteral("/other"));
        QFile file(root + QStringLiteral("/own/vendor/own.bsd"));
        if (file.open(QIODevice::WriteOnly))
            file.write(
                "entity OWNCHIP is\nattribute IDCODE_REGISTER of OWNCHIP : entity is\n"
                "\"0001\" &\n\"0101010101010101\" &\n\"00000001111\" &\n\"1\";\nend OWNCHIP;\n");
        qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    }
    ~Library() {
        qunsetenv("XDG_CACHE_HOME");
        QDir(root).removeRecursively();
    }
    QString folder(const char *name) const { return root + QLatin1Char('/') + QLatin1String(name); }
    const QString root =
        QDir::temp().filePath(QStringLiteral("vantrel-gui-folders-%1").arg(QCoreApplication::applicationPid()));
};

}  // namespace

TEST_F(ShellTest, BSDLFolderDialogAddsEachFolderOnceAndRemovesTheChosen) {
    const Library lib;
    TfBSDLFolders dialog({lib.folder("own"), lib.folder("other")});
    EXPECT_EQ(shown(dialog), QStringList({QDir::toNativeSeparators(lib.folder("own")),
                                          QDir::toNativeSeparators(lib.folder("other"))}));
    EXPECT_FALSE(dialog.btRemove->isEnabled()) << "nothing chosen to remove";

    QString offered;
    dialog.ChooseFolder = [&offered](QWidget *) { return offered; };
    const struct {
        QString chosen;
        QStringList folders;
    } adds[] = {
        {QString(), {lib.folder("own"), lib.folder("other")}},  // the folder dialog cancelled
        {lib.folder("own") + QStringLiteral("/"), {lib.folder("own"), lib.folder("other")}},  // already there
        {lib.folder("own/vendor"), {lib.folder("own"), lib.folder("other"), lib.folder("own/vendor")}},
    };
    for (const auto &add : adds) {
        SCOPED_TRACE(add.chosen.toStdString());
        offered = add.chosen;
        dialog.btAddClick();
        EXPECT_EQ(dialog.Folders(), add.folders);
    }
    EXPECT_EQ(dialog.lbFolders->currentRow(), 2) << "the folder added is the one chosen";

    dialog.lbFolders->clearSelection();
    dialog.lbFolders->item(0)->setSelected(true);
    dialog.lbFolders->item(2)->setSelected(true);
    EXPECT_TRUE(dialog.btRemove->isEnabled());
    dialog.btRemoveClick();
    EXPECT_EQ(dialog.Folders(), QStringList({lib.folder("other")}));
    EXPECT_FALSE(dialog.btRemove->isEnabled());

    if (const char *dir = std::getenv("VANTREL_SCREENSHOT_DIR")) {
        TfBSDLFolders picture({lib.folder("own"), lib.folder("other"), lib.folder("own/vendor")});
        picture.lbFolders->item(1)->setSelected(true);
        picture.show();
        EXPECT_TRUE(
            picture.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("bsdl-folders.png"))));
    }
}

// Through the menu: a folder removed in the dialog leaves the settings, and the chain is read again
// without it (the chip its file named is unknown again); cancelling changes nothing.
TEST_F(ShellTest, BSDLFoldersMenuKeepsTheLibraryAndReadsTheChainAgain) {
    const Library lib;
    ASSERT_EQ(vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip O idcode=0x1555501F irlen=4"), 0);
    TfMain &main = makeMain();
    TfScanChain &panel = onlyPanel();
    main.SetBSDLFolders({lib.folder("other"), lib.folder("own")});
    ASSERT_EQ(panel.node()->childCount(), 1);
    EXPECT_EQ(panel.node()->child(0)->text(0), QStringLiteral("OWNCHIP"));

    auto inDialog = [&main](const std::function<void(TfBSDLFolders &)> &act) {
        QTimer::singleShot(0, [&act] {
            auto *dialog = qobject_cast<TfBSDLFolders *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        main.miBSDLFolders->trigger();
    };
    inDialog([&](TfBSDLFolders &dialog) {
        EXPECT_EQ(dialog.Folders(), QStringList({lib.folder("other"), lib.folder("own")}));
        dialog.lbFolders->item(1)->setSelected(true);
        dialog.btRemoveClick();
        dialog.reject();
    });
    EXPECT_EQ(main.BSDLFolders(), QStringList({lib.folder("other"), lib.folder("own")}));
    EXPECT_EQ(panel.node()->child(0)->text(0), QStringLiteral("OWNCHIP"));

    inDialog([&](TfBSDLFolders &dialog) {
        dialog.lbFolders->item(1)->setSelected(true);
        dialog.btRemoveClick();
        dialog.accept();
    });
    EXPECT_EQ(main.BSDLFolders(), QStringList({lib.folder("other")}));
    ASSERT_EQ(panel.node()->childCount(), 1);
    EXPECT_NE(panel.node()->child(0)->text(0), QStringLiteral("OWNCHIP"));

    main.Properties.Save();
    TfMain &again = makeMain();
    EXPECT_EQ(again.BSDLFolders(), QStringList({lib.folder("other")})) << "kept in the settings";
}

// Folder names may hold the characters that separate paths in a list (':' and ';'); they come back
// from the settings whole, and emptying the list leaves no older setting to come back.
TEST_F(ShellTest, BSDLFoldersWithListSeparatorsInTheirNamesAreKeptWhole) {
    const Library lib;
    const QStringList folders = {lib.folder("board:rev2"), lib.folder("a;b"), lib.folder("own")};
    TfMain &main = makeMain();
    main.Properties.SetValue(QStringLiteral("BSDLFOLDERS"), lib.folder("older"));
    EXPECT_EQ(main.BSDLFolders(), QStringList({lib.folder("older")})) << "the older setting is read";
    main.SetBSDLFolders(folders);
    ASSERT_TRUE(main.Properties.Save());
    TfMain &again = makeMain();
    EXPECT_EQ(again.BSDLFolders(), folders);
    again.SetBSDLFolders({});
    ASSERT_TRUE(again.Properties.Save());
    EXPECT_EQ(makeMain().BSDLFolders(), QStringList());
}
