// SPDX-License-Identifier: GPL-3.0-or-later
// Dispatch of vantrelscan's sub-commands; each command lives in a file of its own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vantrelscan {

using Args = std::vector<std::string>;

// A command's failure: the caller prints "vantrelscan: <message>" on stderr and exits with the
// status (1; 2 for a request the tool refuses to carry out because it would do nothing of what it
// says, such as levels set under an instruction that drives no pin).
struct UsageError : std::exception {
    explicit UsageError(std::string m, int s = 1) : message(std::move(m)), status(s) {}
    const char *what() const noexcept override { return message.c_str(); }
    std::string message;
    int status;
};
constexpr int refusedStatus = 2;

int runBsdl(const Args &args, std::ostream &out);
int runChain(const Args &args, std::ostream &out);
int runCheck(const Args &args, std::ostream &out);
int runIdentify(const Args &args, std::ostream &out);
int runInterconnect(const Args &args, std::ostream &out);
int runSample(const Args &args, std::ostream &out);
int runSnapshot(const Args &args, std::ostream &out);
int runSvf(const Args &args, std::ostream &out);
int runXsvf(const Args &args, std::ostream &out);
// Draws with the GUI toolkit, so it lives in the companion program vantrelscan-render.
int runRender(const Args &args, std::ostream &out);
// vantrelscan render: runs the companion program beside this one with the same arguments.
int runRenderCompanion(const Args &args, std::ostream &out);

// Runs the command named in args[0]; never throws.
int run(const Args &args, std::ostream &out, std::ostream &err);

using Command = int (*)(const Args &, std::ostream &);
// Runs one command; an exception becomes the line "vantrelscan: <message>" on err and exit 1.
int runGuarded(Command command, const Args &args, std::ostream &out, std::ostream &err);

// Small helpers shared by the commands.
bool takeFlag(Args &args, const std::string &flag);
// Removes "--name VALUE" from args; returns VALUE or fallback. A flag without a value is an error.
std::string takeOption(Args &args, const std::string &name, const std::string &fallback);
// The items of a comma-separated list, trimmed; empty items left out.
std::vector<std::string> splitList(const std::string &text);

}  // namespace vantrelscan
