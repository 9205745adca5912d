// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan render runs the companion program vantrelscan-render, which alone links the GUI
// toolkit: the other commands start in a few milliseconds and run where no Qt is installed.
#include <filesystem>
#include <ostream>

#include "command_line.h"
#include "text/program_dir.h"

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

namespace vantrelscan {

namespace {

#ifdef _WIN32
constexpr const char *companionName = "vantrelscan-render.exe";
#else
constexpr const char *companionName = "vantrelscan-render";
#endif

// Runs program with argv[0] = program and the given arguments; returns its exit status.
int runProgram(const std::filesystem::path &program, const Args &args) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
#ifdef _WIN32
    const intptr_t status = _spawnv(_P_WAIT, words[0].c_str(), argv.data());
    if (status == -1) throw UsageError("cannot start " + words[0]);
    return static_cast<int>(status);
#else
    pid_t pid = 0;
    if (posix_spawn(&pid, words[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw UsageError("cannot start " + words[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw UsageError("lost track of " + words[0]);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
#endif
}

}  // namespace

int runRenderCompanion(const Args &args, std::ostream &out) {
    const std::filesystem::path companion = vantrel::ProgramDir() / companionName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(companion, ec))
        throw UsageError(std::string("render needs the program ") + companionName +
                         " beside vantrelscan; it is built with the GUI (VANTREL_BUILD_GUI=ON)");
    out.flush();
    return runProgram(companion, args);
}

}  // namespace vantrelscan
