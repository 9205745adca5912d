// SPDX-License-Identifier: GPL-3.0-or-later
// The BSDL library index: an unchanged library is not read again, a changed file is, a corrupt
// index is rebuilt, and identification through it gives what a search of every file gives,
// errors included.
#include "model/bsdl_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "model/jtag_device.h"
#include "test_env.h"
#include "test_support.h"
#include "text/bin_utils.h"

using namespace vantrel;
using vantrel::test::entityText;
using vantrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::string idcodeBits(int version, int part, int manufacturer) {
    auto pad = [](std::string s, size_t n) { return std::string(n - s.size(), '0') + s; };
    return pad(IntToBin(version), 4) + pad(IntToBin(part), 16) + pad(IntToBin(manufacturer), 11) + "1";
}

// What identification makes of an IDCODE: the entity's name, or the error's text.
std::string outcome(const std::function<TJTAGDevice()> &make) {
    try {
        const TJTAGDevice device = make();
        return device.FName + (device.MatchedFile().empty() ? "" : " from " + device.MatchedFile().filename().string());
    } catch (const std::exception &e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

// A folder with the quirks a search must keep: name order, two entities, an X in the version, a
// broken file, a folder named like a file; and a second folder with sub-folders.
TEST(BSDLIndex, IdentifiesAsASearchOfEveryFile) {
    TempDir data, user;
    data.write("a.bsd", entityText("VersionX", "XXXX" + idcodeBits(0, 0x0042, 3).substr(4)));
    data.write("b.bsd", entityText("Other", idcodeBits(0, 0x1111, 5)) + entityText("Second", idcodeBits(1, 0x0043, 3)));
    data.write("c.bsd", "entity Broken is\nattribute A of Broken : entity is\n\"never closed\" &\n");
    data.write("d.bsd", entityText("AfterBroken", idcodeBits(0, 0x0044, 3)));
    fs::create_directories(user.path() / "vendor_b");
    fs::create_directories(user.path() / "Vendor_A");
    user.write("vendor_b/z.bsd", entityText("InB", idcodeBits(0, 0x0050, 3)));
    user.write("Vendor_A/z.bsd", entityText("InA", idcodeBits(0, 0x0050, 3)));
    user.write("top.bsd", entityText("Top", idcodeBits(0, 0x0051, 3)));

    const std::vector<fs::path> folders{data.path(), user.path()};
    const auto files = TBSDLIndex::LibraryFiles(folders);
    ASSERT_EQ(files.size(), 7u);
    EXPECT_EQ(files[4].filename(), "top.bsd") << "a folder's own files before its sub-folders";
    EXPECT_EQ(files[5].parent_path().filename(), "Vendor_A") << "sub-folders in name order, case aside";

    TBSDLIndex index(data.path() / "index.txt");
    index.Update(files);
    EXPECT_EQ(index.FilesRead(), 7);
    for (const int part : {0x42, 0x43, 0x44, 0x50, 0x51, 0x99}) {
        SCOPED_TRACE(part);
        const std::string all = outcome([&] { return TJTAGDevice(3, part, 0, data.path(), files); });
        const std::string indexed =
            outcome([&] { return TJTAGDevice(3, part, 0, data.path(), index.Candidates(3, part)); });
        EXPECT_EQ(indexed, all);
    }
    EXPECT_EQ(outcome([&] { return TJTAGDevice(3, 0x42, 0, data.path(), index.Candidates(3, 0x42)); }),
              "VersionX from a.bsd");
    EXPECT_EQ(index.Candidates(3, 0x42).size(), 1u) << "the match needs no other file";
}

TEST(BSDLIndex, ReadsOnlyWhatChangedAndRebuildsACorruptIndex) {
    TempDir data;
    for (int i = 0; i < 5; ++i)  // names appended: GCC 12 wrongly warns about "literal" + std::string here
        data.write(std::string("f").append(std::to_string(i)).append(".bsd"),
                   entityText(std::string("Chip").append(std::to_string(i)), idcodeBits(0, 0x100 + i, 3)));
    const fs::path indexFile = data.path() / "cache" / "index.txt";
    {
        TBSDLIndex cold(indexFile);
        cold.SetSettleTime(std::chrono::nanoseconds(0));
        cold.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(cold.FilesRead(), 5);
    }
    ASSERT_TRUE(fs::exists(indexFile));
    {
        TBSDLIndex warm(indexFile);
        warm.SetSettleTime(std::chrono::nanoseconds(0));
        warm.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(warm.FilesRead(), 0);
        EXPECT_EQ(warm.Candidates(3, 0x103).front().filename(), "f3.bsd");
    }
    // One file changes (another size), one goes, one comes.
    data.write("f3.bsd", entityText("Changed", idcodeBits(0, 0x200, 3)));
    fs::remove(data.path() / "f1.bsd");
    data.write("g.bsd", entityText("New", idcodeBits(0, 0x300, 3)));
    {
        TBSDLIndex changed(indexFile);
        changed.SetSettleTime(std::chrono::nanoseconds(0));
        changed.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(changed.FilesRead(), 2);
        EXPECT_TRUE(changed.Candidates(3, 0x103).empty());
        EXPECT_TRUE(changed.Candidates(3, 0x101).empty());
        EXPECT_EQ(changed.Candidates(3, 0x200).front().filename(), "f3.bsd");
        EXPECT_EQ(changed.Candidates(3, 0x300).front().filename(), "g.bsd");
    }
    // Garbage, a truncated line, a foreign header: never trusted, read again.
    for (const std::string bad :
         {"garbage\n", "vantrel-bsdl-index 2\nF 12 x\n", "vantrel-bsdl-index 1\n", "vantrel-bsdl-index 2\nE 0001\n",
          "vantrel-bsdl-index 2\nD x /\n", "vantrel-bsdl-index 2\nF 1 1 0 /a.bsd\nR /\n"}) {
        SCOPED_TRACE(bad);
        std::ofstream(indexFile, std::ios::binary | std::ios::trunc) << bad;
        TBSDLIndex rebuilt(indexFile);
        rebuilt.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(rebuilt.FilesRead(), 5);
        EXPECT_EQ(rebuilt.Candidates(3, 0x104).front().filename(), "f4.bsd");
    }
}

#ifndef _WIN32
// The index's own walk must list what the search lists, quirks included: links to folders and
// folders named like files left out, broken links and dot-names kept as the directory iterator keeps
// them, case-insensitive order across folders.
TEST(BSDLIndex, WalkListsWhatTheSearchLists) {
    TempDir data;
    for (const char *folder : {"B", "a", "a/deep", "x.bsd", "a.b"}) fs::create_directories(data.path() / folder);
    for (const char *file : {"B/one.BSD", "a/two.bsdl", "a/deep/three.bsm", "a.b/four.bsd", "A.bsd", "a.bsd", ".bsd",
                             "..bsd", "not.txt", "ab.bsdx", "x.bsd/inner.bsd"})
        data.write(file, "x");
    fs::create_symlink(data.path() / "a", data.path() / "link.bsd");
    fs::create_symlink(data.path() / "a", data.path() / "linkdir");
    fs::create_symlink(data.path() / "missing.bsd", data.path() / "broken.bsd");
    fs::create_symlink(data.path() / "A.bsd", data.path() / "good.bsd");
    const std::vector<fs::path> folders{data.path(), data.path() / "a/", data.path() / "absent"};

    std::vector<std::string> listed, walked;
    for (const auto &file : TBSDLIndex::LibraryFiles(folders)) listed.push_back(file.string());
    for (const auto &file : TBSDLIndex::StampedLibraryFiles(folders)) {
        walked.push_back(file.path);
        EXPECT_EQ(file.stamped, fs::path(file.path).filename() != "broken.bsd") << file.path;
    }
    EXPECT_EQ(walked, listed);
    EXPECT_EQ(listed.size(), 12u);
}

// Every change a warm library can see, with the folders read only when one of them changed: a file
// rewritten in place (its folder unchanged) that now holds the wanted chip wins over a later one.
TEST(BSDLIndex, WarmLibraryNoticesEveryChange) {
    TempDir data;
    fs::create_directories(data.path() / "sub");
    data.write("sub/a.bsd", entityText("Early", idcodeBits(0, 0x10, 3)));
    data.write("sub/z.bsd", entityText("Late", idcodeBits(0, 0x20, 3)));
    const fs::path indexFile = data.path() / "cache" / "index.txt";
    const std::vector<fs::path> folders{data.path() / "sub", data.path() / "user"};
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    struct Step {
        const char *what;
        std::function<void()> change;
        bool walked;
        int read;
        int part;
        const char *match;  // the first candidate's name, "" for none
    };
    const std::vector<Step> steps{
        {"unchanged", [] {}, false, 0, 0x20, "z.bsd"},
        {"rewritten in place, same size", [&] { data.write("sub/a.bsd", entityText("Early", idcodeBits(0, 0x20, 3))); },
         false, 1, 0x20, "a.bsd"},
        {"added", [&] { data.write("sub/m.bsd", entityText("Middle", idcodeBits(0, 0x30, 3))); }, true, 1, 0x30,
         "m.bsd"},
        {"renamed", [&] { fs::rename(data.path() / "sub/m.bsd", data.path() / "sub/n.bsd"); }, true, 1, 0x30, "n.bsd"},
        {"removed", [&] { fs::remove(data.path() / "sub/a.bsd"); }, true, 0, 0x20, "z.bsd"},
        {"in a new sub-folder",
         [&] {
             fs::create_directories(data.path() / "sub/deep");
             data.write("sub/deep/b.bsd", entityText("Deep", idcodeBits(0, 0x20, 3)));
         },
         true, 1, 0x20, "b.bsd"},
        {"a missing folder appears",
         [&] {
             fs::create_directories(data.path() / "user");
             data.write("user/u.bsd", entityText("User", idcodeBits(0, 0x40, 3)));
         },
         true, 1, 0x40, "u.bsd"},
        {"unchanged again", [] {}, false, 0, 0x40, "u.bsd"},
    };
    {
        TBSDLIndex cold(indexFile);
        cold.SetSettleTime(std::chrono::nanoseconds(0));
        settle();
        cold.UpdateLibrary(folders);
        EXPECT_EQ(cold.FilesRead(), 2);
    }
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        settle();
        step.change();
        settle();
        TBSDLIndex index(indexFile);
        index.SetSettleTime(std::chrono::nanoseconds(0));
        index.UpdateLibrary(folders);
        EXPECT_EQ(index.Walked(), step.walked);
        EXPECT_EQ(index.FilesRead(), step.read);
        const auto candidates = index.Candidates(3, step.part);
        EXPECT_EQ(candidates.empty() ? "" : candidates.front().filename().string(), step.match);
        const std::string all =
            outcome([&] { return TJTAGDevice(3, step.part, 0, data.path(), TBSDLIndex::LibraryFiles(folders)); });
        EXPECT_EQ(outcome([&] { return TJTAGDevice(3, step.part, 0, data.path(), candidates); }), all);
    }
}

// A folder changed just before the walk may change again within the same clock tick unseen: its
// state is not trusted, and the next update reads the folders again.
TEST(BSDLIndex, FreshFoldersAreReadAgain) {
    TempDir data;
    data.write("a.bsd", entityText("Chip", idcodeBits(0, 0x10, 3)));
    TBSDLIndex index(data.path() / "index.txt");
    index.UpdateLibrary({data.path()});
    index.UpdateLibrary({data.path()});
    EXPECT_TRUE(index.Walked());
    EXPECT_EQ(index.FilesRead(), 1) << "a file written within the tick is read again too";
}

// An index that no longer tells the truth about a file must not hide its chip: one character of the
// index changed, or the file rewritten with the same size and modification time.
TEST(BSDLIndex, DamagedIndexOrSameStampRewriteIsReadAgain) {
    TempDir data;
    data.write("a.bsd", entityText("Old", idcodeBits(0, 0x10, 3)));
    data.write("b.bsd", entityText("Two", idcodeBits(0, 0x11, 3)));
    const fs::path indexFile = data.path() / "index.txt";
    auto update = [&](int read) {
        TBSDLIndex index(indexFile);
        index.SetSettleTime(std::chrono::nanoseconds(0));
        index.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(index.FilesRead(), read);
        return index;
    };
    update(2);
    // IDCODE part 0x10 becomes 0x18 in the index: one character.
    std::string text;
    {
        std::ifstream in(indexFile, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = text.find(idcodeBits(0, 0x10, 3));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 32, idcodeBits(0, 0x18, 3));
    std::ofstream(indexFile, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(update(2).Candidates(3, 0x10).front().filename(), "a.bsd");
    update(0);

    // Same size, same modification time, another chip.
    const fs::path a = data.path() / "a.bsd";
    const auto stamp = fs::last_write_time(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the change time's clock tick
    data.write("a.bsd", entityText("New", idcodeBits(0, 0x12, 3)));
    fs::last_write_time(a, stamp);
    const TBSDLIndex rewritten = update(1);
    EXPECT_EQ(rewritten.Candidates(3, 0x12).front().filename(), "a.bsd");
    EXPECT_TRUE(rewritten.Candidates(3, 0x10).empty());
}
#endif

TEST(BSDLIndex, CacheFileFollowsXdgCacheHome) {
    TempDir cache;
    vantrel::test::setEnv("XDG_CACHE_HOME", cache.path().string());
    const fs::path file = defaultBSDLIndexFile({"/a", "/b"});
    EXPECT_EQ(file.parent_path(), cache.path() / "vantrel");
    EXPECT_NE(file, defaultBSDLIndexFile({"/b", "/a"})) << "one index for each library";
    vantrel::test::unsetEnv("XDG_CACHE_HOME");
}

// Several files of one IDCODE: the index names every one of them (and the failures between), so
// identification through it offers the same candidates as a search of every file.
TEST(BSDLIndex, NamesEveryFileOfAnIdcode) {
    TempDir data;
    const std::string bits = idcodeBits(0, 0x0042, 3);
    data.write("a.bsd", entityText("First", bits));
    const std::string broken = "entity Broken is\nattribute A of Broken : entity is\n\"never closed\" &\n";
    data.write("b.bsd", broken);
    data.write("c.bsd", entityText("Second", bits));
    data.write("d.bsd", broken);
    const auto files = TBSDLIndex::LibraryFiles({data.path()});
    TBSDLIndex index(data.path() / "index.txt");
    index.Update(files);
    const auto candidates = index.Candidates(3, 0x42);
    std::vector<std::string> names;
    for (const auto &file : candidates) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bsd", "b.bsd", "c.bsd"})) << "no failure behind the last match";
    const TJTAGDevice all(3, 0x42, 0, std::vector{data.path()}, files, data.path() / "c.bsd");
    const TJTAGDevice indexed(3, 0x42, 0, std::vector{data.path()}, candidates, data.path() / "c.bsd");
    EXPECT_EQ(indexed.CandidateFiles(), all.CandidateFiles());
    EXPECT_EQ(indexed.FName, "Second");
    EXPECT_EQ(indexed.FNotes, all.FNotes);
}
