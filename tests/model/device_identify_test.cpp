// SPDX-License-Identifier: GPL-3.0-or-later
// Device identification: vendor name from idcodes.dat and the BSDL search of a data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/jtag_device.h"
#include "test_support.h"
#include "text/bin_utils.h"
#include "text/errors.h"
#include "text/text_utils.h"

using namespace vantrel;
using vantrel::test::entityText;
using vantrel::test::TempDir;

namespace {

// The 32 IDCODE_REGISTER digits: version, part number, manufacturer, the fixed 1.
std::string idcodeBits(int version, int part, int manufacturer) {
    auto pad = [](std::string s, size_t n) { return std::string(n - s.size(), '0') + s; };
    return pad(IntToBin(version), 4) + pad(IntToBin(part), 16) + pad(IntToBin(manufacturer), 11) + "1";
}

}  // namespace

TEST(DeviceIdentify, VendorLookupKeysAndLastMatchWins) {
    TempDir dir;
    dir.write("idcodes.dat", "00000011111;First\r\n00000000001;Other\n11111;Second\rnot a key line\n");
    TJTAGDevice device(31, 0x1234, 0, dir.path());
    EXPECT_EQ(device.FVendorName, "Second");
    EXPECT_EQ(device.FName, "Unbekanntes IC Herst.:1F Part.: 1234 Version: 0");
    EXPECT_EQ(device.FBSDLFile, nullptr);
    EXPECT_EQ(device.FBSDLDevice, nullptr);
    EXPECT_TRUE(device.FInstructions.empty());
    EXPECT_TRUE(device.FPins->FBoundaryRegister.empty());

    TJTAGDevice one(1, 0, 0, dir.path());
    EXPECT_EQ(one.FVendorName, "Other");
}

TEST(DeviceIdentify, LineWithoutSemicolonHasKeyZero) {
    TempDir dir;
    dir.write("idcodes.dat", "00000000001;One\nWhole line\n");
    EXPECT_EQ(TJTAGDevice(0, 0, 0, dir.path()).FVendorName, "Whole line");
    EXPECT_EQ(TJTAGDevice(1, 0, 0, dir.path()).FVendorName, "One");
    EXPECT_EQ(TJTAGDevice(2, 0, 0, dir.path()).FVendorName, "");
}

TEST(DeviceIdentify, BadIndexLineIsSkippedWithANote) {
    TempDir dir;
    dir.write("idcodes.dat", "00000011111;Ok\n0000 0011111;Blank\n11111;Last\n");
    const TJTAGDevice device(31, 0, 0, dir.path());
    EXPECT_EQ(device.FVendorName, "Last");
    ASSERT_EQ(device.FNotes.size(), 1u);
    EXPECT_EQ(device.FNotes[0], (dir.path() / "idcodes.dat").string() +
                                    ":2: skipped: key \"0000 0011111\" is not a row of binary digits");
}

TEST(DeviceIdentify, UnknownDeviceTextAndMissingFolder) {
    TempDir dir;
    const TJTAGDevice device(0x1F, 0x9403, 0, dir.path() / "nowhere");
    EXPECT_EQ(device.FName, "Unbekanntes IC Herst.:1F Part.: 9403 Version: 0");
    EXPECT_EQ(device.FVendorName, "");
    EXPECT_EQ(unknownDeviceName(0x7FF, 0xABC, 0xF), "Unbekanntes IC Herst.:7FF Part.: 0ABC Version: F");
}

TEST(DeviceIdentify, MatchesIgnoringVersionNibble) {
    TempDir dir;
    dir.write("chip.bsd", entityText("Other", idcodeBits(0, 0x1111, 5)) +
                              entityText("Chip", idcodeBits(0xE, 0x9702, 0x1F),
                                         "attribute INSTRUCTION_OPCODE of Chip : entity is \"BYPASS (1111)\";\n"));
    for (int version : {0, 0xE, 3}) {
        const TJTAGDevice device(0x1F, 0x9702, version, dir.path());
        EXPECT_EQ(device.FName, "Chip") << version;
        ASSERT_NE(device.FBSDLDevice, nullptr);
        EXPECT_EQ(device.FBSDLDevice, device.FBSDLFile->GetDeviceByIndex(1));
        EXPECT_EQ(device.MatchedFile().filename(), "chip.bsd");
        ASSERT_EQ(device.FInstructions.size(), 1u);
    }
    EXPECT_EQ(TJTAGDevice(0x1F, 0x9703, 0, dir.path()).FBSDLFile, nullptr);
}

