// Shared fixtures of the core tests: a recording JTAG interface and a scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/jtag_device.h"
#include "model/jtag_interface.h"

namespace vantrel::test {

// Records every call in order; ShiftOutData hands back the programmed bytes (or leaves the
// buffer alone when none are programmed). Each operation's result can be switched off.
class RecordingInterface : public TJTAGInterface {
public:
    struct Call {
        std::string op;
        std::vector<std::uint8_t> data;  // the buffer as handed in
        int state = -1;                  // SetTapState's argument
    };

    void Open() override { calls.push_back({"Open", {}, -1}); }
    void Close() override { calls.push_back({"Close", {}, -1}); }
    bool SetTapState(TTapState s) override {
        calls.push_back({"SetTapState", {}, s});
        return s == TAP_STATE_SHIFT_IR ? shiftIrOk : shiftDrOk;
    }
    bool ShiftInData(std::uint8_t *data, std::int32_t length) override {
        calls.push_back({"ShiftInData", std::vector<std::uint8_t>(data, data + length), -1});
        return shiftInOk;
    }
    std::int32_t GetChainSize() override { return 0; }
    bool ShiftOutData(std::uint8_t *data, std::int32_t length) override {
        calls.push_back({"ShiftOutData", std::vector<std::uint8_t>(data, data + length), -1});
        for (std::int32_t i = 0; i < length && i < static_cast<std::int32_t>(captured.size()); ++i)
            data[i] = captured[i];
        return true;
    }

    std::vector<std::string> ops() const {
        std::vector<std::string> r;
        for (const auto &c : calls) r.push_back(c.op);
        return r;
    }

    std::vector<Call> calls;
    std::vector<std::uint8_t> captured;
    bool shiftIrOk = true, shiftInOk = true, shiftDrOk = true;
};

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

}  // namespace vantrel::test
