// SPDX-License-Identifier: GPL-3.0-or-later
// The memory fill rate and the disk write and read rates.
#include <cerrno>
#include <cstring>

#include "keep_work.h"
#include "platform.h"
#include "system_benchmark.h"

namespace vantrel {

namespace {

constexpr std::size_t BlockSize = 1024;

// MBToTest x 1000 / (elapsed + 1 ms): the added millisecond keeps the divisor above zero.
double rate(std::int32_t MBToTest, std::uint64_t start, std::uint64_t stop) {
    return static_cast<double>(std::int64_t{MBToTest} * 1000) / static_cast<double>(stop + 1 - start);
}

// Closes and deletes the test file however the test ends.
class TestFile {
public:
    explicit TestFile(const std::filesystem::path &folder) {
        FHandle = platform::CreateExclusiveFile(folder, FPath);
        if (FHandle < 0) Fail("Cannot create the disk test file in " + folder.string());
    }
    ~TestFile() {
        if (FHandle >= 0) platform::CloseFile(FHandle);
        if (!FPath.empty()) platform::RemoveFile(FPath);
    }
    TestFile(const TestFile &) = delete;
    TestFile &operator=(const TestFile &) = delete;

    int Handle() const { return FHandle; }
    void Close() {
        const int handle = FHandle;
        FHandle = -1;
        if (!platform::CloseFile(handle)) Fail("Cannot close the disk test file");
    }
    void Rewind() {
        if (!platform::RewindFile(FHandle)) Fail("Cannot rewind the disk test file");
    }
    [[noreturn]] static void Fail(const std::string &what) { throw EInOutError(errno, what); }

private:
    int FHandle = -1;
    std::filesystem::path FPath;
};

}  // namespace

EInOutError::EInOutError(int code, const std::string &what) : std::system_error(code, std::generic_category(), what) {}

std::int64_t FillTestMemory(std::int32_t MBToTest) {
    unsigned char buffer[BlockSize];
    const std::int64_t last = std::int64_t{MBToTest / 2} * 1023;
    std::int64_t passes = 0;
    for (std::int64_t count = 0; count <= last; ++count) {
        std::memset(buffer, 0x00, sizeof buffer);
        KeepMemory(buffer);  // both fills are real stores, not one folded into the other
        std::memset(buffer, 0xFF, sizeof buffer);
        KeepMemory(buffer);
        ++passes;
    }
    return passes;
}

double GetMemoryTransferRate(std::int32_t MBToTest) {
    const std::uint64_t start = platform::TickCount();
    FillTestMemory(MBToTest);
    return rate(MBToTest, start, platform::TickCount());
}

void GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate) {
    GetHarddiskTransferRates(MBToTest, ReadRate, WriteRate, platform::TempFolder().string());
}

void GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate, const std::string &folder) {
    unsigned char buffer[BlockSize];
    std::memset(buffer, 0xFF, sizeof buffer);
    const std::int64_t last = std::int64_t{MBToTest} * 1023;
    TestFile file(folder);

    std::uint64_t start = platform::TickCount();
    for (std::int64_t count = 0; count <= last; ++count)
        if (!platform::WriteBlock(file.Handle(), buffer, sizeof buffer))
            TestFile::Fail("Cannot write the disk test file");
    file.Rewind();
    std::uint64_t stop = platform::TickCount();
    WriteRate = rate(MBToTest, start, stop);

    start = platform::TickCount();
    for (std::int64_t count = 0; count <= last; ++count)
        if (!platform::ReadBlock(file.Handle(), buffer, sizeof buffer))
            TestFile::Fail("Cannot read the disk test file");
    stop = platform::TickCount();
    ReadRate = rate(MBToTest, start, stop);
    file.Close();
}

}  // namespace vantrel
