// SPDX-License-Identifier: GPL-3.0-or-later
// Real vendor BSDL files: every file goes through the reader, the device build and every pin map;
// failures must be the model's own error types. Facts checked against the files by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "corpus_files.h"
#include "model/bsdl_check.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "test_support.h"
#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

using vantrel::test::corpusDir;
using vantrel::test::corpusFiles;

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

std::unique_ptr<TJTAGDevice> corpusDevice(const std::string &relative, int entity = 0) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile((corpusDir / relative).string());
    return std::make_unique<TJTAGDevice>(std::move(file), entity);
}

}  // namespace

// Every file of the corpus loads completely: reader, a device for every entity, every pin map.
TEST(Corpus, EveryFileLoadsCompletely) {
    const auto files = corpusFiles();
    ASSERT_GE(files.size(), 70u);
    int entities = 0, maps = 0, pins = 0;
    std::vector<std::string> warnings;
    for (const auto &path : files) {
        SCOPED_TRACE(path.string());
        auto file = std::make_unique<TBSDLFile>();
        try {
            file->LoadFromFile(path.string());
            forEachEntityDevice(std::move(file), [&](TJTAGDevice &device, int) {
                ++entities;
                EXPECT_FALSE(device.FInstructions.empty());
                for (const auto &instruction : device.FInstructions) EXPECT_FALSE(instruction.NAME.empty());
                for (const auto &name : pinMapNames(*device.FBSDLDevice)) {
                    device.FPins->SetPinout(name);
                    ++maps;
                    pins += device.FPins->Count();
                    for (int p = 0; p < device.FPins->Count(); ++p)
                        EXPECT_FALSE(device.FPins->Get(p)->FDesignator.empty());
                }
                // Every cell number lies inside the register.
                for (const auto &cell : device.FPins->FBoundaryRegister)
                    EXPECT_LE(cell.CELLNUMBER, device.FPins->FBoundaryLength);
            });
            // The library check holds the file to the rules of BSDL: no error, its quirks as warnings.
            for (const auto &entity : checkBSDLText(readTextFile(path), path.string()))
                for (const auto &w : entity.Warnings)
                    warnings.push_back(path.lexically_relative(corpusDir).generic_string() + ":" +
                                       std::to_string(w.Line) + ": " + w.Message);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(entities, 70);
    EXPECT_EQ(maps, 78);
    EXPECT_GT(pins, 9000);
    // The makers' own faults, each one the tool copes with: a manufacturer code a bit short, and
    // supply ports declared wider than a package bonds.
    const std::vector<std::string> quirks = {
        "altera/STRATIX_10_1SG250HNF43.bsdl:648: IDCODE_REGISTER has 31 bits, not 32: no chip is identified by "
        "this file",
        "mitel/MT90823.bsdl:132: pin map PLCC_PACKAGE: port VDD has 3 pins for 16 bits",
        "mitel/MT90823.bsdl:133: pin map PLCC_PACKAGE: port GND has 6 pins for 29 bits",
        "mitel/MT90823.bsdl:153: pin map MQFP_PACKAGE: port VDD has 3 pins for 16 bits",
        "mitel/MT90823.bsdl:154: pin map MQFP_PACKAGE: port GND has 6 pins for 29 bits",
        "mitel/MT90823.bsdl:174: pin map LQFP_PACKAGE: port VDD has 3 pins for 16 bits",
        "mitel/MT90823.bsdl:175: pin map LQFP_PACKAGE: port GND has 6 pins for 29 bits"};
    EXPECT_EQ(warnings, quirks);
}

// Facts read off the files by hand: entity, IDCODE, instructions, register length, cells, pins.
TEST(Corpus, HandCheckedFactsOfManyMakers) {
    struct Cell {
        int number;
        const char *port;
        TBoundaryCellFunction function;
        int control;
    };
    struct Pin {
        const char *name, *designator;
        int cells;
    };
    const struct {
        const char *file, *entity, *idcode;
        size_t instructions;
        std::vector<std::pair<const char *, std::vector<std::string>>> opcodes;
        int cells;
        std::vector<Cell> someCells;
        const char *package;
        std::vector<Pin> somePins;
    } facts[] = {
        {"siliconlabs/C8051F040.bsdl",
         "C8051F040",
         "0xX0005243",
         5,
         {{"PRELOAD", {"0000000000000010"}}, {"EXTEST", {"0000000000000000"}}},
         138,
         // TABs between the number and '(' once made every cell 0.
         {{3, "RST", BFBIDIR, 2}, {5, "CANRX", BFBIDIR, 4}, {0, "*", BFINTERNAL, -1}},
         "TQFP_100",
         {{"AIN0", "18", 0}, {"P0_0", "62", 2}}},
        {"xilinx/zynq7000_arm_dap.bsd",
         "ZYNQ7000_ARM_DAP",
         "0x4BA00477",
         8,
         // "; Defined to satisfy 1149.1" in the comments once ended the value before these.
         {{"SAMPLE", {"0001"}}, {"PRELOAD", {"0001"}}, {"IDCODE", {"1110"}}},
         1,
         {{0, "*", BFINTERNAL, -1}},
         "NONE",
         {{"TCK", "G11", 0}, {"TDI", "H13", 0}}},
        {"renesas/RX63NB.bsdl",
         "RX63NB",
         "0x180C2447",
         7,
         {{"SAMPLE", {"01000000"}}, {"HIGHZ", {"10000000"}}},
         373,
         {{3, "P299_P07", BFINPUT, -1}},
         "PTLG0145KA_A",
         {{"P006_AVSS0", "A1", 0}, {"P011_P05", "B3", 3}}},
        {"ti/TMS320F28016.bsdl",
         "TMS320F28016",
         "0x1B65102F",
         4,
         {{"EXTEST", {"000"}}, {"BYPASS", {"111"}}, {"SAMPLE", {"001"}}, {"IDCODE", {"100"}}},
         114,
         {{0, "XCLKOUT", BFINPUT, -1}, {1, "XCLKOUT", BFOUTPUT3, 2}},
         "LQFP",
         // ADCINA is bit_vector(7 downto 0): the list's first pin is ADCINA(7).
         {{"XCLKOUT", "66", 3}, {"ADCINA(7)", "16", 0}, {"ADCINA(0)", "23", 0}, {"ADCLO", "24", 0}}},
        {"atmel/sam4n16b.bsdl",
         "sam4n16b",
         "0x05B3603F",
         0,
         {{"BYPASS", {"111", "101", "110"}}, {"EXTEST", {"000"}}},
         142,
         {},
         "qfn64",
         {{"PA18", "10", 2}, {"PA21", "11", 2}}},
        {"altera/EP4CE6E22.bsd",
         "EP4CE6E22",
         "0x020F10DD",
         0,
         {{"BYPASS", {"1111111111"}}, {"EXTEST", {"0000001111"}}, {"IDCODE", {"0000000110"}}},
         603,
         {{0, "*", BFINTERNAL, -1}},
         "TQFP144",
         // Four entries to a literal.
         {{"IO1", "1", 3}, {"IO2", "2", 3}, {"IO6", "6", 3}, {"IO38", "38", 3}}},
        {"lattice/BSDLLCMXO2-256HCQFN32.BSM",
         "LCMXO2_256HC_QFN32",
         "0x012B8043",
         0,
         {{"IDCODE", {"11100000"}}, {"ISC_ENABLE", {"11000110"}}},
         104,
         {{103, "*", BFINTERNAL, -1}},
         "qfn32",
         {{"PL5C", "4", 2}, {"PB2A", "8", 2}}},
        {"xilinx/xc7a35t_csg324.bsd",
         "XC7A35T_CSG324",
         "0xX362D093",
         0,
         {{"IDCODE", {"001001"}}, {"EXTEST", {"100110"}}},
         812,
         {{0, "*", BFCONTROLR, -1}, {1, "CCLK_E9", BFOUTPUT3, 0}, {2, "CCLK_E9", BFINPUT, -1}},
         "CSG324",
         // GND is bit_vector(1 to 47): the list's first ball is GND(1).
         {{"CCLK_E9", "E9", 3}, {"DONE_P10", "P10", 3}, {"GND(1)", "A2", 0}}},
        {"st/STM32F405_415_407_417_LQFP64.bsd",
         "STM32F405_415_407_417_LQFP64",
         "0xX6413041",
         0,
         {},
         406,
         {{317, "PA0", BFOUTPUT3, 318}, {316, "PA0", BFINPUT, -1}},
         "LQFP64_PACKAGE",
         {{"PA0", "14", 3}}},
    };
    for (const auto &f : facts) {
        SCOPED_TRACE(f.file);
        const auto device = corpusDevice(f.file);
        EXPECT_EQ(device->FName, f.entity);
        EXPECT_EQ(idcodeHex(joinedValue(*device->FBSDLDevice->GetParameter("IDCODE_REGISTER"))), f.idcode);
        if (f.instructions) {
            EXPECT_EQ(device->FInstructions.size(), f.instructions);
        }
        for (const auto &[name, opcodes] : f.opcodes) {
            EXPECT_EQ(device->OpcodeOf(name), opcodes.front()) << name;
            const auto it = std::find_if(device->FInstructions.begin(), device->FInstructions.end(),
                                         [&](const TJTAGInstruction &i) { return i.NAME == name; });
            ASSERT_NE(it, device->FInstructions.end()) << name;
            EXPECT_EQ(it->OPCODES, opcodes) << name;
        }
        EXPECT_EQ(device->FPins->FBoundaryLength + 1, f.cells);
        for (const Cell &c : f.someCells) {
            const auto &reg = device->FPins->FBoundaryRegister;
            const auto it = std::find_if(reg.begin(), reg.end(),
                                         [&](const TJTAGBoundaryCell &cell) { return cell.CELLNUMBER == c.number; });
            ASSERT_NE(it, reg.end()) << c.number;
            EXPECT_EQ(it->PORT, c.port) << c.number;
            EXPECT_EQ(it->CELLFUNCTION, c.function) << c.number;
            EXPECT_EQ(it->CONTROL_CELL, c.control) << c.number;
        }
        device->FPins->SetPinout(f.package);
        for (const Pin &p : f.somePins) {
            const TJTAGPin *pin = device->FPins->GetPin(p.name);
            ASSERT_NE(pin, nullptr) << p.name;
            EXPECT_EQ(pin->FDesignator, p.designator) << p.name;
            EXPECT_EQ(pin->CellCount(), p.cells) << p.name;
        }
    }
    // The private instruction of the RX63N lists 96 opcodes over 96 lines: one instruction.
    const auto rx = corpusDevice("renesas/RX63NB.bsdl");
    EXPECT_EQ(rx->FInstructions.back().NAME, "RENESAS_PRIVATE");
    EXPECT_EQ(rx->FInstructions.back().OPCODES.size(), 96u);
    EXPECT_EQ(rx->FInstructions.back().OPCODES.back(), "00001001");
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

// The vendor ships the STM32F405 as one file per package with the same IDCODE: both are offered,
// the first by name is bound, and the UFBGA176 file when it is preferred, with its own pins.
TEST(Corpus, Stm32f405PackagesAreCandidatesOfOneIdcode) {
    const fs::path st = corpusDir / "st";
    const fs::path lqfp = st / "STM32F405_415_407_417_LQFP64.bsd", bga = st / "STM32F405_415_407_417_UFBGA176.bsd";
    const std::uint32_t idcode = 0x06413041;
    const auto m = TJTAGDevice::ManufacturerOf(idcode), p = TJTAGDevice::PartNumberOf(idcode);
    const TJTAGDevice first(m, p, 0, std::vector{st}, listBSDLFiles(st), {});
    EXPECT_EQ(first.CandidateFiles(), (std::vector{lqfp, bga}));
    EXPECT_EQ(first.FName, "STM32F405_415_407_417_LQFP64");
    const TJTAGDevice chosen(m, p, 0, std::vector{st}, listBSDLFiles(st), bga);
    EXPECT_EQ(chosen.MatchedFile(), bga);
    EXPECT_EQ(chosen.FName, "STM32F405_415_407_417_UFBGA176");
    EXPECT_EQ(pinMapNames(*chosen.FBSDLDevice), std::vector<std::string>{"UFBGA176_PACKAGE"});
    EXPECT_EQ(trimmedCopy(chosen.FDefaultPinout), "UFBGA176_PACKAGE");
    EXPECT_EQ(trimmedCopy(first.FDefaultPinout), "LQFP64_PACKAGE");
}
