// The BSDL library index: an unchanged library is not read again, a changed file is, a corrupt
// index is rebuilt, and identification through it gives what a search of every file gives,
// errors included.
#include "model/bsdl_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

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
    for (int i = 0; i < 5; ++i)
        data.write("f" + std::to_string(i) + ".bsd",
                   entityText("Chip" + std::to_string(i), idcodeBits(0, 0x100 + i, 3)));
    const fs::path indexFile = data.path() / "cache" / "index.txt";
    {
        TBSDLIndex cold(indexFile);
        cold.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(cold.FilesRead(), 5);
    }
    ASSERT_TRUE(fs::exists(indexFile));
    {
        TBSDLIndex warm(indexFile);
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
        changed.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(changed.FilesRead(), 2);
        EXPECT_TRUE(changed.Candidates(3, 0x103).empty());
        EXPECT_TRUE(changed.Candidates(3, 0x101).empty());
        EXPECT_EQ(changed.Candidates(3, 0x200).front().filename(), "f3.bsd");
        EXPECT_EQ(changed.Candidates(3, 0x300).front().filename(), "g.bsd");
    }
    // Garbage, a truncated line, a foreign header: never trusted, read again.
    for (const std::string bad :
         {"garbage\n", "vantrel-bsdl-index 1\nF 12 x\n", "vantrel-bsdl-index 0\n", "vantrel-bsdl-index 1\nE 0001\n"}) {
        SCOPED_TRACE(bad);
        std::ofstream(indexFile, std::ios::binary | std::ios::trunc) << bad;
        TBSDLIndex rebuilt(indexFile);
        rebuilt.Update(TBSDLIndex::LibraryFiles({data.path()}));
        EXPECT_EQ(rebuilt.FilesRead(), 5);
        EXPECT_EQ(rebuilt.Candidates(3, 0x104).front().filename(), "f4.bsd");
    }
}

TEST(BSDLIndex, CacheFileFollowsXdgCacheHome) {
    TempDir cache;
    vantrel::test::setEnv("XDG_CACHE_HOME", cache.path().string());
    const fs::path file = defaultBSDLIndexFile({"/a", "/b"});
    EXPECT_EQ(file.parent_path(), cache.path() / "vantrel");
    EXPECT_NE(file, defaultBSDLIndexFile({"/b", "/a"})) << "one index for each library";
    vantrel::test::unsetEnv("XDG_CACHE_HOME");
}
