// SPDX-License-Identifier: GPL-3.0-or-later
// Shared fixtures of the core tests: the recording fake adapter and a scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fake_jtag_interface.h"
#include "model/jtag_device.h"

namespace vantrel::test {

// The tests' name for the shared fake adapter: it records every call by default.
using RecordingInterface = FakeJTAGInterface;

// A fresh folder under the system's temporary folder, removed again with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("vantrel-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path write(const std::string &name, const std::string &text) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

// A minimal BSDL entity with the given IDCODE bits and extra statement lines.
inline std::string entityText(const std::string &name, const std::string &idcode, const std::string &extra = "") {
    return "entity " + name +
           " is\n"
           "attribute IDCODE_REGISTER of " +
           name +
           " : entity is\n"
           "\"" +
           idcode + "\";\n" + extra + "end " + name + ";\n";
}

// A device bound to an entity "Chip" holding the given statement lines, without a folder search.
inline std::unique_ptr<TJTAGDevice> deviceFrom(const std::string &statements) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText("entity Chip is\n" + statements + "end Chip;\n");
    return std::make_unique<TJTAGDevice>(std::move(file), 0);
}

// A device whose INSTRUCTION_OPCODE attribute holds `elements` (quoted literals joined by &).
inline std::unique_ptr<TJTAGDevice> deviceWithOpcodes(const std::string &elements) {
    return deviceFrom("attribute INSTRUCTION_OPCODE of Chip : entity is\n" + elements + ";\n");
}

// A device with opcodes of several lengths: EXTEST, SAMPLE with two opcodes, a 10-bit LONG, the
// 2-bit ONE and TWO, and IDCODE listed twice.
inline std::unique_ptr<TJTAGDevice> deviceWithMixedOpcodes() {
    return deviceWithOpcodes(
        "\"EXTEST (0100),\" &\n"
        "\"SAMPLE (0001, 1001),\" &\n"
        "\"LONG (1011001110),\" &\n"
        "\"ONE (01), TWO (10),\" &\n"
        "\"IDCODE (0010),\" &\n"
        "\"IDCODE (0011)\"");
}

}  // namespace vantrel::test
