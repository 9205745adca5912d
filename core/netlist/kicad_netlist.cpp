// SPDX-License-Identifier: GPL-3.0-or-later
// The s-expression netlist KiCad exports (versions 5 to 8): (export ... (nets (net (code ..)
// (name ..) (node (ref ..) (pin ..) ...) ...) ...)). KiCad 5 writes atoms unquoted where they
// need no quotes ((code 1), (name /SDA)); later versions quote every string. Only the nets are
// read; components, libraries and the rest of the export are passed over.
#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "netlist/netlist_builder.h"
#include "text/errors.h"

namespace vantrel {

namespace {

// One element of the expression: an atom (quoted or not) or a list of elements. Kept flat in one
// vector so that deep nesting costs no recursion.
struct Element {
    bool isList = false;
    std::string atom;
    int line = 0;
    std::vector<size_t> children;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

class ExpressionReader {
public:
    ExpressionReader(std::string_view text, const std::string &fileName) : FText(text), FFileName(fileName) {}

    // Reads the whole text; the first top-level element is returned (index into elements()).
    size_t read() {
        std::vector<size_t> open;  // lists not yet closed
        int line = 1;
        bool haveTop = false;
        size_t top = 0;
        auto add = [&](Element e) {
            if (open.empty()) {
                if (haveTop)
                    throw ESourceError(FFileName, e.line,
                                       "text after the end of the netlist; expected nothing after the last ')'");
                haveTop = true;
                top = FElements.size();
            } else {
                FElements[open.back()].children.push_back(FElements.size());
            }
            FElements.push_back(std::move(e));
            return FElements.size() - 1;
        };
        for (size_t i = 0; i < FText.size();) {
            const char c = FText[i];
            if (c == '\n') {
                ++line;
                ++i;
            } else if (isBlank(c)) {
                ++i;
            } else if (c == '(') {
                open.push_back(add(Element{true, {}, line, {}}));
                ++i;
            } else if (c == ')') {
                if (open.empty())
                    throw ESourceError(FFileName, line, "')' without a matching '('; the parentheses are unbalanced");
                open.pop_back();
                ++i;
            } else if (c == '"') {
                const int start = line;
                std::string atom;
                for (++i;; ++i) {
                    if (i >= FText.size())
                        throw ESourceError(FFileName, start, "string not closed; expected a '\"' before the end");
                    char d = FText[i];
                    if (d == '"') break;
                    if (d == '\n') ++line;
                    if (d == '\\' && i + 1 < FText.size()) {
                        // \" and \\ stand for the character, \n for a line break; any other
                        // backslash is a character of the string.
                        const char e = FText[i + 1];
                        if (e == '"' || e == '\\' || e == 'n') {
                            d = e == 'n' ? '\n' : e;
                            ++i;
                        }
                    }
                    atom += d;
                }
                ++i;
                add(Element{false, std::move(atom), start, {}});
            } else {
                const size_t from = i;
                while (i < FText.size() && !isBlank(FText[i]) && FText[i] != '(' && FText[i] != ')' && FText[i] != '"')
                    ++i;
                add(Element{false, std::string(FText.substr(from, i - from)), line, {}});
            }
        }
        if (!open.empty())
            throw ESourceError(FFileName, FElements[open.back()].line,
                               "'(' not closed; the parentheses are unbalanced (the file may be cut short)");
        if (!haveTop) throw ESourceError(FFileName, 1, "no expression in the file; expected (export ...)");
        return top;
    }

    const Element &at(size_t i) const { return FElements[i]; }

    // The head atom of a list ("net" of (net ...)), empty for an atom or a list headed otherwise.
    const std::string &head(size_t i) const {
        static const std::string none;
        const Element &e = FElements[i];
        if (!e.isList || e.children.empty() || FElements[e.children[0]].isList) return none;
        return FElements[e.children[0]].atom;
    }

    // The first child list of list i headed `name`, or npos.
    size_t child(size_t i, std::string_view name) const {
        for (const size_t c : FElements[i].children)
            if (head(c) == name) return c;
        return std::string::npos;
    }

    // The value of (name value) inside list i: the atom after the head; nullptr when missing.
    const std::string *value(size_t i, std::string_view name) const {
        const size_t c = child(i, name);
        if (c == std::string::npos) return nullptr;
        const Element &e = FElements[c];
        if (e.children.size() < 2 || FElements[e.children[1]].isList) return nullptr;
        return &FElements[e.children[1]].atom;
    }

private:
    std::string_view FText;
    const std::string &FFileName;
    std::vector<Element> FElements;
};

}  // namespace

Netlist parseKicadNetlist(std::string_view text, const std::string &fileName) {
    text = withoutByteOrderMark(text);
    requireContent(text, fileName);
    ExpressionReader reader(text, fileName);
    const size_t top = reader.read();
    if (reader.head(top) != "export")
        throw ESourceError(fileName, reader.at(top).line,
                           "not a KiCad netlist; expected the file to start with (export ...)");
    const size_t nets = reader.child(top, "nets");
    if (nets == std::string::npos)
        throw ESourceError(fileName, reader.at(top).line, "the netlist has no (nets ...) section");
    NetlistBuilder builder(fileName, "kicad");
    for (const size_t n : reader.at(nets).children) {
        if (reader.head(n) != "net") continue;
        const int netLine = reader.at(n).line;
        const std::string *name = reader.value(n, "name");
        if (!name || name->empty())
            throw ESourceError(fileName, netLine, "net without a name; expected (name \"...\") in (net ...)");
        const size_t net = builder.net(*name, netLine);
        for (const size_t node : reader.at(n).children) {
            if (reader.head(node) != "node") continue;
            const int line = reader.at(node).line;
            const std::string *ref = reader.value(node, "ref");
            const std::string *pin = reader.value(node, "pin");
            if (!ref || ref->empty())
                throw ESourceError(fileName, line, "node without a reference designator; expected (ref \"U1\")");
            if (!pin || pin->empty())
                throw ESourceError(fileName, line, "node of " + *ref + " without a pin; expected (pin \"1\")");
            builder.pin(net, *ref, *pin, line);
        }
    }
    return builder.take();
}

}  // namespace vantrel
