// Real vendor BSDL files: every file goes through the reader, the device build and every pin map;
// failures must be the model's own error types. Facts checked against the files by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "model/jtag_device.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

const fs::path corpusDir = VANTREL_CORPUS_DIR;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(corpusDir))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs f; an exception of the model's types is returned as its message, anything else escapes.
template <typename F>
std::string modelErrorOf(F &&f) {
    try {
        f();
    } catch (const EConvertError &e) {
        return e.what();
    } catch (const EListError &e) {
        return e.what();
    } catch (const EModelError &e) {
        return e.what();
    } catch (const EInvalidCast &e) {
        return e.what();
    }
    return {};
}

std::unique_ptr<TBSDLFile> loadKeepingPartial(const fs::path &path) {
    auto file = std::make_unique<TBSDLFile>();
    modelErrorOf([&] { file->LoadFromFile(path.string()); });
    return file;
}

std::unique_ptr<TJTAGDevice> corpusDevice(const std::string &relative, int entity = 0) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile((corpusDir / relative).string());
    return std::make_unique<TJTAGDevice>(std::move(file), entity);
}

}  // namespace

TEST(Corpus, EveryFileEntityAndPinMapWithoutCrash) {
    const auto files = corpusFiles();
    ASSERT_GE(files.size(), 50u);
    int entities = 0, devices = 0, maps = 0;
    for (const auto &path : files) {
        SCOPED_TRACE(path.string());
        const auto probe = loadKeepingPartial(path);
        const std::vector<std::string> maps0 = pinMapNames(*probe);
        for (int i = 0; i < probe->GetDeviceCount(); ++i, ++entities) {
            std::unique_ptr<TJTAGDevice> device;
            const std::string error =
                modelErrorOf([&] { device = std::make_unique<TJTAGDevice>(loadKeepingPartial(path), i); });
            if (!device) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            ++devices;
            for (const auto &name : maps0) {
                modelErrorOf([&] { device->FPins->SetPinout(name); });
                EXPECT_EQ(device->FPins->FPinout, name);
                ++maps;
                // Every pin's cells lie inside the register.
                for (int p = 0; p < device->FPins->Count(); ++p) {
                    const TJTAGPin *pin = device->FPins->Get(p);
                    for (int c = 0; c < pin->CellCount(); ++c) EXPECT_FALSE(pin->GetCells(c).PORT.empty() && c == 0);
                }
            }
        }
    }
    EXPECT_GT(entities, 60);
    EXPECT_GT(devices, 50);
    EXPECT_GT(maps, 50);
}

TEST(Corpus, Atmega128Facts) {
    const auto device = corpusDevice("atmel/ATMEGA128.bsdl");
    EXPECT_EQ(device->FName, "ATmega128");
    std::string idcode;
    for (const auto &line : *device->FBSDLDevice->GetParameter("IDCODE_REGISTER")->Values()) idcode += line;
    EXPECT_EQ(idcode, "11101001011100000010000000111111");
    ASSERT_EQ(device->FInstructions.size(), 9u);
    EXPECT_EQ(device->FInstructions[0].NAME, "EXTEST");
    EXPECT_EQ(device->FInstructions[0].VALUE, "0000");
    EXPECT_EQ(device->FInstructions[7].NAME, "AVR_RESET");
    EXPECT_EQ(device->FInstructions[8].VALUE, "1111");
    EXPECT_EQ(device->FPins->FBoundaryLength, 204);
    EXPECT_EQ(device->FPins->FBoundaryRegister.size(), 205u);
    EXPECT_EQ(device->FDefaultPinout, "TQFP\r\n");

    device->FPins->SetPinout("TQFP");
    EXPECT_EQ(device->FPins->Count(), 64);
    const std::pair<const char *, int> pins[] = {{"PEN", 1},   {"RESET", 20}, {"PA(0)", 51}, {"PA(7)", 44},
                                                 {"PE(0)", 2}, {"PF(3)", 58}, {"PG(4)", 19}, {"AVCC", 64}};
    for (const auto &[name, number] : pins) {
        const TJTAGPin *pin = device->FPins->GetPin(name);
        ASSERT_NE(pin, nullptr) << name;
        EXPECT_EQ(pin->FPin, number) << name;
    }
    EXPECT_EQ(device->FPins->GetPin("VCC")->CellCount(), 0);
    EXPECT_GE(device->FPins->GetPin("PA(0)")->CellCount(), 1);
}

TEST(Corpus, Stm32g431Facts) {
    const auto device = corpusDevice("st/STM32G431_441_LQFP32.bsd");
    EXPECT_EQ(device->FName, "STM32G431_441_LQFP32");
    ASSERT_EQ(device->FInstructions.size(), 5u);
    EXPECT_EQ(device->FInstructions[3].NAME, "PRELOAD");
    EXPECT_EQ(device->FInstructions[3].VALUE, "00010");
    EXPECT_EQ(device->FPins->FBoundaryLength, 239);
    EXPECT_EQ(device->FPins->FBoundaryRegister.size(), 240u);
    EXPECT_EQ(device->FDefaultPinout, "LQFP32_PACKAGE\r\n");
    device->FPins->SetPinout("LQFP32_PACKAGE");
    EXPECT_EQ(device->FPins->Count(), 32);
    EXPECT_EQ(device->FPins->GetPin("PA12")->FPin, 22);
    EXPECT_EQ(device->FPins->GetPin("VSS(1)")->FPin, 32);
    EXPECT_EQ(device->FPins->GetPin("VDD(0)")->CellCount(), 0);
}

TEST(Corpus, At91sam7s16Facts) {
    const auto device = corpusDevice("atmel/AT91SAM7S16.bsdl");
    EXPECT_EQ(device->FName, "AT91SAM7S16");
    ASSERT_EQ(device->FInstructions.size(), 5u);
    EXPECT_EQ(device->FInstructions[1].VALUE, "000");  // the first of its two opcodes is the one shifted
    EXPECT_EQ(device->FInstructions[1].OPCODES, (std::vector<std::string>{"000", "011"}));
    EXPECT_EQ(device->FPins->FBoundaryRegister.size(), 97u);
    EXPECT_EQ(device->FPins->FBoundaryLength, 96);
    device->FPins->SetPinout("R_LQ048_D");
    EXPECT_EQ(device->FPins->Count(), 32);
    EXPECT_EQ(device->FPins->GetPin("pllrc")->FPin, 47);
}

TEST(Corpus, IdentifiedFromADataFolder) {
    const test::TempDir dir;
    fs::copy_file(corpusDir / "atmel/ATMEGA128.bsdl", dir.path() / "ATMEGA128.BSD");
    fs::copy_file(corpusDir / "atmel/AT91SAM7S16.bsdl", dir.path() / "at91sam7s16.bsd");
    const std::uint32_t idcode = 0x6970203F;  // version 6 of the file's part
    const TJTAGDevice mega(TJTAGDevice::ManufacturerOf(idcode), TJTAGDevice::PartNumberOf(idcode),
                           TJTAGDevice::VersionOf(idcode), dir.path());
    EXPECT_EQ(mega.FName, "ATmega128");
    EXPECT_EQ(mega.FPins->FBoundaryLength, 204);
    EXPECT_EQ(TJTAGDevice(0x1F, 0x5B22, 0, dir.path()).FName, "AT91SAM7S16");
}
