// A BSDL file read line by line into entities and their statements (attributes, constants,
// generics), each statement keeping its value as trimmed, unquoted text lines.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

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

    std::string FName;

protected:
    std::vector<std::unique_ptr<TBSDLParameter>> FItems;
};

// A statement that keeps value lines: the shared part of attributes, constants and generics.
class TValueStatement : public TBSDLParameter {
public:
    using TBSDLParameter::TBSDLParameter;
    const std::vector<std::string> *Values() const override { return &FParameter; }
    std::vector<std::string> FParameter;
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

class TEntityParameter : public TBSDLParameter {
public:
    using TBSDLParameter::TBSDLParameter;
    // First statement named exactly name (case significant), or null.
    TBSDLParameter *GetParameter(std::string_view name) const;
};

class TBSDLFile {
public:
    TBSDLFile() = default;
    virtual ~TBSDLFile() { TBSDLFile::Clear(); }
    TBSDLFile(const TBSDLFile &) = delete;
    TBSDLFile &operator=(const TBSDLFile &) = delete;

    // Throws EFileOpenError when the file cannot be opened.
    void LoadFromFile(const std::string &fileName);
    void LoadFromStream(std::istream &stream);
    // Appends the entities found in text; the existing ones stay.
    void LoadFromText(std::string_view text);
    virtual void Clear() { FEntities.clear(); }

    int GetDeviceCount() const { return static_cast<int>(FEntities.size()); }
    // Null when index >= count; a negative index is a list index error.
    TEntityParameter *GetDeviceByIndex(int index) const;

private:
    std::vector<std::unique_ptr<TEntityParameter>> FEntities;
};

}  // namespace vantrel
