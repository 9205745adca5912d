// SPDX-License-Identifier: GPL-3.0-or-later
// Setting and clearing environment variables in tests, the same on Linux and Windows.
#pragma once

#include <cstdlib>
#include <string>

namespace vantrel::test {

inline void setEnv(const char *name, const std::string &value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnv(const char *name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable
#else
    ::unsetenv(name);
#endif
}

}  // namespace vantrel::test
