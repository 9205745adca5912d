// One chip of the scan chain: identified by its IDCODE against the BSDL files of a data folder,
// with its instructions, boundary register, pins and the shift cycle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bsdl/bsdl_file.h"
#include "model/jtag_interface.h"
#include "model/jtag_pins.h"

namespace vantrel {

struct TJTAGInstruction {
    // In upper case (BSDL names are case-insensitive, and the program asks for BYPASS, EXTEST, ...).
    std::string NAME;
    std::string VALUE;                 // the first opcode, most significant bit first: the one shifted
    std::vector<std::string> OPCODES;  // every opcode the file gives, in order
};
using TJTAGInstructions = std::vector<TJTAGInstruction>;

class TJTAGDevice {
public:
    // Identifies the device (vendor from idcodes.dat, entity from the BSDL files of dataDir and its
    // sub-folders). A file that cannot be read, or a bad line of the index, is skipped with a note
    // (FNotes); an error in binding the matching entity propagates (ESourceError: file:line).
    TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                const std::filesystem::path &dataDir);
    // A device bound to entity `entityIndex` of an already read file, without a folder search
    // (what the model builds from a file a user hands in).
    TJTAGDevice(std::unique_ptr<TBSDLFile> file, int entityIndex);
    virtual ~TJTAGDevice();
    TJTAGDevice(const TJTAGDevice &) = delete;
    TJTAGDevice &operator=(const TJTAGDevice &) = delete;

    // The three IDCODE fields of a 32-bit IDCODE.
    static std::int32_t ManufacturerOf(std::uint32_t idcode) {
        return static_cast<std::int32_t>((idcode >> 1) & 0x7FF);
    }
    static std::int32_t PartNumberOf(std::uint32_t idcode) {
        return static_cast<std::int32_t>((idcode >> 12) & 0xFFFF);
    }
    static std::int32_t VersionOf(std::uint32_t idcode) { return static_cast<std::int32_t>(idcode >> 28); }

    void SetJTAGInterface(TJTAGInterface *intf);
    // Places the device in a chain of several (nearest TDO first; not owned). Loading an instruction
    // then shifts the whole instruction path, every other device keeping the instruction it holds,
    // and a shift pass scans the whole data path, every device's boundary register included.
    // A device alone in its chain needs no call; an empty list makes it alone again.
    void SetChain(std::vector<TJTAGDevice *> chain, int index);
    // The opcode of the last instruction named exactly name; empty when there is none.
    std::string OpcodeOf(const std::string &name) const;
    // Length of the data register that FInstruction selects: the boundary register's cell count for
    // the boundary instructions, 1 for BYPASS, CLAMP and HIGHZ, 32 for IDCODE and USERCODE.
    std::int64_t DataRegisterLength() const;
    bool SelectsBoundaryRegister() const;
    // Instruction register length: the length of its opcodes, else INSTRUCTION_LENGTH, else what the
    // chain measured for it (SetIRLength); -1 if unknown.
    int IRLength() const;
    void SetIRLength(int length) { FMeasuredIRLength = length; }
    void SetBSDLFile(std::unique_ptr<TBSDLFile> file);
    void SetInstruction(const std::string &name);
    void ShiftInOut();

    // The file (in dataDir) the matched entity came from; empty when unidentified.
    const std::filesystem::path &MatchedFile() const { return FMatchedFile; }

    TEntityParameter *FBSDLDevice = nullptr;
    std::unique_ptr<TBSDLFile> FBSDLFile;
    std::string FDefaultPinout;
    std::string FInstruction;
    TJTAGInstructions FInstructions;
    TJTAGInterface *FJTAGInterface = nullptr;  // not owned
    std::int32_t FManufacturerID;
    std::string FName;
    std::int32_t FPartNumber;
    std::unique_ptr<TJTAGPins> FPins;
    std::string FVendorName;
    std::int32_t FVersion;
    std::vector<std::string> FNotes;  // what the identification skipped, one line each

private:
    std::vector<TJTAGDevice *> chainOrSelf();
    void readVendorName(const std::filesystem::path &indexFile);
    bool matchEntity(std::unique_ptr<TBSDLFile> &file);
    std::filesystem::path FMatchedFile;
    std::vector<TJTAGDevice *> FChain;  // the whole chain including this device, or empty
    int FChainIndex = 0;
    int FMeasuredIRLength = -1;
};

// The BSDL files (.bsd, .bsdl, .bsm, extension compared without regard to case) of a folder and
// its sub-folders, in the order of their paths relative to the folder (case-insensitive first,
// then bytewise), so the pick never depends on the file system.
std::vector<std::filesystem::path> listBSDLFiles(const std::filesystem::path &dataDir);

// Whether the IDCODE_REGISTER text (32 characters 0, 1 or X once blanks and '_' are dropped)
// matches the code; the version field (the first four characters) is never compared and an X
// matches either bit. Text that is not such a pattern matches nothing.
bool idcodeMatches(std::string_view pattern, std::uint32_t idcode);

// The unknown-device text for the three IDCODE fields.
std::string unknownDeviceName(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version);

}  // namespace vantrel
