// SPDX-License-Identifier: GPL-3.0-or-later
// Valid UTF-8 for the JSON output.
#include "json_text.h"

#include <cstdio>

namespace vantrelscan {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t sequenceLength(const std::string &text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n;
    unsigned minimum;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    unsigned code = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        code = code << 6 | (c & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

nlohmann::ordered_json escaped(const nlohmann::ordered_json &value) {
    if (value.is_string()) return utf8Escaped(value.get_ref<const std::string &>());
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto &item : value) out.push_back(escaped(item));
        return out;
    }
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto &[key, item] : value.items()) out[utf8Escaped(key)] = escaped(item);
        return out;
    }
    return value;
}

}  // namespace

std::string utf8Escaped(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text, i);
        if (n) {
            out.append(text, i, n);
            i += n;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += buf;
            ++i;
        }
    }
    return out;
}

std::string dumpJson(const nlohmann::ordered_json &doc) {
    return escaped(doc).dump(2);
}

}  // namespace vantrelscan
