// SPDX-License-Identifier: GPL-3.0-or-later
// Text and path utilities: digit test, last-occurrence search, byte-size text, config folder.
#include "text/utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale>

#include "text/text_utils.h"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace vantrel {

bool IsNumeric(std::string_view s) {
    for (const char c : s)
        if (!isDigit(c)) return false;
    return true;
}

int RPos(std::string_view substr, std::string_view s) {
    if (substr.empty() || s.empty() || substr.size() > s.size()) return 0;
    const size_t m = substr.size();
    for (size_t i = s.size(); i >= m; --i) {
        if (s[i - 1] == substr[m - 1] && s.substr(i - m, m) == substr) return static_cast<int>(i - m + 1);
    }
    return 0;
}

// "0.00": at least one digit before the separator, exactly two after, rounded to the hundredth.
static std::string formatTwoDecimals(double value, char decimalSeparator) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string text(buf);
    for (auto &c : text)
        if (c == '.') c = decimalSeparator;
    return text;
}

std::string SizeToText(std::int64_t size, char decimalSeparator) {
    constexpr std::int64_t kb = 1024, mb = kb * 1024, gb = mb * 1024;
    if (size > gb) return formatTwoDecimals(static_cast<double>(size) / gb, decimalSeparator) + " Gb";
    if (size > mb) return formatTwoDecimals(static_cast<double>(size) / mb, decimalSeparator) + " Mb";
    if (size > kb) return formatTwoDecimals(static_cast<double>(size) / kb, decimalSeparator) + " Kb";
    return std::to_string(size) + " byte";
}

std::string SizeToText(std::int64_t size) {
    const char separator = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    return SizeToText(size, separator);
}

#ifdef _WIN32
static std::string localAppDataDir() {
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path) != S_OK) return {};
    std::string dir(path);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir;
}
static constexpr char pathDelimiter = '\\';
#else
// The XDG configuration home: $XDG_CONFIG_HOME when absolute, else ~/.config.
static std::string localAppDataDir() {
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        std::string dir(xdg);
        if (dir.back() != '/') dir += '/';
        return dir;
    }
    std::string home;
    if (const char *h = std::getenv("HOME"); h && h[0]) {
        home = h;
    } else if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    if (home.back() != '/') home += '/';
    return home + ".config/";
}
static constexpr char pathDelimiter = '/';
#endif

// The folder ends in exactly one of the platform's delimiters; on Windows a '/' the caller put at
// the end counts as one and becomes '\\'.
std::string utcNowText(const char *format) {
    const std::time_t now = std::time(nullptr);
    char text[64] = {};
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

std::string GetConfigDir(std::string_view app) {
    std::string dir = localAppDataDir();
    dir += app;
#ifdef _WIN32
    if (!dir.empty() && dir.back() == '/') dir.back() = pathDelimiter;
#endif
    if (dir.empty() || dir.back() != pathDelimiter) dir += pathDelimiter;
    return dir;
}

}  // namespace vantrel
