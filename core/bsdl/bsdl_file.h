// SPDX-License-Identifier: GPL-3.0-or-later
// A BSDL file read into entities and their statements (attributes, constants, generics), each
// statement keeping its value as the trimmed contents of its string literals, one entry per literal
// (text outside literals, such as a number, as one entry per line), with the line of each entry.
// The file keeps the text it read; the value lines of its statements are views into that text.
#pragma once

#include <forward_list>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The value lines of a statement. Each line is a view: into the text of the file the statement was
// read from (the file owns the text and every statement, so the text outlives the views), or into a
// string this list owns (lines assigned or appended as copies). The list can be neither copied nor
// moved, so a view never outlives or loses what it points into.
class TValueLines {
public:
    using value_type = std::string_view;
    using const_iterator = std::vector<std::string_view>::const_iterator;
    using iterator = const_iterator;

    TValueLines() = default;
    TValueLines(const TValueLines &) = delete;
    TValueLines &operator=(const TValueLines &) = delete;
    // Replaces the lines by copies of lines.
    TValueLines &operator=(const std::vector<std::string> &lines);

    size_t size() const { return FViews.size(); }
    bool empty() const { return FViews.empty(); }
    std::string_view operator[](size_t index) const { return FViews[index]; }
    const_iterator begin() const { return FViews.begin(); }
    const_iterator end() const { return FViews.end(); }

    // Appends a view of text that outlives this list (the owning file's text).
    void appendView(std::string_view text) {
        FViews.push_back(text);
        FStringsMade = false;
    }
    // Appends views of texts that outlive this list, as appendView does for each.
    void appendViews(const std::vector<std::string_view> &texts) {
        FViews.insert(FViews.end(), texts.begin(), texts.end());
        FStringsMade = false;
    }
    // Appends a copy of text.
    void appendCopy(std::string_view text);
    void clear();

    // The lines as strings, made on first use (for callers that keep strings).
    const std::vector<std::string> &Strings() const;

    friend bool operator==(const TValueLines &a, const std::vector<std::string> &b);

private:
    std::vector<std::string_view> FViews;
    std::forward_list<std::string> FOwned;  // the copies; a forward_list never moves its strings
    // Made again on the first use after a change; the vector itself stays, so a pointer to it that a
    // caller keeps never dangles.
    mutable std::vector<std::string> FStrings;
    mutable bool FStringsMade = false;
};

// Common base of entities and statements: a name and an owned, ordered list of children.
class TBSDLParameter {
public:
    explicit TBSDLParameter(std::string name) : FName(std::move(name)) {}
    virtual ~TBSDLParameter() { TBSDLParameter::Clear(); }
    TBSDLParameter(const TBSDLParameter &) = delete;
    TBSDLParameter &operator=(const TBSDLParameter &) = delete;

    virtual void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TBSDLParameter *Get(int index) const;  // list index error outside 0..Count-1
    TBSDLParameter *Add(std::unique_ptr<TBSDLParameter> item);

    // The value lines of a statement of any kind; null for an entity.
    virtual const std::vector<std::string> *Values() const { return nullptr; }
    // The same lines as views, without copies; null for an entity.
    virtual const TValueLines *ValueViews() const { return nullptr; }
    // The source line of each value line (same count as Values); null for an entity.
    virtual const std::vector<int> *ValueLines() const { return nullptr; }

    std::string FName;
    int FLine = 0;  // the line the statement or entity header begins on (1-based; 0 when unknown)

protected:
    std::vector<std::unique_ptr<TBSDLParameter>> FItems;
};

// A statement that keeps value lines: the shared part of attributes, constants and generics.
class TValueStatement : public TBSDLParameter {
public:
    using TBSDLParameter::TBSDLParameter;
    const std::vector<std::string> *Values() const override { return &FParameter.Strings(); }
    const TValueLines *ValueViews() const override { return &FParameter; }
    const std::vector<int> *ValueLines() const override { return &FLines; }
    TValueLines FParameter;
    std::vector<int> FLines;  // the line each entry of FParameter was read from
};

class TAttribute : public TValueStatement {
public:
    explicit TAttribute(std::string name) : TValueStatement(std::move(name)) {}
};

class TConstant : public TValueStatement {
public:
    TConstant(std::string name, std::string_view typeText);
    std::string FType;  // the declared type, trimmed ("PIN_MAP_STRING" for package maps)
};

