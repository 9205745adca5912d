// SPDX-License-Identifier: GPL-3.0-or-later
// The disk test: its file is created exclusively, errors reach the caller and no file is left.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform.h"
#include "system_benchmark.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A fresh, empty folder of this test's own, removed afterwards.
class DiskRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        FFolder = fs::temp_directory_path() / (std::string("vantrel-disk-") + info->name() + "-" +
                                               std::to_string(static_cast<long>(platform::TickCount())));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }
    bool folderIsEmpty() const { return fs::is_empty(FFolder); }

    fs::path FFolder;
};

TEST_F(DiskRateTest, ZeroMegabytesRunsAndLeavesNoFile) {
    double readRate = -1, writeRate = -1;
    GetHarddiskTransferRates(0, readRate, writeRate, FFolder.string());
    EXPECT_EQ(readRate, 0.0);
    EXPECT_EQ(writeRate, 0.0);
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(DiskRateTest, OneMegabyteGivesPositiveRatesAndLeavesNoFile) {
    double readRate = 0, writeRate = 0;
    GetHarddiskTransferRates(1, readRate, writeRate, FFolder.string());
    EXPECT_GT(readRate, 0.0);
    EXPECT_GT(writeRate, 0.0);
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(DiskRateTest, MissingFolderRaisesWithItsCodeAndKeepsTheRates) {
    double readRate = 12.5, writeRate = 7.5;
    const fs::path missing = FFolder / "no-such-folder";
    try {
        GetHarddiskTransferRates(0, readRate, writeRate, missing.string());
        FAIL() << "no error raised";
    } catch (const EInOutError &error) {
        EXPECT_EQ(error.code().value(), ENOENT) << error.what();
    }
    EXPECT_EQ(readRate, 12.5);
    EXPECT_EQ(writeRate, 7.5);
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(DiskRateTest, FolderThatIsAFileRaises) {
    const fs::path notAFolder = FFolder / "plain-file";
    std::ofstream(notAFolder) << "x";
    double readRate = 0, writeRate = 0;
    EXPECT_THROW(GetHarddiskTransferRates(0, readRate, writeRate, notAFolder.string()), EInOutError);
    EXPECT_EQ(fs::directory_iterator(FFolder)->path().filename(), "plain-file");
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1);
}

#ifndef _WIN32
// The superuser writes into read-only folders, so it is given one no one can create files in.
TEST_F(DiskRateTest, ReadOnlyFolderRaises) {
    const bool superuser = geteuid() == 0;
    const fs::path folder = superuser ? fs::path("/proc") : FFolder;
    if (!superuser) fs::permissions(FFolder, fs::perms::owner_read | fs::perms::owner_exec);
    double readRate = 0, writeRate = 0;
    EXPECT_THROW(GetHarddiskTransferRates(0, readRate, writeRate, folder.string()), EInOutError);
    fs::permissions(FFolder, fs::perms::owner_all);
    EXPECT_TRUE(folderIsEmpty());
}

// A file-size limit below the test file's size makes the write fail half way (the disk-full case):
// the error reaches the caller and the half-written file is gone.
TEST_F(DiskRateTest, WriteFailureHalfWayDeletesTheFile) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    double readRate = 3, writeRate = 4;
    int code = 0;
    try {
        GetHarddiskTransferRates(1, readRate, writeRate, FFolder.string());
    } catch (const EInOutError &error) {
        code = error.code().value();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(readRate, 3);
    EXPECT_EQ(writeRate, 4);
    EXPECT_TRUE(folderIsEmpty());
}

TEST_F(DiskRateTest, TestFileIsNewOwnerOnlyAndNeverAnExistingName) {
    fs::path first, second;
    const int fd1 = platform::CreateExclusiveFile(FFolder, first);
    const int fd2 = platform::CreateExclusiveFile(FFolder, second);
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), FFolder);
    struct stat info {};
    ASSERT_EQ(lstat(first.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    platform::CloseFile(fd1);
    platform::CloseFile(fd2);
}
#endif

}  // namespace
}  // namespace vantrel
