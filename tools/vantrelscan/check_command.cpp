// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan check PATH... [--json] [--strict]: reads every BSDL file through the whole model (reader,
// device, boundary register, every pin map) and the rules of BSDL (bsdl_rules.h), and says for each
// file OK, OK with the warnings listed below it, or the error with its line; --strict fails a file
// with warnings.
// Folders are searched recursively for .bsd, .bsdl and .bsm files; a file named on the command
// line is checked whatever its name. Files whose entities share an IDCODE get a warning. Exit status 1
// when any file fails.
#include <algorithm>
#include <cstdint>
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

// An entity of a file that was read, for the search of IDCODEs several files share.
struct IdcodeOwner {
    std::string file;
    std::string entity;
    std::string idcode;                 // as the OK line shows it
    std::uint32_t value = 0, care = 0;  // idcodeMask
};

// Groups of files whose entities match a common IDCODE (see idcodeMask; linked in chains), each
// group once, in the order of its first file. Entities of one file are not counted against each other.
std::vector<std::vector<const IdcodeOwner *>> sharedIdcodes(const std::vector<IdcodeOwner> &owners) {
    std::vector<size_t> group(owners.size());
    for (size_t i = 0; i < owners.size(); ++i) group[i] = i;
    auto root = [&group](size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < owners.size(); ++i)
        for (size_t j = i + 1; j < owners.size(); ++j)
            if (owners[i].file != owners[j].file &&
                ((owners[i].value ^ owners[j].value) & owners[i].care & owners[j].care) == 0)
                group[root(j)] = root(i);
    std::vector<std::vector<const IdcodeOwner *>> groups;
    std::vector<int> slot(owners.size(), -1);
    for (size_t i = 0; i < owners.size(); ++i) {
        const size_t r = root(i);
        if (slot[r] < 0) {
            slot[r] = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<size_t>(slot[r])].push_back(&owners[i]);
    }
    std::erase_if(groups, [](const auto &g) {
        return std::none_of(g.begin(), g.end(), [&g](const IdcodeOwner *o) { return o->file != g.front()->file; });
    });
    return groups;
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
    const bool strict = takeFlag(args, "--strict");
    if (args.empty()) throw UsageError("usage: vantrelscan check PATH... [--json] [--strict]");

    ordered_json results = ordered_json::array();
    std::vector<IdcodeOwner> owners;
    int failed = 0;
    for (const fs::path &path : filesOf(args)) {
        const std::string name = path.string();
        ordered_json result = {{"file", name}};
        try {
            const std::string text = readTextFile(path);
            ordered_json entities = ordered_json::array();
            ordered_json fileWarnings = ordered_json::array();
            std::string line, warningLines;
            for (const TEntitySummary &e : checkBSDLText(text, name)) {
                for (const TBSDLFinding &w : e.Warnings) {
                    fileWarnings.push_back({{"line", w.Line}, {"message", w.Message}});
                    warningLines += "     warning: " + w.Text() + "\n";
                }
                entities.push_back({{"name", e.Name},
                                    {"idcode", e.Idcode.empty() ? ordered_json(nullptr) : ordered_json(e.Idcode)},
                                    {"cells", e.Cells},
                                    {"instructions", e.Instructions},
                                    {"packages", e.Packages}});
                if (IdcodeOwner owner{name, e.Name, e.Idcode}; idcodeMask(e.IdcodePattern, owner.value, owner.care))
                    owners.push_back(std::move(owner));
                line += "  " + e.Name + " IDCODE " + (e.Idcode.empty() ? "-" : e.Idcode) + " " +
                        std::to_string(e.Cells) + " cells packages " + packagesText(e.Packages);
            }
            const size_t count = fileWarnings.size();
            const std::string counted = std::to_string(count) + (count == 1 ? " warning" : " warnings");
            const bool ok = !(strict && count);
            if (!ok) ++failed;
            result["ok"] = ok;
            result["entities"] = std::move(entities);
            result["warnings"] = std::move(fileWarnings);
            std::string strictFailure = name;
            strictFailure.append(": ").append(counted).append(" (--strict)");
            if (!ok) result["error"] = strictFailure;
            std::string head;
            if (!ok)
                head.append("FAIL ").append(strictFailure);
            else if (count)
                head.append("OK (").append(counted).append(") ").append(name).append(line);
            else
                head.append("OK   ").append(name).append(line);
            head.append("\n").append(warningLines);
            if (!json) out << utf8Escaped(head);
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
    // A shared IDCODE is legal (one file per package, say) but leaves the choice to the user.
    ordered_json warnings = ordered_json::array();
    for (const auto &group : sharedIdcodes(owners)) {
        std::vector<std::string> files, entities;
        for (const IdcodeOwner *owner : group) {
            if (std::find(files.begin(), files.end(), owner->file) == files.end()) files.push_back(owner->file);
            entities.push_back(owner->entity);
        }
        const std::string &idcode = group.front()->idcode;
        if (json) {
            warnings.push_back(
                {{"warning", "shared_idcode"}, {"idcode", idcode}, {"files", files}, {"entities", entities}});
            continue;
        }
        std::string line = "WARN IDCODE " + idcode + " in " + std::to_string(files.size()) + " files:";
        for (size_t k = 0; k < files.size(); ++k) line += (k ? ", " : " ") + files[k];
        out << utf8Escaped(line + " (the first is used unless another is chosen)") << '\n';
    }
    if (json) out << dumpJson(ordered_json{{"files", results}, {"failed", failed}, {"warnings", warnings}}) << '\n';
    return failed ? 1 : 0;
}

}  // namespace vantrelscan
