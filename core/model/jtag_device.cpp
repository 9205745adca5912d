// SPDX-License-Identifier: GPL-3.0-or-later
// Device identification and binding of the matched BSDL entity.
#include "model/jtag_device.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "model/resource_strings.h"
#include "text/bin_utils.h"
#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *idcodeIndexName = "idcodes.dat";

std::string joinedValues(const TBSDLParameter &statement, std::string_view separator) {
    std::string text;
    if (const auto *values = statement.ValueViews())
        for (const auto line : *values) {
            text += line;
            text += separator;
        }
    return text;
}

}  // namespace

// The resource text's hexadecimal conversions print upper-case digits, as the program always has.
std::string unknownDeviceName(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version) {
    std::string pattern(strUnknownIC);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        size_t j = i + 1;
        while (j < pattern.size() && (pattern[j] == '.' || isDigit(pattern[j]))) ++j;
        if (j < pattern.size() && pattern[j] == 'x') pattern[j] = 'X';
        i = j;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern.c_str(), static_cast<unsigned>(manufacturerID),
                  static_cast<unsigned>(partNumber), static_cast<unsigned>(version));
    return buf;
}

bool isBSDLFileName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() < 3 || extension.size() > 4) return false;
    const std::string u = upperAscii(extension);
    return u == "BSD" || u == "BSDL" || u == "BSM";
}

bool listedBefore(std::string_view a, std::string_view b) {
    auto upper = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<fs::path> listBSDLFiles(const fs::path &dataDir) {
    struct Found {
        fs::path path;
        std::string relative;
    };
    std::vector<Found> found;
    std::string prefix = dataDir.generic_string();
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dataDir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        if (!isBSDLFileName(it->path().filename().string())) continue;
        // Below the folder the iterator's path is the folder's path, a separator, then the rest: the
        // rest is cut off the text instead of computed (a library has thousands of files).
        const std::string whole = it->path().generic_string();
        std::string relative = whole.size() > prefix.size() && whole.compare(0, prefix.size(), prefix) == 0
                                   ? whole.substr(prefix.size() + (whole[prefix.size()] == '/' ? 1 : 0))
                                   : it->path().lexically_relative(dataDir).generic_string();
        found.push_back({it->path(), std::move(relative)});
    }
    std::sort(found.begin(), found.end(),
              [](const Found &a, const Found &b) { return listedBefore(a.relative, b.relative); });
    std::vector<fs::path> files;
    files.reserve(found.size());
    for (auto &f : found) files.push_back(std::move(f.path));
    return files;
}

bool idcodeMask(std::string_view pattern, std::uint32_t &value, std::uint32_t &care) {
    value = 0;
    care = 0;
    int bits = 0;
    for (const char c : pattern) {
        if (c == ' ' || c == '\t' || c == '_') continue;
        if (++bits > 32) return false;
        value <<= 1;
        care <<= 1;
        if (c == '0' || c == '1') {
            value |= static_cast<std::uint32_t>(c - '0');
            care |= 1;
        } else if (c != 'X' && c != 'x') {
            return false;
        }
    }
    care &= 0x0FFFFFFFu;  // the version field is never compared
    return bits == 32;
}

bool idcodeMatches(std::string_view pattern, std::uint32_t idcode) {
    std::uint32_t value = 0, care = 0;
    if (!idcodeMask(pattern, value, care)) return false;
    return (idcode & care) == (value & care);
}

bool sameFilePath(const fs::path &a, const fs::path &b) {
    if (a == b) return true;
    std::error_code ea, eb;
    const fs::path fa = fs::absolute(a, ea), fb = fs::absolute(b, eb);
    return !ea && !eb && fa.lexically_normal() == fb.lexically_normal();
}

TJTAGDevice::TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                         const fs::path &dataDir)
    : TJTAGDevice(manufacturerID, partNumber, version, dataDir, listBSDLFiles(dataDir)) {}

TJTAGDevice::TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                         const fs::path &dataDir, const std::vector<fs::path> &files)
    : TJTAGDevice(manufacturerID, partNumber, version, std::vector<fs::path>{dataDir}, files, fs::path()) {}

