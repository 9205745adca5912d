// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the reader made of a text, as one string: for comparing two readings of the same text.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "bsdl/bsdl_file.h"

namespace vantrel::test {

inline std::string entityDump(const TBSDLFile &file) {
    std::string out;
    for (int i = 0; i < file.GetDeviceCount(); ++i) {
        const TEntityParameter *e = file.GetDeviceByIndex(i);
        out += "entity " + e->FName + " @" + std::to_string(e->FLine) + "\n";
        for (const auto &p : e->FPorts)
            out += "  port " + p.Name + " " + p.Mode + (p.Vector ? " vector " : " bit ") + std::to_string(p.First) +
                   ".." + std::to_string(p.Last) + " @" + std::to_string(p.Line) + "\n";
        for (int s = 0; s < e->Count(); ++s) {
            const TBSDLParameter *statement = e->Get(s);
            out += std::string("  ") + typeid(*statement).name() + " " + statement->FName + " @" +
                   std::to_string(statement->FLine) + "\n";
            if (const auto *c = dynamic_cast<const TConstant *>(statement)) out += "    type " + c->FType + "\n";
            const TValueLines *values = statement->ValueViews();
            const std::vector<int> *lines = statement->ValueLines();
            for (size_t v = 0; values && v < values->size(); ++v)
                out += "    [" + std::string((*values)[v]) + "] @" +
                       (lines && v < lines->size() ? std::to_string((*lines)[v]) : std::string("?")) + "\n";
        }
    }
    return out;
}

// The dump of text read one way, with the error the reading raised, if any.
inline std::string readingDump(std::string_view text, bool byTokens) {
    TBSDLFile file;
    std::string error;
    try {
        file.LoadFromText(text, "dump.bsd", byTokens);
    } catch (const std::exception &e) {
        error = e.what();
    }
    return entityDump(file) + "error: " + error + "\n";
}

}  // namespace vantrel::test