TEST(DeviceIdentify, NameOrderExtensionsAndSubFolders) {
    TempDir dir;
    const std::string bits = idcodeBits(1, 0x9702, 0x1F);
    dir.write("b_second.bsd", entityText("Second", bits));
    dir.write("ATMEGA128.BSD", entityText("Upper", bits));
    dir.write("aa_first.Bsd", entityText("First", bits));
    dir.write("0.txt", entityText("Ignored", bits));
    std::filesystem::create_directories(dir.path() / "Vendor" / "sub");
    dir.write("Vendor/sub/z.BSDL", entityText("Deep", bits));
    dir.write("Vendor/lattice.bsm", entityText("Lattice", bits));
    EXPECT_EQ(TJTAGDevice(0x1F, 0x9702, 0, dir.path()).FName, "First");

    std::filesystem::remove(dir.path() / "aa_first.Bsd");
    const TJTAGDevice upper(0x1F, 0x9702, 0, dir.path());
    EXPECT_EQ(upper.FName, "Upper");
    EXPECT_EQ(upper.MatchedFile().filename(), "ATMEGA128.BSD");

    const auto files = listBSDLFiles(dir.path());
    std::vector<std::string> names;
    for (const auto &f : files) names.push_back(f.lexically_relative(dir.path()).generic_string());
    EXPECT_EQ(names,
              (std::vector<std::string>{"ATMEGA128.BSD", "b_second.bsd", "Vendor/lattice.bsm", "Vendor/sub/z.BSDL"}));
}

TEST(DeviceIdentify, LaterFilesAreNotReadAfterAMatch) {
    TempDir dir;
    const std::string bits = idcodeBits(0, 0x0042, 3);
    dir.write("a.bsd", entityText("Good", bits));
    dir.write("b.bsd", "entity Broken is\nattribute A of Broken : entity is\n\"never closed\" &\n");
    EXPECT_EQ(TJTAGDevice(3, 0x42, 0, dir.path()).FName, "Good");
    // Asked for another chip, the search reaches the broken file, skips it with a note and goes on.
    dir.write("c.bsd", entityText("Later", idcodeBits(0, 0x0043, 3)));
    const TJTAGDevice later(3, 0x43, 0, dir.path());
    EXPECT_EQ(later.FName, "Later");
    ASSERT_EQ(later.FNotes.size(), 1u);
    EXPECT_EQ(later.FNotes[0], "skipped: " + (dir.path() / "b.bsd").string() +
                                   ":4: file ends inside attribute A begun at line 2 (List index (0) out of bounds)");
}

TEST(DeviceIdentify, FolderNamedLikeABSDLFileIsSearched) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "a.bsd");
    dir.write("a.bsd/inner.bsd", entityText("Inner", idcodeBits(0, 0x0041, 3)));
    dir.write("b.bsd", entityText("Chip", idcodeBits(0, 0x0042, 3)));
    EXPECT_EQ(TJTAGDevice(3, 0x41, 0, dir.path()).FName, "Inner");
    EXPECT_EQ(TJTAGDevice(3, 0x42, 0, dir.path()).FName, "Chip");
}

#ifndef _WIN32  // a named pipe stands for a file that is not regular; Windows has none in the file system
TEST(DeviceIdentify, UnreadableFilesAreSkippedWithANote) {
    TempDir dir;
    dir.write("a.bsd", "");
    ASSERT_EQ(mkfifo((dir.path() / "b.bsd").c_str(), 0600), 0);
    dir.write("c.bsd", entityText("Chip", idcodeBits(0, 0x0042, 3)));
    const TJTAGDevice device(3, 0x42, 0, dir.path());
    EXPECT_EQ(device.FName, "Chip");
    EXPECT_EQ(device.FNotes,
              (std::vector<std::string>{"skipped: " + (dir.path() / "a.bsd").string() + ": no entity found",
                                        "skipped: " + (dir.path() / "b.bsd").string() + ": not a regular file"}));
}
#endif

