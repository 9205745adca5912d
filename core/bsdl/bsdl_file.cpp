// The object model of a read BSDL file: ownership, order and lookups.
#include "bsdl/bsdl_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

TBSDLParameter *TBSDLParameter::Get(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return FItems[static_cast<size_t>(index)].get();
}

TBSDLParameter *TBSDLParameter::Add(std::unique_ptr<TBSDLParameter> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TConstant::TConstant(std::string name, std::string_view typeText)
    : TValueStatement(std::move(name)), FType(trimmed(typeText)) {}

TBSDLParameter *TEntityParameter::GetParameter(std::string_view name) const {
    for (const auto &item : FItems)
        if (item->FName == name) return item.get();
    return nullptr;
}

TEntityParameter *TBSDLFile::GetDeviceByIndex(int index) const {
    if (index < 0) throw EListError(index);
    if (index >= GetDeviceCount()) return nullptr;
    return FEntities[static_cast<size_t>(index)].get();
}

void TBSDLFile::LoadFromFile(const std::string &fileName) {
    // A folder opens like a file here but reads as nothing; it is as unreadable as a missing file.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(fileName, ec)) in.open(fileName, std::ios::binary);
    if (!in.is_open()) throw EFileOpenError(fileName);
    LoadFromStream(in);
}

void TBSDLFile::LoadFromStream(std::istream &stream) {
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    LoadFromText(text);
}

}  // namespace vantrel
