// SPDX-License-Identifier: GPL-3.0-or-later
// The attributes of one element of a small XML file: the path followed as a DOM's first child
// elements, references resolved, and text too damaged to follow named with its line.
#include "text/xml_attributes.h"

#include <gtest/gtest.h>

#include "text/errors.h"

using namespace vantrel;

namespace {

const std::vector<std::string> path{"CONFIG", "TApplication", "fMain"};

// The text's bytes in UTF-16, little or big endian, with or without a byte order mark.
std::string utf16(std::u16string_view text, bool little, bool mark) {
    std::u16string units = mark ? u"\uFEFF" : u"";
    units += text;
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

}  // namespace

TEST(XmlAttributes, FollowsThePathAndResolvesReferences) {
    using Values = std::map<std::string, std::string>;
    // ä, the euro sign and a character beyond the first plane (a surrogate pair in UTF-16).
    const std::u16string utf16Settings =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<CONFIG><TApplication><fMain A=\"\u00E4\u20AC\U0001F600\"/>"
        u"</TApplication></CONFIG>\n";
    const std::string nonAscii = "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
    const struct {
        const char *what;
        std::string text;
        Values values;
    } cases[] = {
        {"as the window writes it",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n    <TApplication>\n        <fMain A=\"1\" "
         "B=\"x&#xa;y\" C=\"&lt;&amp;&gt;&quot;&apos;\"/>\n    </TApplication>\n</CONFIG>\n",
         {{"A", "1"}, {"B", "x\ny"}, {"C", "<&>\"'"}}},
        {"literal line breaks and tabs are blanks, CR LF one",
         "<CONFIG><TApplication><fMain A='a\r\nb\tc'/>",
         {{"A", "a b c"}}},
        {"character references beyond ASCII",
         "<CONFIG><TApplication><fMain A=\"&#228;&#x20AC;\"/>",
         {{"A", "\xC3\xA4\xE2\x82\xAC"}}},
        {"comments, declarations, CDATA and text passed over",
         "<!DOCTYPE x><!-- <fMain A=\"no\"/> --><CONFIG>text<![CDATA[<fMain A=\"no\"/>]]><TApplication "
         "other=\"1\"><?pi <fMain?><fMain A=\"yes\"></fMain></TApplication></CONFIG>",
         {{"A", "yes"}}},
        {"an element of that name elsewhere does not count",
         "<CONFIG><Other><fMain A=\"no\"/></Other><TApplication><x><fMain A=\"deeper\"/></x></TApplication></CONFIG>",
         {}},
        {"only the first element of a name counts",
         "<CONFIG><TApplication/><TApplication><fMain A=\"second\"/></TApplication></CONFIG>",
         {}},
        {"another root", "<OTHER><TApplication><fMain A=\"1\"/></TApplication></OTHER>", {}},
        {"an empty text", "", {}},
        {"UTF-16, little endian with a byte order mark", utf16(utf16Settings, true, true), {{"A", nonAscii}}},
        {"UTF-16, big endian with a byte order mark", utf16(utf16Settings, false, true), {{"A", nonAscii}}},
        {"UTF-16, little endian without one", utf16(utf16Settings, true, false), {{"A", nonAscii}}},
        {"UTF-16, big endian without one", utf16(utf16Settings, false, false), {{"A", nonAscii}}},
    };
    for (const auto &c : cases) EXPECT_EQ(xmlElementAttributes(c.text, "s.xml", path), c.values) << c.what;
}

TEST(XmlAttributes, DamagedTextIsNamedWithItsLine) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"<CONFIG>\n<TApplication>\n<fMain A=\"1", "s.xml:3: attribute A not closed"},
        {"<CONFIG>\n<fMain A=1/>", "s.xml:2: attribute A not quoted"},
        {"<CONFIG><!-- open", "s.xml:1: comment not closed"},
        {"<CONFIG><TApplication><fMain A=\"&nbsp;\"/>", "s.xml:1: unknown reference &nbsp;"},
        {"<CONFIG><TApplication><fMain A=\"&#0;\"/>", "s.xml:1: bad character reference &#0;"},
        {"<CONFIG><TApplication><fMain A=\"&#xD800;\"/>", "s.xml:1: bad character reference &#xD800;"},
        {"<CONFIG><TApplication><fMain A=\"a & b\"/>", "s.xml:1: reference without ';'"},
        {"</CONFIG>", "s.xml:1: end tag without a start tag"},
        {"<CONFIG\n", "s.xml:2: tag not closed"},
    };
    for (const auto &c : cases) {
        try {
            xmlElementAttributes(c.text, "s.xml", path);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ESourceError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
