// Device identification: vendor name from idcodes.dat and the BSDL search of a data folder.
#include <gtest/gtest.h>

#include "model/jtag_device.h"
#include "test_support.h"
#include "text/bin_utils.h"
#include "text/errors.h"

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

TEST(DeviceIdentify, BadIndexKeyFailsCreate) {
    TempDir dir;
    dir.write("idcodes.dat", "00000011111;Ok\n0000 0011111;Blank\n");
    EXPECT_THROW(TJTAGDevice(31, 0, 0, dir.path()), EConvertError);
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

TEST(DeviceIdentify, NameOrderAndCaseInsensitiveExtension) {
    TempDir dir;
    const std::string bits = idcodeBits(1, 0x9702, 0x1F);
    dir.write("b_second.bsd", entityText("Second", bits));
    dir.write("ATMEGA128.BSD", entityText("Upper", bits));
    dir.write("aa_first.Bsd", entityText("First", bits));
    dir.write("0.bsdl", entityText("Ignored", bits));
    dir.write("0.txt", entityText("Ignored", bits));
    EXPECT_EQ(TJTAGDevice(0x1F, 0x9702, 0, dir.path()).FName, "First");

    std::filesystem::remove(dir.path() / "aa_first.Bsd");
    const TJTAGDevice upper(0x1F, 0x9702, 0, dir.path());
    EXPECT_EQ(upper.FName, "Upper");
    EXPECT_EQ(upper.MatchedFile().filename(), "ATMEGA128.BSD");

    const auto files = listBSDLFiles(dir.path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "ATMEGA128.BSD");
    EXPECT_EQ(files[1].filename(), "b_second.bsd");
}

TEST(DeviceIdentify, LaterFilesAreNotReadAfterAMatch) {
    TempDir dir;
    const std::string bits = idcodeBits(0, 0x0042, 3);
    dir.write("a.bsd", entityText("Good", bits));
    dir.write("b.bsd", "entity Broken is\nattribute A of Broken : entity is\n\"never closed\" &\n");
    EXPECT_EQ(TJTAGDevice(3, 0x42, 0, dir.path()).FName, "Good");
    // Asked for another chip, the search reaches the broken file and fails as a whole.
    EXPECT_THROW(TJTAGDevice(3, 0x43, 0, dir.path()), EListError);
}

TEST(DeviceIdentify, FolderNamedLikeABSDLFileEndsTheSearch) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "a.bsd");
    dir.write("b.bsd", entityText("Chip", idcodeBits(0, 0x0042, 3)));
    EXPECT_THROW(TJTAGDevice(3, 0x42, 0, dir.path()), EFileOpenError);
}

TEST(DeviceIdentify, XInIdcodePartNumberFailsCreate) {
    TempDir dir;
    // An X in the version field is skipped; one in the part number is a conversion error.
    dir.write("a.bsd", entityText("VersionX", "XXXX" + idcodeBits(0, 0x0042, 3).substr(4)));
    EXPECT_EQ(TJTAGDevice(3, 0x42, 0, dir.path()).FName, "VersionX");
    dir.write("b.bsd", entityText("PartX", "0000XXXX000000000000000000000111"));
    EXPECT_THROW(TJTAGDevice(3, 0x43, 0, dir.path()), EConvertError);
}

TEST(DeviceIdentify, BadBoundaryRegisterFailsCreate) {
    TempDir dir;
    dir.write("a.bsd", entityText("Chip", idcodeBits(0, 0x0042, 3),
                                  "attribute BOUNDARY_REGISTER of Chip : entity is\n\"0 (BC_1, A, foo, X)\";\n"));
    try {
        TJTAGDevice device(3, 0x42, 0, dir.path());
        FAIL() << "created";
    } catch (const EModelError &e) {
        EXPECT_STREQ(e.what(), "Unkebannter Boundary Scan Cell Type foo");
    }
}

TEST(DeviceIdentify, IdcodeFieldsOfA32BitCode) {
    const std::uint32_t idcode = 0xE970203F;
    EXPECT_EQ(TJTAGDevice::ManufacturerOf(idcode), 0x1F);
    EXPECT_EQ(TJTAGDevice::PartNumberOf(idcode), 0x9702);
    EXPECT_EQ(TJTAGDevice::VersionOf(idcode), 0xE);
}
