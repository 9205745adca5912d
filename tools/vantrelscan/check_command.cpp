// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan check PATH... [--json]: reads every BSDL file through the whole model (reader,
// device, boundary register, every pin map) and says for each file OK or the error with its line.
// Folders are searched recursively for .bsd, .bsdl and .bsm files; a file named on the command
// line is checked whatever its name. Exit status 1 when any file fails.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_line.h"
#include "json_text.h"
#include "model/bsdl_check.h"
#include "model/jtag_device.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace vantrelscan {

using namespace vantrel;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesOf(const Args &paths) {
    std::vector<fs::path> files;
    for (const auto &arg : paths) {
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (auto &f : listBSDLFiles(arg)) files.push_back(std::move(f));
        } else {
            files.emplace_back(arg);  // a missing file fails in the check with its own message
        }
    }
    return files;
}

std::string packagesText(const std::vector<std::string> &packages) {
    std::string text;
    for (const auto &p : packages) text += (text.empty() ? "" : ",") + p;
    return text.empty() ? "-" : text;
}

}  // namespace

int runCheck(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    if (args.empty()) throw UsageError("usage: vantrelscan check PATH... [--json]");

    ordered_json results = ordered_json::array();
    int failed = 0;
    for (const fs::path &path : filesOf(args)) {
        const std::string name = path.string();
        ordered_json result = {{"file", name}};
        try {
            const std::string text = readTextFile(path);
            ordered_json entities = ordered_json::array();
            std::string line = "OK   " + name;
            for (const TEntitySummary &e : checkBSDLText(text, name)) {
                entities.push_back({{"name", e.Name},
                                    {"idcode", e.Idcode.empty() ? ordered_json(nullptr) : ordered_json(e.Idcode)},
                                    {"cells", e.Cells},
                                    {"instructions", e.Instructions},
                                    {"packages", e.Packages}});
                line += "  " + e.Name + " IDCODE " + (e.Idcode.empty() ? "-" : e.Idcode) + " " +
                        std::to_string(e.Cells) + " cells packages " + packagesText(e.Packages);
            }
            result["ok"] = true;
            result["entities"] = std::move(entities);
            if (!json) out << utf8Escaped(line) << '\n';
        } catch (const std::exception &e) {
            ++failed;
            // The reader's and model's errors name the file already; others get it in front.
            const bool placed = dynamic_cast<const ESourceError *>(&e) || dynamic_cast<const EFileOpenError *>(&e);
            const std::string message = placed ? e.what() : name + ": " + e.what();
            result["ok"] = false;
            result["error"] = message;
            if (!json) out << utf8Escaped("FAIL " + message) << '\n';
        }
        results.push_back(std::move(result));
    }
    if (json) out << dumpJson(ordered_json{{"files", results}, {"failed", failed}}) << '\n';
    return failed ? 1 : 0;
}

}  // namespace vantrelscan