// Every file is read; only the matching ones are kept past their turn (a few: one per package). The
// preferred one is bound, else the first; one the model cannot build is skipped with a note and
// dropped from the candidates, and the next is tried.
TJTAGDevice::TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                         const std::vector<fs::path> &makerFolders, const std::vector<fs::path> &files,
                         const fs::path &preferred)
    : FManufacturerID(manufacturerID),
      FPartNumber(partNumber),
      FPins(std::make_unique<TJTAGPins>(this)),
      FVersion(version) {
    for (const auto &folder : makerFolders) readVendorName(folder / idcodeIndexName);
    FName = unknownDeviceName(manufacturerID, partNumber, version);
    std::vector<std::string> skipped;  // noted once a candidate follows them
    struct Match {
        std::unique_ptr<TBSDLFile> file;
        int entity;
    };
    std::vector<Match> matches;  // in the order of FCandidates
    size_t preferredAt = 0;
    bool preferredFound = false;
    for (const auto &path : files) {
        auto file = std::make_unique<TBSDLFile>();
        try {
            file->LoadFromFile(path.string());
        } catch (const std::exception &e) {
            skipped.push_back(std::string("skipped: ") + e.what());
            continue;
        }
        const int entity = matchingEntity(*file);
        if (entity < 0) continue;
        for (auto &note : skipped) FNotes.push_back(std::move(note));
        skipped.clear();
        if (!preferredFound && !preferred.empty() && sameFilePath(path, preferred)) {
            preferredFound = true;
            preferredAt = FCandidates.size();
        }
        FCandidates.push_back(path);
        matches.push_back({std::move(file), entity});
    }
    if (FCandidates.empty())
        for (auto &note : skipped) FNotes.push_back(std::move(note));
    // The preferred one first, the others in search order.
    std::rotate(FCandidates.begin(), FCandidates.begin() + static_cast<std::ptrdiff_t>(preferredAt),
                FCandidates.begin() + static_cast<std::ptrdiff_t>(preferredAt) + (matches.empty() ? 0 : 1));
    std::rotate(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(preferredAt),
                matches.begin() + static_cast<std::ptrdiff_t>(preferredAt) + (matches.empty() ? 0 : 1));
    for (size_t i = 0; i < matches.size();) {
        try {
            bindEntity(std::move(matches[i].file), matches[i].entity);
            FMatchedFile = FCandidates[i];
            std::rotate(FCandidates.begin(), FCandidates.begin() + static_cast<std::ptrdiff_t>(i),
                        FCandidates.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return;
        } catch (const std::exception &e) {
            FNotes.push_back(std::string("skipped: ") + e.what());
            unbind();
            FCandidates.erase(FCandidates.begin() + static_cast<std::ptrdiff_t>(i));
            matches.erase(matches.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// What a binding that failed half-way left: the device is unidentified again.
void TJTAGDevice::unbind() {
    FPins = std::make_unique<TJTAGPins>(this);
    FBSDLDevice = nullptr;
    FBSDLFile.reset();
    FInstructions.clear();
    FDefaultPinout.clear();
    FRegisterAccess.clear();
    FPrivate.clear();
    FName = unknownDeviceName(FManufacturerID, FPartNumber, FVersion);
}

TJTAGDevice::TJTAGDevice(std::unique_ptr<TBSDLFile> file, int entityIndex)
    : FManufacturerID(0), FPartNumber(0), FPins(std::make_unique<TJTAGPins>(this)), FVersion(0) {
    FBSDLDevice = file->GetDeviceByIndex(entityIndex);
    if (!FBSDLDevice) throw EListError(entityIndex);
    FName = FBSDLDevice->FName;
    SetBSDLFile(std::move(file));
}

TJTAGDevice::TJTAGDevice(std::string name)
    : FManufacturerID(0),
      FName(std::move(name)),
      FPartNumber(0),
      FPins(std::make_unique<TJTAGPins>(this)),
      FVersion(0),
      FHasIDCode(false) {}

TJTAGDevice::~TJTAGDevice() {
    // Pins refer into the register and the figures; drop them before the file.
    FPins.reset();
    FBSDLDevice = nullptr;
    FBSDLFile.reset();
}

// Every line is examined, so the last matching key names the vendor.
// A line whose key is not a row of digits is skipped with a note.
void TJTAGDevice::readVendorName(const fs::path &indexFile) {
    std::error_code ec;
    if (!fs::exists(indexFile, ec)) return;
    std::string text;
    try {
        text = readTextFile(indexFile);
    } catch (const std::exception &e) {
        FNotes.push_back(std::string("skipped: ") + e.what());
        return;
    }
    const std::string wanted = IntToBin(FManufacturerID);
    int number = 0;
    for (const auto line : splitLines(text)) {
        ++number;
        const std::string_view key = textBefore(line, ';');
        if (!IsNumeric(key)) {
            FNotes.push_back(sourcePlace(indexFile.string(), number) + "skipped: key \"" + std::string(key) +
                             "\" is not a row of binary digits");
            continue;
        }
        if (IntToBin(BinToInt(key)) == wanted) FVendorName = textAfter(line, ';');
    }
}

// The first entity whose IDCODE (version nibble skipped) equals the device's low 28 bits.
int TJTAGDevice::matchingEntity(const TBSDLFile &file) const {
    const std::uint32_t wanted =
        static_cast<std::uint32_t>(FPartNumber) << 12 | static_cast<std::uint32_t>(FManufacturerID) << 1 | 1u;
    for (int i = 0; i < file.GetDeviceCount(); ++i) {
        const TBSDLParameter *idcode = file.GetDeviceByIndex(i)->GetParameter("IDCODE_REGISTER");
        if (idcode && idcodeMatches(joinedValue(*idcode), wanted)) return i;
    }
    return -1;
}

void TJTAGDevice::bindEntity(std::unique_ptr<TBSDLFile> file, int entityIndex) {
    TEntityParameter *entity = file->GetDeviceByIndex(entityIndex);
    FName = entity->FName;
    FBSDLDevice = entity;
    SetBSDLFile(std::move(file));
}

void TJTAGDevice::SetBSDLFile(std::unique_ptr<TBSDLFile> file) {
    FBSDLFile = std::move(file);
    if (!FBSDLDevice) return;
    const std::string &fileName = FBSDLDevice->FFileName;
    if (const auto *reg = FBSDLDevice->GetParameter("BOUNDARY_REGISTER"); reg && reg->ValueViews())
        FPins->SetBoundaryRegister(*reg, FBSDLDevice->GetParameter("BOUNDARY_LENGTH"), fileName);
    if (const auto *pinMap = FBSDLDevice->GetParameter("PHYSICAL_PIN_MAP"))
        FDefaultPinout = joinedValues(*pinMap, "\r\n");
    if (const auto *opcodes = FBSDLDevice->GetParameter("INSTRUCTION_OPCODE")) {
        const auto *attribute = dynamic_cast<const TAttribute *>(opcodes);
        if (!attribute) throw EInvalidCast();
        // Elements "NAME (opcode, opcode, ...)", however they are spread over literals and lines.
        const TValueElements elements(*attribute);
        for (const auto &element : elements.Items()) {
            const std::string_view text = element.Text;
            const size_t open = text.find('('), close = text.rfind(')');
            const std::string_view name = trimmed(text.substr(0, open));
            if (open == std::string_view::npos || close == std::string_view::npos || close < open || name.empty())
                throw ESourceError(fileName, element.Line,
                                   "instruction \"" + std::string(text) + "\" is not NAME (opcode, ...)");
            TJTAGInstruction instruction{upperAscii(name), {}, {}};
            std::string_view list = text.substr(open + 1, close - open - 1);
            while (true) {
                const size_t comma = list.find(',');
                const std::string_view opcode = trimmed(list.substr(0, comma));
                if (opcode.empty())
                    throw ESourceError(fileName, element.Line,
                                       "instruction " + instruction.NAME + " has an empty opcode");
                instruction.OPCODES.emplace_back(opcode);
                if (comma == std::string_view::npos) break;
                list = list.substr(comma + 1);
            }
            instruction.VALUE = instruction.OPCODES.front();
            FInstructions.push_back(std::move(instruction));
        }
    }
    readRegisterAccess();
}

// "NAME[length] (INSTRUCTION, ...)" elements; an element of another form is passed over (the
// register then counts as unknown for its instructions).
void TJTAGDevice::readRegisterAccess() {
    FRegisterAccess.clear();
    FPrivate.clear();
    if (!FBSDLDevice) return;
    if (const auto *access = FBSDLDevice->GetParameter("REGISTER_ACCESS")) {
        const TValueElements elements(*access);
        for (const auto &element : elements.Items()) {
            const std::string_view text = element.Text;
            const size_t open = text.find('('), close = text.rfind(')');
            if (open == std::string_view::npos || close == std::string_view::npos || close < open) continue;
            std::string_view head = trimmed(text.substr(0, open));
            TDataRegister reg;
            if (const size_t bracket = head.find('['); bracket != std::string_view::npos) {
                const std::string_view digits = trimmed(head.substr(bracket + 1, head.find(']') - bracket - 1));
                if (!digits.empty() && digits.size() < 10 && IsNumeric(digits)) reg.length = StrToInt(digits);
                head = trimmed(head.substr(0, bracket));
            }
            reg.name = upperAscii(head);
            if (reg.name == "BYPASS") reg.length = 1;
            if (reg.name == "DEVICE_ID") reg.length = 32;
            std::string_view list = text.substr(open + 1, close - open - 1);
            while (!list.empty()) {
                const size_t comma = list.find(',');
                if (const auto name = trimmed(list.substr(0, comma)); !name.empty())
                    FRegisterAccess.emplace_back(upperAscii(name), reg);
                if (comma == std::string_view::npos) break;
                list = list.substr(comma + 1);
            }
        }
    }
    if (const auto *hidden = FBSDLDevice->GetParameter("INSTRUCTION_PRIVATE")) {
        const TValueElements elements(*hidden);
        for (const auto &element : elements.Items()) FPrivate.push_back(upperAscii(trimmed(element.Text)));
    }
}

bool TJTAGDevice::IsPrivate(const std::string &instruction) const {
    return std::find(FPrivate.begin(), FPrivate.end(), instruction) != FPrivate.end();
}

void TJTAGDevice::SetJTAGInterface(TJTAGInterface *intf) {
    FJTAGInterface = intf;
    if (FJTAGInterface) FJTAGInterface->Open();
}

int TJTAGDevice::IRLength() const {
    for (const auto &instruction : FInstructions)
        if (!instruction.VALUE.empty() && IsNumeric(instruction.VALUE))
            return static_cast<int>(instruction.VALUE.size());
    if (const int declared = DeclaredIRLength(); declared >= 0) return declared;
    return FMeasuredIRLength;
}

int TJTAGDevice::DeclaredIRLength() const {
    if (FBSDLDevice)
        if (const auto *length = FBSDLDevice->GetParameter("INSTRUCTION_LENGTH"); length && length->ValueViews())
            for (const auto line : *length->ValueViews())
                if (const auto digits = trimmed(line); !digits.empty() && digits.size() < 10 && IsNumeric(digits))
                    return StrToInt(digits);
    return -1;
}

std::string TJTAGDevice::OpcodeOf(const std::string &name) const {
    std::string opcode;
    for (const auto &instruction : FInstructions)
        if (instruction.NAME == name) opcode = instruction.VALUE;
    return opcode;
}

void TJTAGDevice::SetInstruction(const std::string &name) {
    if (name == FInstruction) return;
    const std::string opcode = OpcodeOf(name);
    if (opcode.empty()) return;
    // An opcode that is not a row of digits (an X) is a conversion error, as ever.
    for (const char c : opcode)
        if (!isDigit(c)) throw EConvertError(std::string(1, c));
    if (!FChainPath) return;
    FChainPath->LoadInstruction(*this, name);
}

}  // namespace vantrel
