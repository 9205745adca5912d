// SPDX-License-Identifier: GPL-3.0-or-later
// Every file writer of the core against targets that must not be written over or cannot be
// completed: the old file stays byte for byte, and nothing else in its folder changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "model/bsdl_index.h"
#include "record/snapshot.h"
#include "record/vcd_writer.h"
#include "record_fixture.h"
#include "text/errors.h"
#include "text/safe_file_write.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vantrel;
using vantrel::test::captured;
using vantrel::test::recordChip;
using vantrel::test::TempDir;

namespace fs = std::filesystem;

namespace {

// An index listing a file that is gone: brought up to date, it changes and is saved.
const std::string oldIndex = "vantrel-bsdl-index 2\nF 10 5 0 gone.bsd\nE 00000000000000000000000000000001\n";

struct Writer {
    const char *name;
    std::function<void(const fs::path &)> write;
    std::string old;     // what the target held before
    bool quiet = false;  // a cache: a failed write is no error
};

std::vector<Writer> writers() {
    auto chip = std::shared_ptr<TJTAGDevice>(recordChip());
    captured(*chip, 3, true);
    auto recording = std::make_shared<TRecording>(16);
    recording->Start({chip.get()}, {"U1"});
    for (int i = 0; i < 8; ++i) {
        captured(*chip, 2, i % 2);
        recording->CaptureAt(1000 * i);
    }
    return {
        {"text", [](const fs::path &p) { writeFileSafely(p, std::string(4000, 'n')); }, "old text\n"},
        {"VCD", [recording, chip](const fs::path &p) { saveVcd(p, *recording); }, "$comment old recording $end\n"},
        {"snapshot", [chip](const fs::path &p) { saveSnapshot(p, takeSnapshot({chip.get()}, {0x1000A0B1})); },
         "{\"format\": \"vantrel-snapshot\", \"version\": 1, \"chips\": []}\n"},
        {"BSDL index", [](const fs::path &p) { TBSDLIndex(p).Update({}); }, oldIndex, true},
    };
}

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under the folder with its kind and, for files, its bytes; links with their targets.
std::map<std::string, std::string> folderState(const fs::path &folder) {
    std::map<std::string, std::string> state;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path &p = it->path();
        const std::string name = p.lexically_relative(folder).generic_string();
        const fs::file_status s = fs::symlink_status(p);
        if (fs::is_symlink(s))
            state[name] = "link " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(s))
            state[name] = "file " + slurp(p);
        else
            state[name] = "other " + std::to_string(static_cast<int>(s.type()));
    }
    return state;
}

// The writer fails (a cache quietly) naming the target and why, and the folder is as it was.
void expectRefused(const Writer &writer, const fs::path &folder, const fs::path &target, WriteFailure why) {
    const auto before = folderState(folder);
    if (writer.quiet) {
        EXPECT_NO_THROW(writer.write(target)) << writer.name;
    } else {
        try {
            writer.write(target);
            ADD_FAILURE() << writer.name << " wrote " << target;
        } catch (const EFileWriteError &e) {
            EXPECT_EQ(e.failure(), why) << writer.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(folderState(folder), before) << writer.name;
}

}  // namespace

TEST(SafeWrite, FullDiskLeavesTheOldFileAndNoTemporary) {
    for (const Writer &writer : writers()) {
        TempDir dir;
        const fs::path target = dir.write("out", writer.old);
        const DiskFullAfter full(10);
        expectRefused(writer, dir.path(), target, WriteFailure::DiskFull);
        EXPECT_EQ(slurp(target), writer.old);
    }
}

TEST(SafeWrite, AFolderAtTheNameIsNeverReplaced) {
    for (const Writer &writer : writers()) {
        TempDir dir;
        fs::create_directory(dir.path() / "out");
        dir.write("out/inside", writer.old);
        expectRefused(writer, dir.path(), dir.path() / "out", WriteFailure::NotRegularFile);
    }
}

TEST(SafeWrite, MissingFolderAndReadOnlyFile) {
    for (const Writer &writer : writers()) {
        TempDir dir;
        // The index makes its cache folder first.
        if (!writer.quiet)
            expectRefused(writer, dir.path(), dir.path() / "missing" / "out", WriteFailure::FolderMissing);
        const fs::path target = dir.write("out", writer.old);
        fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        expectRefused(writer, dir.path(), target, WriteFailure::ReadOnlyFile);
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST(SafeWrite, ReadOnlyFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's read-only flag does not keep files out of it";
#else
    for (const Writer &writer : writers()) {
        TempDir dir;
        const fs::path folder = dir.path() / "locked";
        fs::create_directory(folder);
        const fs::path target = folder / "out";
        std::ofstream(target, std::ios::binary) << writer.old;
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(folder.c_str(), W_OK) == 0) {
            fs::permissions(folder, fs::perms::owner_all);
            GTEST_SKIP() << "the superuser writes into a read-only folder";
        }
        expectRefused(writer, dir.path(), target, WriteFailure::NoPermission);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(slurp(target), writer.old);
    }
#endif
}

// A pipe would block the writer (and its reader would get a half file); a device is no file at all.
TEST(SafeWrite, PipesAndDevicesAreRefusedUntouched) {
#ifdef _WIN32
    GTEST_SKIP() << "no pipes or device nodes in the file system";
#else
    for (const Writer &writer : writers()) {
        TempDir dir;
        const fs::path fifo = dir.path() / "pipe";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        expectRefused(writer, dir.path(), fifo, WriteFailure::NotRegularFile);
        EXPECT_TRUE(fs::is_fifo(fifo));

        const fs::path device = "/dev/full";
        if (!fs::is_character_file(device)) continue;
        // Through a link and by its name: the refusal comes before anything is created or opened.
        fs::create_symlink(device, dir.path() / "link");
        expectRefused(writer, dir.path(), dir.path() / "link", WriteFailure::NotRegularFile);
        const auto devices = folderState(dir.path());  // the folder alone: /dev is not walked
        struct stat before {};
        ASSERT_EQ(::stat(device.c_str(), &before), 0);
        if (writer.quiet)
            EXPECT_NO_THROW(writer.write(device)) << writer.name;
        else
            EXPECT_THROW(writer.write(device), EFileWriteError) << writer.name;
        struct stat after {};
        ASSERT_EQ(::stat(device.c_str(), &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(after.st_ino, before.st_ino);
        for (const auto &entry : fs::directory_iterator("/dev"))
            EXPECT_NE(entry.path().filename().string().rfind(".full.", 0), 0u) << entry.path();
        EXPECT_EQ(folderState(dir.path()), devices);
    }
#endif
}

// A link is written through: the file it points to gets the bytes, the link stays a link. A link to
// nothing is refused, and a failed write through a link leaves the file it points to.
TEST(SafeWrite, LinksAreWrittenThrough) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights a test does not have";
#else
    for (const Writer &writer : writers()) {
        TempDir dir;
        const fs::path real = dir.write("real", writer.old);
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_symlink("real", dir.path() / "link");
        {
            const DiskFullAfter full(10);
            expectRefused(writer, dir.path(), dir.path() / "link", WriteFailure::DiskFull);
        }
        writer.write(dir.path() / "link");
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link")) << writer.name;
        EXPECT_NE(slurp(real), writer.old) << writer.name;
        EXPECT_EQ(fs::status(real).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << writer.name;
        EXPECT_EQ(folderState(dir.path()).size(), 2u) << writer.name << ": no temporary left";

        fs::create_symlink("nowhere", dir.path() / "dangling");
        expectRefused(writer, dir.path(), dir.path() / "dangling", WriteFailure::BrokenLink);
    }
#endif
}
