// SPDX-License-Identifier: GPL-3.0-or-later
// The few operating-system services the benchmark suite needs, one small function each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::platform {

// Milliseconds from a monotonic clock, for differences only.
std::uint64_t TickCount();
void SleepMs(unsigned milliseconds);

// The processor's time-stamp counter; empty where there is none.
std::optional<std::uint64_t> ReadCycleCounter();

// Raises the process and the calling thread to the highest priority the system allows
// and puts back what was there when it goes out of scope.
class RaisedPriority {
public:
    RaisedPriority();
    ~RaisedPriority();
    RaisedPriority(const RaisedPriority &) = delete;
    RaisedPriority &operator=(const RaisedPriority &) = delete;

private:
    int FSavedPriority = 0;
    int FSavedPolicy = 0;
    int FSavedParam = 0;
    bool FPriorityRaised = false;
    bool FPolicyRaised = false;
};

// Total physical memory in bytes; 0 when the system does not tell.
std::int64_t PhysicalMemorySize();

// The user's temporary folder.
std::filesystem::path TempFolder();

// The kernel's or system's own version text ("Linux 6.1.0-13-amd64"); empty on Windows,
// where the version record is read instead.
std::string KernelName();

// True on a 64-bit operating system, also for a 32-bit process running on one.
bool Is64BitSystem();

// A new file in folder with a random name, created exclusively with owner-only access, so
// no existing file or planted link is ever opened. Returns the descriptor or -1 with errno set.
int CreateExclusiveFile(const std::filesystem::path &folder, std::filesystem::path &created);
// Whole-block transfers; false with errno set on a failure or a short transfer.
bool WriteBlock(int fd, const void *data, std::size_t size);
bool ReadBlock(int fd, void *data, std::size_t size);
// Back to the start of the file for reading what was written.
bool RewindFile(int fd);
// Returns false with errno set when the close reports a failure (delayed write errors).
bool CloseFile(int fd);
void RemoveFile(const std::filesystem::path &path);

}  // namespace vantrel::platform