// A file that reads but that the model cannot build hides no good copy behind it, whether it comes
// first or is the one preferred: it is skipped with a note and dropped from the candidates.
TEST(DeviceIdentify, CandidateTheModelRejectsGivesWayToTheNext) {
    TempDir dir;
    const std::string bits = idcodeBits(0, 0x0042, 3);
    dir.write("a_bad.bsd",
              entityText("Bad", bits, "attribute BOUNDARY_REGISTER of Bad : entity is \"0 (BC_1, A, foo, X)\";\n"));
    dir.write("b_good.bsd", entityText("Good", bits));
    const std::filesystem::path bad = dir.path() / "a_bad.bsd", good = dir.path() / "b_good.bsd";
    for (const auto &preferred : {std::filesystem::path(), bad}) {
        SCOPED_TRACE(preferred.string());
        const TJTAGDevice device(3, 0x42, 0, {dir.path()}, listBSDLFiles(dir.path()), preferred);
        EXPECT_EQ(device.FName, "Good");
        EXPECT_EQ(device.MatchedFile(), good);
        EXPECT_EQ(device.CandidateFiles(), std::vector<std::filesystem::path>{good});
        ASSERT_EQ(device.FNotes.size(), 1u);
        EXPECT_EQ(device.FNotes[0].rfind("skipped: " + bad.string() + ":4: ", 0), 0u) << device.FNotes[0];
    }
    std::filesystem::remove(good);
    const TJTAGDevice alone(3, 0x42, 0, dir.path());
    EXPECT_TRUE(alone.MatchedFile().empty());
    EXPECT_EQ(alone.FName, unknownDeviceName(3, 0x42, 0));
    EXPECT_EQ(alone.FNotes.size(), 1u);
}

// An X in the file's IDCODE matches either bit, in the version field and elsewhere.
TEST(DeviceIdentify, DontCareBitsInTheIdcode) {
    const std::uint32_t code = 0x6413041;  // part 0x6413, manufacturer 0x20
    const struct {
        std::string pattern;
        bool match;
    } cases[] = {
        {"XXXX0110010000010011000001000001", true},
        {"0000 0110010000010011 00000100000 1", true},  // blanks between the fields
        {"0000_0110010000010011_00000100000_1", true},
        {"XXXX0110XXXX00010011000001000001", true},
        {"XXXX0110010000010011000001000011", false},   // another manufacturer
        {"XXXX011001000001001100000100000", false},    // 31 bits
        {"XXXX01100100000100110000010000011", false},  // 33 bits
        {"XXXX0110010000010011000001000002", false},   // not a bit
    };
    for (const auto &c : cases) EXPECT_EQ(idcodeMatches(c.pattern, code), c.match) << c.pattern;

    TempDir dir;
    dir.write("a.bsd", entityText("VersionX", "XXXX" + idcodeBits(0, 0x0042, 3).substr(4)));
    dir.write("b.bsd", entityText("PartX", "0000XXXX000000000000000000000111"));
    EXPECT_EQ(TJTAGDevice(3, 0x42, 0, dir.path()).FName, "VersionX");
    EXPECT_EQ(TJTAGDevice(3, 0xA000, 5, dir.path()).FName, "PartX");
    EXPECT_NE(TJTAGDevice(3, 0xA001, 0, dir.path()).FName, "PartX");
}

// A matching file the model cannot build leaves the chip unknown with the error as a note; it no
// longer stops the chain.
TEST(DeviceIdentify, BadBoundaryRegisterIsSkippedWithANote) {
    TempDir dir;
    dir.write("a.bsd", entityText("Chip", idcodeBits(0, 0x0042, 3),
                                  "attribute BOUNDARY_REGISTER of Chip : entity is\n\"0 (BC_1, A, foo, X)\";\n"));
    const TJTAGDevice device(3, 0x42, 0, dir.path());
    EXPECT_TRUE(device.MatchedFile().empty());
    EXPECT_TRUE(device.CandidateFiles().empty());
    EXPECT_EQ(device.FNotes, std::vector<std::string>{"skipped: " + (dir.path() / "a.bsd").string() +
                                                      ":5: Unkebannter Boundary Scan Cell Type foo"});
}

