// SPDX-License-Identifier: GPL-3.0-or-later
// Entering an instruction that drives pins enables no output the user did not ask for, on every
// real chip of the corpus: the simulated chip's update latches are what a real chip would drive.
#include <algorithm>
#include <memory>

#include "chain/scan_chain.h"
#include "corpus_files.h"
#include "link/vantrel_jtag_interface.h"
#include "model/instruction_use.h"
#include "sim_fixture.h"
#include "text/text_utils.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

using vantrel::test::corpusDir;
using vantrel::test::corpusFiles;

struct Enabled {
    int count = 0;
    std::string names;
};

Enabled enabledOutputs(const char *chip) {
    char names[256] = {};
    return {vsim_chip_enabled_outputs(chip, names, sizeof names), names};
}

// The first pin of the chosen package with a three-state driver of its own.
TJTAGPin *firstReleasablePin(const TJTAGDevice &device) {
    for (int i = 0; i < device.FPins->Count(); ++i)
        if (TJTAGPin *pin = device.FPins->Get(i); pin->CanDrive() && pin->hasControlCell()) return pin;
    return nullptr;
}

class SafeExtest : public SimTest {
protected:
    // The chip alone in a chain, its file the only one of the data folder; its own logic drives
    // nothing, so every driven pin comes from the boundary register.
    // A folder per file: a file just read may still be open where open files cannot be removed.
    std::unique_ptr<TScanChain> readChip(const fs::path &file) {
        dataDir = fs::path(::testing::TempDir()) / ("vantrel_safe_extest_" + std::to_string(++files));
        std::error_code ignored;
        fs::remove_all(dataDir, ignored);
        fs::create_directories(dataDir);
        fs::copy_file(file, dataDir / "chip.bsd", fs::copy_options::overwrite_existing);
        if (!vsim_load_scenario_text("adapter\nchip u bsdl=chip.bsd core=off\n", dataDir.string().c_str())) {
            auto chain = std::make_unique<TScanChain>(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), dataDir);
            if (chain->Enumerate() && chain->Count() == 1 && chain->GetDevices(0)->FBSDLFile) return chain;
        }
        return nullptr;
    }
    fs::path dataDir;
    int files = 0;
};

// After the chain was read (its checks leave the marker run in the latches) and after a user drove
// a pin under SAMPLE and released it again, each instruction that drives pins enables only what the
// cells say: nothing at first, then exactly the pin driven (and those switched by the same cell).
TEST_F(SafeExtest, NoOutputIsEnabledThatTheUserDidNotDrive) {
    int tried = 0;
    for (const fs::path &file : corpusFiles()) {
        SCOPED_TRACE(file.lexically_relative(corpusDir).string());
        auto chain = readChip(file);
        if (!chain) continue;  // a chip the simulator cannot model (no IDCODE, an odd register)
        TJTAGDevice &chip = *chain->GetDevices(0);
        if (chip.OpcodeOf("EXTEST").empty() || chip.FPins->FBoundaryRegister.empty()) continue;
        ++tried;
        chip.FPins->SetPinout(trimmedCopy(chip.FDefaultPinout));
        for (const std::string &name : offeredInstructions(chip)) {
            if (!instructionDrivesPins(name)) continue;
            SCOPED_TRACE(name);
            chip.SetInstruction(name);
            ASSERT_EQ(chip.FInstruction, name);
            const Enabled entered = enabledOutputs("u");
            EXPECT_EQ(entered.count, 0) << "enabled on entering: " << entered.names;
            chip.SetInstruction("SAMPLE");
        }
        TJTAGPin *pin = firstReleasablePin(chip);
        if (!pin) continue;
        pin->SetState(JSON);
        chip.SetInstruction("EXTEST");
        const Enabled driven = enabledOutputs("u");
        EXPECT_GE(driven.count, 1);
        EXPECT_LE(driven.count, 1 + static_cast<int>(chip.FPins->sharingControl(*pin).size()));
        EXPECT_NE(driven.names.find(pin->GetCells(0).PORT), std::string::npos) << driven.names;
        pin->SetState(JSTRISTATE);
        chip.ShiftInOut();
        EXPECT_EQ(enabledOutputs("u").count, 0) << "released: " << enabledOutputs("u").names;
    }
    // Nearly every corpus chip is modelled; a simulator that modelled none would prove nothing.
    EXPECT_GE(tried, static_cast<int>(corpusFiles().size()) * 3 / 4);
}

}  // namespace

// Five real chips in one chain, one of them driving a pin: the action that puts the whole chain in
// EXTEST with its outputs released leaves no output of any chip enabled.
TEST_F(SafeExtest, TheWholeChainGoesToExtestWithEveryOutputReleased) {
    dataDir = fs::path(::testing::TempDir()) / "vantrel_safe_extest_chain";
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
    fs::create_directories(dataDir);
    const char *files[] = {"atmel/ATMEGA128.bsdl", "st/STM32F405_415_407_417_LQFP64.bsd", "xilinx/xc7a35t_csg324.bsd",
                           "altera/EP4CE6E22.bsd", "lattice/BSDLLCMXO2-256HCQFN32.BSM"};
    std::string scenario = "adapter\n";
    for (size_t i = 0; i < std::size(files); ++i) {
        const std::string name = "c" + std::to_string(i) + ".bsd";
        fs::copy_file(corpusDir / files[i], dataDir / name);
        scenario += "chip u" + std::to_string(i) + " bsdl=" + name + " core=off\n";
    }
    ASSERT_EQ(vsim_load_scenario_text(scenario.c_str(), dataDir.string().c_str()), 0) << vsim_last_error();
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(onlyAdapter()), dataDir);
    ASSERT_TRUE(chain.Enumerate()) << chain.Message;
    ASSERT_EQ(chain.Count(), 5);
    TJTAGDevice &stm = *chain.GetDevices(1);
    stm.FPins->SetPinout(trimmedCopy(stm.FDefaultPinout));
    TJTAGPin *pin = firstReleasablePin(stm);
    ASSERT_NE(pin, nullptr);
    stm.SetInstruction("EXTEST");
    pin->SetState(JSON);
    stm.ShiftInOut();
    ASSERT_GE(enabledOutputs("u1").count, 1);

    const std::vector<TJTAGDevice *> put = chain.ExtestAllReleased();
    EXPECT_EQ(put.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const std::string chip = "u" + std::to_string(i);
        SCOPED_TRACE(chip);
        EXPECT_STREQ(vsim_chip_instruction_name(chip.c_str()), "EXTEST");
        EXPECT_EQ(enabledOutputs(chip.c_str()).count, 0) << enabledOutputs(chip.c_str()).names;
        EXPECT_EQ(chain.GetDevices(i)->FInstruction, "EXTEST");
    }
    EXPECT_EQ(pin->GetState(), JSTRISTATE);
}
