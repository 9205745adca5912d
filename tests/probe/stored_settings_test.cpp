// SPDX-License-Identifier: GPL-3.0-or-later
// The settings the window and the command-line tool share: probe ids, the chosen files' lines and
// the library read from a settings file.
#include "probe/stored_settings.h"

#include <gtest/gtest.h>

#include "probe/probe_list.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
namespace fs = std::filesystem;

// Choices of two probes and two positions kept apart; ids and paths with every separator the
// lines use survive; a choice replaced, removed, and lines that are not choices passed over.
TEST(StoredSettings, FileChoicesPerProbeAndPosition) {
    FoundProbe tigard;
    tigard.kind = ProbeKind::Ftdi;
    tigard.name = "tigard";
    tigard.serial = "TG/1=2\n%";
    tigard.channel = 1;
    FoundProbe vantrel;
    vantrel.name = vantrelProbeName;
    const std::string t = storedProbeId(tigard), v = storedProbeId(vantrel);
    EXPECT_EQ(t, "serial:TG/1=2\n%/B");
    EXPECT_EQ(v, "layout:vantrel/A");

    const fs::path odd = "/lib/a=b/c%d\n e.bsd";
    std::string lines = "garbage\nx/y=z\n";
    lines = withFileChoice(lines, t, 0, "/lib/one.bsd");
    lines = withFileChoice(lines, t, 3, odd);
    lines = withFileChoice(lines, v, 0, "/lib/two.bsd");
    EXPECT_EQ(lines.find_first_of("\r"), std::string::npos);
    EXPECT_EQ(fileChoicesOf(lines, t), (std::map<int, fs::path>{{0, "/lib/one.bsd"}, {3, odd}}));
    EXPECT_EQ(fileChoicesOf(lines, v), (std::map<int, fs::path>{{0, "/lib/two.bsd"}}));
    lines = withFileChoice(lines, t, 0, "/lib/three.bsd");
    lines = withFileChoice(lines, t, 3, {});
    EXPECT_EQ(fileChoicesOf(lines, t), (std::map<int, fs::path>{{0, "/lib/three.bsd"}}));
    EXPECT_EQ(fileChoicesOf(lines, v).size(), 1u);
    EXPECT_TRUE(fileChoicesOf(lines, "serial:other/A").empty());
    EXPECT_TRUE(fileChoicesOf("id/-1=%2Fa\nid/x=%2Fa\nid/1=%2\nid/2=\n", "id").empty());
}

// One start-up sequence per probe: an id that begins like another's is not taken for it, a path
// with the lines' separators survives, a sequence replaced and removed.
TEST(StoredSettings, StartupSequencePerProbe) {
    const fs::path odd = "/seq/a=b\n%c.svf";
    std::string lines = withStartupSequence("garbage", "serial:TG/BB", "/other.svf");
    lines = withStartupSequence(lines, "serial:TG/B", odd);
    lines = withStartupSequence(lines, "layout:vantrel/A", "/seq/v.svf");
    EXPECT_EQ(startupSequenceOf(lines, "serial:TG/B"), odd);
    EXPECT_EQ(startupSequenceOf(lines, "serial:TG/BB"), "/other.svf");
    EXPECT_EQ(startupSequenceOf(lines, "layout:vantrel/A"), "/seq/v.svf");
    EXPECT_TRUE(startupSequenceOf(lines, "serial:TG/A").empty());
    lines = withStartupSequence(lines, "serial:TG/B", "/seq/new.svf");
    EXPECT_EQ(startupSequenceOf(lines, "serial:TG/B"), "/seq/new.svf");
    lines = withStartupSequence(lines, "serial:TG/B", {});
    EXPECT_TRUE(startupSequenceOf(lines, "serial:TG/B").empty());
    EXPECT_EQ(startupSequenceOf(lines, "layout:vantrel/A"), "/seq/v.svf");
}

TEST(StoredSettings, LibraryAndChoicesFromTheSettingsFile) {
    test::TempDir dir;
    EXPECT_TRUE(readStoredSettings(dir.path() / "missing.xml").bsdlFolders.empty());
    const auto file =
        dir.write("s.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n    <TApplication>\n        <fMain "
                  "BSDLFOLDERLINES=\"/a&#xa;/b c&#xa;\" BSDLFOLDERS=\"/old\" BSDLFILECHOICES=\"x/0=%2Fa.bsd\" "
                  "STARTUPSEQUENCES=\"x=%2Fs.svf\" TOP=\"1\"/>\n"
                  "    </TApplication>\n</CONFIG>\n");
    const StoredSettings settings = readStoredSettings(file);
    EXPECT_EQ(settings.bsdlFolders, (std::vector<fs::path>{"/a", "/b c"}));
    EXPECT_EQ(settings.fileChoices, "x/0=%2Fa.bsd");
    EXPECT_EQ(startupSequenceOf(settings.startupSequences, "x"), "/s.svf");
    // The older list is read where the newer one is missing; an empty newer one wins.
    EXPECT_EQ(bsdlFoldersOf(std::nullopt, "/x:/y"), (std::vector<fs::path>{"/x", "/y"}));
    EXPECT_TRUE(bsdlFoldersOf(std::string(), "/x").empty());
    dir.write("bad.xml", "<CONFIG><TApplication><fMain A=\"1");
    EXPECT_THROW(readStoredSettings(dir.path() / "bad.xml"), ESourceError);
}