class TGenericParameter : public TValueStatement {
public:
    TGenericParameter(std::string name, std::string_view typeText)
        : TValueStatement(std::move(name)), FType(typeText) {}
    std::string FType;  // as written
};

// One port of the entity's port clause: a bit, or a bit_vector with its range as written
// ("(0 to 7)": First 0, Last 7; "(7 downto 0)": First 7, Last 0).
struct TPortDeclaration {
    std::string Name;
    std::string Mode;  // in, out, inout, buffer, linkage (as written)
    bool Vector = false;
    int First = 0, Last = 0;
    int Line = 0;
    // The range as written where it is not two bounds of digits with to or downto ("-5 to 3");
    // the port then counts as a bit.
    std::string BadRange;
    // The index of element k of a pin list: First + k counting towards Last.
    int IndexOf(int k) const { return First <= Last ? First + k : First - k; }
};

class TEntityParameter : public TBSDLParameter {
public:
    using TBSDLParameter::TBSDLParameter;
    // First statement of that name, compared without regard to case (BSDL names are
    // case-insensitive), or null.
    TBSDLParameter *GetParameter(std::string_view name) const;

    // The port of that name (without regard to case), or null.
    const TPortDeclaration *GetPort(std::string_view name) const;

    std::string FFileName;  // the file the entity was read from; empty for text read from memory
    std::vector<TPortDeclaration> FPorts;
    int FEndLine = 0;      // the line of the entity's `end`; 0 when the text has none before the next entity
    std::string FEndName;  // the name after `end`, as written; empty for a bare `end;`
};

// A statement's value as BSDL defines it: its string literals concatenated, then split into
// elements at the commas outside parentheses. Each element is trimmed and knows the line its first
// character came from; empty elements (a comma at the end) are left out. An element that lies in
// one value line is a view into that line (so into the file's text); only an element that runs
// over several lines is joined, into storage of this object. The statement must outlive it.
class TValueElements {
public:
    struct Element {
        std::string_view Text;
        int Line;
    };
    explicit TValueElements(const TBSDLParameter &statement);
    TValueElements(const TValueElements &) = delete;
    TValueElements &operator=(const TValueElements &) = delete;

    const std::vector<Element> &Items() const { return FItems; }
    // The whole concatenated value.
    std::string Text() const;

private:
    const TBSDLParameter &FStatement;
    std::forward_list<std::string> FJoined;  // the elements that run over several lines
    std::vector<Element> FItems;
};

// The value lines of a statement joined without separators (the concatenated value).
std::string joinedValue(const TBSDLParameter &statement);

class TBSDLFile {
public:
    TBSDLFile() = default;
    virtual ~TBSDLFile() { TBSDLFile::Clear(); }
    TBSDLFile(const TBSDLFile &) = delete;
    TBSDLFile &operator=(const TBSDLFile &) = delete;

    // Throws EFileOpenError when the file cannot be opened, is not a regular file or is larger than
    // 64 MiB, and ESourceError ("file:line: message") when its text cannot be read.
    void LoadFromFile(const std::string &fileName);
    void LoadFromStream(std::istream &stream, const std::string &fileName = {});
    // Appends the entities found in text; the existing ones stay. Text without an entity is an
    // error ("no entity found"); a text that ends inside a statement names the statement and the
    // line it began on. The entities read before an error stay. byTokens reads every statement
    // token by token, without the whole-item readings of the usual layouts; the result is the same.
    void LoadFromText(std::string_view text, const std::string &fileName = {}, bool byTokens = false);
    // As LoadFromText, without a copy: the caller keeps text alive and unchanged for as long as this
    // file and every device built from it exist (a check of a text held in memory).
    void LoadFromBorrowedText(std::string_view text, const std::string &fileName = {});
    virtual void Clear() {
        FEntities.clear();
        FTexts.clear();
    }

    int GetDeviceCount() const { return static_cast<int>(FEntities.size()); }
    // Null when index >= count; a negative index is a list index error.
    TEntityParameter *GetDeviceByIndex(int index) const;

private:
    void loadOwnedText(std::string text, const std::string &fileName, bool byTokens = false);
    // Reads the entities of text, which lives as long as they do.
    void readEntities(std::string_view text, const std::string &fileName, bool byTokens = false);
    // The texts read, each kept whole: the value lines of the entities point into them. Declared
    // before the entities, so the entities go first.
    std::forward_list<std::string> FTexts;
    std::vector<std::unique_ptr<TEntityParameter>> FEntities;
};

}  // namespace vantrel