TEST(DeviceIdentify, IdcodeFieldsOfA32BitCode) {
    const std::uint32_t idcode = 0xE970203F;
    EXPECT_EQ(TJTAGDevice::ManufacturerOf(idcode), 0x1F);
    EXPECT_EQ(TJTAGDevice::PartNumberOf(idcode), 0x9702);
    EXPECT_EQ(TJTAGDevice::VersionOf(idcode), 0xE);
}

// One chip in two files (one per package, as vendors ship them): both are candidates, the first by
// name is bound unless the preferred one is among them. A file that fails between candidates is
// noted; one after the last candidate is not (a search that stops there never reads it).
TEST(DeviceIdentify, EveryMatchingFileIsACandidateAndThePreferredOneIsBound) {
    TempDir dir;
    const std::string bits = idcodeBits(0, 0x0042, 3);
    auto chip = [&bits](const std::string &package, const std::string &pin) {
        return entityText("Chip", bits,
                          "generic (PHYSICAL_PIN_MAP : string := \"" + package +
                              "\");\n"
                              "constant " +
                              package + " : PIN_MAP_STRING := \"A : " + pin + "\";\n");
    };
    dir.write("a_lqfp.bsd", chip("LQFP", "1"));
    const std::string broken = "entity Broken is\nattribute A of Broken : entity is\n\"never closed\" &\n";
    dir.write("b_broken.bsd", broken);
    dir.write("c_bga.bsd", chip("BGA", "A1"));
    dir.write("d_other.bsd", entityText("Other", idcodeBits(0, 0x0043, 3)));
    dir.write("e_broken.bsd", broken);
    const auto files = listBSDLFiles(dir.path());
    const auto a = dir.path() / "a_lqfp.bsd", c = dir.path() / "c_bga.bsd";
    const struct {
        const char *what;
        std::filesystem::path preferred;
        std::filesystem::path bound;
        std::string package;
    } cases[] = {
        {"none", {}, a, "LQFP"},
        {"the second", c, c, "BGA"},
        {"the second, written otherwise", dir.path() / "." / "sub" / ".." / "c_bga.bsd", c, "BGA"},
        {"the first", a, a, "LQFP"},
        {"a file of another chip", dir.path() / "d_other.bsd", a, "LQFP"},
        {"a missing file", dir.path() / "gone.bsd", a, "LQFP"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        const TJTAGDevice device(3, 0x42, 0, std::vector{dir.path()}, files, k.preferred);
        EXPECT_EQ(device.FName, "Chip");
        EXPECT_EQ(device.MatchedFile(), k.bound);
        EXPECT_EQ(device.CandidateFiles(), (std::vector{k.bound, k.bound == a ? c : a})) << "the bound one first";
        EXPECT_EQ(trimmedCopy(device.FDefaultPinout), k.package);
        ASSERT_EQ(device.FNotes.size(), 1u);
        EXPECT_NE(device.FNotes[0].find("b_broken.bsd"), std::string::npos) << device.FNotes[0];
    }
    // A chip of one file has that one candidate; an unknown chip none.
    EXPECT_EQ(TJTAGDevice(3, 0x43, 0, dir.path()).CandidateFiles(), std::vector{dir.path() / "d_other.bsd"});
    const TJTAGDevice unknown(3, 0x44, 0, dir.path());
    EXPECT_TRUE(unknown.CandidateFiles().empty());
    EXPECT_EQ(unknown.FNotes.size(), 2u) << "without a match every failure is told";
}

// The maker tables of several folders: each folder's idcodes.dat in turn, a later name winning.
TEST(DeviceIdentify, MakerTablesOfEveryFolder) {
    TempDir data, user, none;
    data.write("idcodes.dat", "00000000011;Program's maker\n00000000101;Other\n");
    user.write("idcodes.dat", "00000000011;User's maker\n");
    const std::vector<std::filesystem::path> noFiles;
    EXPECT_EQ(TJTAGDevice(3, 0, 0, std::vector{data.path(), none.path(), user.path()}, noFiles, {}).FVendorName,
              "User's maker");
    EXPECT_EQ(TJTAGDevice(5, 0, 0, std::vector{data.path(), user.path()}, noFiles, {}).FVendorName, "Other");
    EXPECT_EQ(TJTAGDevice(3, 0, 0, std::vector{user.path(), data.path()}, noFiles, {}).FVendorName, "Program's maker");
}
