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
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *idcodeIndexName = "idcodes.dat";

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        lines.push_back(text.substr(pos, end - pos));
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        pos = end;
    }
    return lines;
}

std::string joinedValues(const TBSDLParameter &statement, std::string_view separator) {
    std::string text;
    if (const auto *values = statement.Values())
        for (const auto &line : *values) {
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
        while (j < pattern.size() && (pattern[j] == '.' || (pattern[j] >= '0' && pattern[j] <= '9'))) ++j;
        if (j < pattern.size() && pattern[j] == 'x') pattern[j] = 'X';
        i = j;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern.c_str(), static_cast<unsigned>(manufacturerID),
                  static_cast<unsigned>(partNumber), static_cast<unsigned>(version));
    return buf;
}

std::vector<fs::path> listBSDLFiles(const fs::path &dataDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && upperAscii(name.substr(name.size() - 4)) == ".BSD") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path &a, const fs::path &b) {
        const std::string na = a.filename().string(), nb = b.filename().string();
        const std::string ua = upperAscii(na), ub = upperAscii(nb);
        return ua != ub ? ua < ub : na < nb;
    });
    return files;
}

TJTAGDevice::TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                         const fs::path &dataDir)
    : TJTAGDevice(manufacturerID, partNumber, version, dataDir, listBSDLFiles(dataDir)) {}

TJTAGDevice::TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                         const fs::path &dataDir, const std::vector<fs::path> &files)
    : FManufacturerID(manufacturerID),
      FPartNumber(partNumber),
      FPins(std::make_unique<TJTAGPins>(this)),
      FVersion(version) {
    readVendorName(dataDir / idcodeIndexName);
    FName = unknownDeviceName(manufacturerID, partNumber, version);
    for (const auto &path : files) {
        auto file = std::make_unique<TBSDLFile>();
        file->LoadFromFile(path.string());
        if (matchEntity(file)) {
            FMatchedFile = path;
            break;
        }
    }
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
void TJTAGDevice::readVendorName(const fs::path &indexFile) {
    std::ifstream in(indexFile, std::ios::binary);
    if (!in) return;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string wanted = IntToBin(FManufacturerID);
    for (const auto line : splitLines(text)) {
        if (IntToBin(BinToInt(textBefore(line, ';'))) == wanted) FVendorName = textAfter(line, ';');
    }
}

// The first entity whose IDCODE (version nibble skipped) equals the device's low 28 bits.
bool TJTAGDevice::matchEntity(std::unique_ptr<TBSDLFile> &file) {
    const std::int32_t wanted = FPartNumber * 4096 + FManufacturerID * 2 + 1;
    for (int i = 0; i < file->GetDeviceCount(); ++i) {
        TEntityParameter *entity = file->GetDeviceByIndex(i);
        const TBSDLParameter *idcode = entity->GetParameter("IDCODE_REGISTER");
        if (!idcode) continue;
        const std::string text = joinedValues(*idcode, "");
        if (BinToInt(pascalCopy(text, 5, 100)) == wanted) {
            FName = entity->FName;
            FBSDLDevice = entity;
            SetBSDLFile(std::move(file));
            return true;
        }
    }
    return false;
}

void TJTAGDevice::SetBSDLFile(std::unique_ptr<TBSDLFile> file) {
    FBSDLFile = std::move(file);
    if (!FBSDLDevice) return;
    if (const auto *reg = FBSDLDevice->GetParameter("BOUNDARY_REGISTER"); reg && reg->Values())
        FPins->SetBoundaryRegister(*reg->Values());
    if (const auto *pinMap = FBSDLDevice->GetParameter("PHYSICAL_PIN_MAP"))
        FDefaultPinout = joinedValues(*pinMap, "\r\n");
    if (const auto *opcodes = FBSDLDevice->GetParameter("INSTRUCTION_OPCODE")) {
        const auto *attribute = dynamic_cast<const TAttribute *>(opcodes);
        if (!attribute) throw EInvalidCast();
        for (const auto &line : attribute->FParameter) {
            const std::string_view afterParen = textAfter(line, '(');
            FInstructions.push_back({trimmedCopy(textBefore(line, '(')), trimmedCopy(textBefore(afterParen, ')'))});
        }
    }
}

void TJTAGDevice::SetJTAGInterface(TJTAGInterface *intf) {
    FJTAGInterface = intf;
    if (FJTAGInterface) FJTAGInterface->Open();
}

int TJTAGDevice::IRLength() const {
    for (const auto &instruction : FInstructions)
        if (!instruction.VALUE.empty() && IsNumeric(instruction.VALUE))
            return static_cast<int>(instruction.VALUE.size());
    if (FBSDLDevice)
        if (const auto *length = FBSDLDevice->GetParameter("INSTRUCTION_LENGTH"); length && length->Values())
            for (const auto &line : *length->Values())
                if (const auto digits = trimmed(line); !digits.empty() && digits.size() < 10 && IsNumeric(digits))
                    return StrToInt(digits);
    return FMeasuredIRLength;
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
    // An opcode that is not a row of digits (two opcodes, an X) is a conversion error, as ever.
    for (const char c : opcode)
        if (c < '0' || c > '9') throw EConvertError(std::string(1, c));
    if (!FJTAGInterface || !FChainPath) return;
    FChainPath->LoadInstruction(*this, name);
}

}  // namespace vantrel
