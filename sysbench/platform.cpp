// SPDX-License-Identifier: GPL-3.0-or-later
// Linux and Windows implementations of the benchmark suite's operating-system services.
#include "platform.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define VANTREL_HAS_TSC 1
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <x86intrin.h>
#endif
#endif

namespace vantrel::platform {

std::uint64_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::optional<std::uint64_t> ReadCycleCounter() {
#ifdef VANTREL_HAS_TSC
    return __rdtsc();
#else
    return std::nullopt;
#endif
}

#if defined(_WIN32)
RaisedPriority::RaisedPriority() {
    FSavedPolicy = static_cast<int>(GetPriorityClass(GetCurrentProcess()));
    FSavedPriority = GetThreadPriority(GetCurrentThread());
    FPolicyRaised = FSavedPolicy != 0 && SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    FPriorityRaised = FSavedPriority != THREAD_PRIORITY_ERROR_RETURN &&
                      SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

RaisedPriority::~RaisedPriority() {
    if (FPriorityRaised) SetThreadPriority(GetCurrentThread(), FSavedPriority);
    if (FPolicyRaised) SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(FSavedPolicy));
}
#else
// Linux: the niceness of the process and the real-time policy of the thread; without the
// privilege for either the call fails and the old setting simply stays.
RaisedPriority::RaisedPriority() {
    errno = 0;
    FSavedPriority = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) FPriorityRaised = setpriority(PRIO_PROCESS, 0, -20) == 0;
    sched_param param{};
    FSavedPolicy = sched_getscheduler(0);
    if (FSavedPolicy >= 0 && sched_getparam(0, &param) == 0) {
        FSavedParam = param.sched_priority;
        sched_param raised{};
        raised.sched_priority = sched_get_priority_max(SCHED_FIFO);
        FPolicyRaised = sched_setscheduler(0, SCHED_FIFO, &raised) == 0;
    }
}

RaisedPriority::~RaisedPriority() {
    if (FPolicyRaised) {
        sched_param param{};
        param.sched_priority = FSavedParam;
        sched_setscheduler(0, FSavedPolicy, &param);
    }
    if (FPriorityRaised) setpriority(PRIO_PROCESS, 0, FSavedPriority);
}
#endif

std::int64_t PhysicalMemorySize() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return static_cast<std::int64_t>(status.ullTotalPhys);
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::int64_t>(pages) * pageSize;
#endif
}

std::filesystem::path TempFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path() : folder;
}

std::string KernelName() {
#if defined(_WIN32)
    return {};
#else
    utsname name{};
    if (uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
#endif
}

bool Is64BitSystem() {
    if constexpr (sizeof(void *) == 8) return true;
#if defined(_WIN32)
    using IsWow64ProcessFn = BOOL(WINAPI *)(HANDLE, PBOOL);
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process")));
    if (!isWow64Process) return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64)) throw std::runtime_error("IsWindows64: bad process handle");
    return wow64 != FALSE;
#else
    utsname name{};
    if (uname(&name) != 0) return false;
    return std::string_view(name.machine).find("64") != std::string_view::npos;
#endif
}

#if defined(_WIN32)
static int openExclusive(const std::filesystem::path &path) {
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _SH_DENYRW, _S_IREAD | _S_IWRITE);
    return fd;
}
#else
static int openExclusive(const std::filesystem::path &path) {
    return open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
}
#endif

int CreateExclusiveFile(const std::filesystem::path &folder, std::filesystem::path &created) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    // A taken name (a file, a link, anything) is never opened; another random name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "ubench-";
        for (int i = 0; i < 12; ++i) name += alphabet[pick(entropy)];
        const std::filesystem::path path = folder / (name + ".tmp");
        const int fd = openExclusive(path);
        if (fd >= 0) {
            created = path;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool WriteBlock(int fd, const void *data, std::size_t size) {
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
#if defined(_WIN32)
        const int written = _write(fd, bytes, static_cast<unsigned>(size));
#else
        const ssize_t written = write(fd, bytes, size);
#endif
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadBlock(int fd, void *data, std::size_t size) {
    char *bytes = static_cast<char *>(data);
    while (size > 0) {
#if defined(_WIN32)
        const int got = _read(fd, bytes, static_cast<unsigned>(size));
#else
        const ssize_t got = read(fd, bytes, size);
#endif
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) {  // the file ended before the block did
            errno = EIO;
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool RewindFile(int fd) {
#if defined(_WIN32)
    return _lseeki64(fd, 0, SEEK_SET) == 0;
#else
    return lseek(fd, 0, SEEK_SET) == 0;
#endif
}

bool CloseFile(int fd) {
#if defined(_WIN32)
    return _close(fd) == 0;
#else
    return close(fd) == 0;
#endif
}

void RemoveFile(const std::filesystem::path &path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace vantrel::platform
