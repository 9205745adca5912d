// SPDX-License-Identifier: GPL-3.0-or-later
// Locating the running executable's folder on each platform.
#include "text/program_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantrel {

std::filesystem::path ProgramDir() {
#ifdef _WIN32
    wchar_t buf[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    return std::filesystem::path(std::wstring(buf, n)).parent_path();
#else
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
#endif
}

std::filesystem::path DefaultDataDir() {
    return ProgramDir() / "data";
}

}  // namespace vantrel
