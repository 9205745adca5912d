// SPDX-License-Identifier: GPL-3.0-or-later
// One chip of the scan chain: identified by its IDCODE against the BSDL files of a data folder,
// with its instructions, boundary register, pins and the shift cycle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bsdl/bsdl_file.h"
#include "model/chain_path.h"
#include "model/jtag_interface.h"
#include "model/jtag_pins.h"

namespace vantrel {

// The data register an instruction selects: BOUNDARY, BYPASS, DEVICE_ID or a maker's own register
// (REGISTER_ACCESS "NAME[length] (INSTRUCTION, ...)"); an empty name where the file does not say
// and the instruction is none the standard assigns. length -1 where unknown.
struct TDataRegister {
    std::string name;
    std::int64_t length = -1;
};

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
    // (FNotes), and so is a matching file the model cannot build (the next match is bound).
    TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                const std::filesystem::path &dataDir);
    // The same among the given files only, in their order (what a library index leaves to read);
    // the vendor still from dataDir's idcodes.dat.
    TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                const std::filesystem::path &dataDir, const std::vector<std::filesystem::path> &files);
    // The same in a library: the vendor from the idcodes.dat of each folder that has one (the data
    // folder first; a later folder's name wins), and every file holding a matching entity is a
    // candidate. The device is bound to `preferred` when it is one of them, else to the first; a
    // candidate the model cannot build (its error noted as skipped) is dropped and the next is bound.
    // Files that failed to read after the last candidate are not noted (a search stopping there
    // never reads them).
    TJTAGDevice(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version,
                const std::vector<std::filesystem::path> &makerFolders, const std::vector<std::filesystem::path> &files,
                const std::filesystem::path &preferred);
    // A device bound to entity `entityIndex` of an already read file, without a folder search
    // (what the model builds from a file a user hands in).
    TJTAGDevice(std::unique_ptr<TBSDLFile> file, int entityIndex);
    // A chip known only by its place in the chain, one without an IDCODE register: no vendor, no
    // file; Test-Logic-Reset gives it its one-bit BYPASS register.
    explicit TJTAGDevice(std::string name);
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
    // Places the device in the chain that shifts it (not owned; null: in none). Loading an
    // instruction and a shift pass go through the chain's whole instruction and data paths.
    void SetChainPath(TChainPath *path) { FChainPath = path; }
    TChainPath *ChainPath() const { return FChainPath; }
    // The opcode of the last instruction named exactly name; empty when there is none.
    std::string OpcodeOf(const std::string &name) const;
    // Length of the data register that FInstruction selects: the boundary register's cell count for
    // the boundary instructions, 1 for BYPASS, CLAMP and HIGHZ, 32 for IDCODE and USERCODE, what
    // REGISTER_ACCESS gives for the others; the boundary register where nothing says.
    std::int64_t DataRegisterLength() const;
    bool SelectsBoundaryRegister() const;
    // The register an instruction selects, by REGISTER_ACCESS first, then by the standard's names.
    TDataRegister RegisterOf(const std::string &instruction) const;
    // True for an instruction the file lists in INSTRUCTION_PRIVATE (the maker's, not for users).
    bool IsPrivate(const std::string &instruction) const;
    // Instruction register length: the length of its opcodes, else INSTRUCTION_LENGTH, else what the
    // chain measured for it (SetIRLength); -1 if unknown.
    int IRLength() const;
    // INSTRUCTION_LENGTH as the file gives it; -1 without one.
    int DeclaredIRLength() const;
    void SetIRLength(int length) { FMeasuredIRLength = length; }
    void SetBSDLFile(std::unique_ptr<TBSDLFile> file);
    // Loads an instruction the device offers (nothing for a name it has not, or without an adapter or
    // a chain); an opcode that is not a row of digits throws EConvertError.
    void SetInstruction(const std::string &name);
    // One pass through the chain's data path (see TChainPath::ShiftDataPath).
    void ShiftInOut();

    // The file (in dataDir) the matched entity came from; empty when unidentified.
    const std::filesystem::path &MatchedFile() const { return FMatchedFile; }
    // Every file of the search holding an entity with the device's IDCODE, the matched one first,
    // the others in search order (several files for one chip: one per package, say).
    const std::vector<std::filesystem::path> &CandidateFiles() const { return FCandidates; }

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
    // False for a chip that showed no IDCODE register when its chain was read.
    bool FHasIDCode = true;
    // The chip compared with its file when its chain was read; empty when not compared.
    std::vector<TDeviceCheck> FChecks;
    std::vector<std::string> FNotes;  // what the identification skipped, one line each

private:
    void readVendorName(const std::filesystem::path &indexFile);
    // The index of the first entity whose IDCODE matches the device's, or -1.
    int matchingEntity(const TBSDLFile &file) const;
    void bindEntity(std::unique_ptr<TBSDLFile> file, int entityIndex);
    void unbind();
    void readRegisterAccess();
    // REGISTER_ACCESS: each instruction named there (upper case) with its register.
    std::vector<std::pair<std::string, TDataRegister>> FRegisterAccess;
    std::vector<std::string> FPrivate;  // INSTRUCTION_PRIVATE, upper case
    std::filesystem::path FMatchedFile;
    std::vector<std::filesystem::path> FCandidates;
    TChainPath *FChainPath = nullptr;
    int FMeasuredIRLength = -1;
};

// The BSDL files (.bsd, .bsdl, .bsm, extension compared without regard to case) of a folder and
// its sub-folders, in the order of their paths relative to the folder (case-insensitive first,
// then bytewise), so the pick never depends on the file system.
std::vector<std::filesystem::path> listBSDLFiles(const std::filesystem::path &dataDir);
// A file name listBSDLFiles takes: the extension .bsd, .bsdl or .bsm, case aside (a name that only
// starts with a dot has none).
bool isBSDLFileName(std::string_view name);
// The order of listBSDLFiles: relative paths compared without regard to case, then bytewise.
bool listedBefore(std::string_view a, std::string_view b);

// Whether the IDCODE_REGISTER text (32 characters 0, 1 or X once blanks and '_' are dropped)
// matches the code; the version field (the first four characters) is never compared and an X
// matches either bit. Text that is not such a pattern matches nothing.
bool idcodeMatches(std::string_view pattern, std::uint32_t idcode);
// The pattern's bits and the bits it cares about (the version field never); false when it is not
// 32 characters of 0, 1 and X. Two patterns match a common IDCODE when their values agree on the
// bits both care about.
bool idcodeMask(std::string_view pattern, std::uint32_t &value, std::uint32_t &care);
// Whether two paths name the same file as written (made absolute and normal, no look at the disk).
bool sameFilePath(const std::filesystem::path &a, const std::filesystem::path &b);

// The unknown-device text for the three IDCODE fields.
std::string unknownDeviceName(std::int32_t manufacturerID, std::int32_t partNumber, std::int32_t version);

}  // namespace vantrel
