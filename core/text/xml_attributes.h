// SPDX-License-Identifier: GPL-3.0-or-later
// The attributes of one element of a small XML file, read without a GUI toolkit: what the
// command-line tool needs of the window's settings file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The attributes of the element that elementPath leads to from the root (the root's name first,
// then at each level the first child element of that name), with character and entity references
// resolved and literal line breaks and tabs read as blanks, as an XML parser does. Empty when the
// path leads nowhere. Throws ESourceError (file:line) on text that is not well-formed enough to
// follow: an unclosed tag, comment or quote, a bad reference, an end tag that closes no element.
std::map<std::string, std::string> xmlElementAttributes(std::string_view text, const std::string &fileName,
                                                        const std::vector<std::string> &elementPath);

// The same for a file, read up to maxBytes (EFileOpenError when it cannot be).
std::map<std::string, std::string> readXmlElementAttributes(const std::filesystem::path &file,
                                                            const std::vector<std::string> &elementPath,
                                                            std::uintmax_t maxBytes);

}  // namespace vantrel
