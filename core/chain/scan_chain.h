// The chain behind one adapter: counting its devices, reading their IDCODEs, resetting it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "model/jtag_device.h"
#include "model/jtag_interface.h"

namespace vantrel {

class TScanChain {
public:
    // Owns the interface (destroying the chain closes the adapter); devices are identified
    // against the files of dataDir.
    TScanChain(std::unique_ptr<TJTAGInterface> intf, std::filesystem::path dataDir);
    ~TScanChain();
    TScanChain(const TScanChain &) = delete;
    TScanChain &operator=(const TScanChain &) = delete;

    // Reads the chain again: BYPASS everywhere, count by the bypass path, reset, one IDCODE per
    // device. The old devices are freed first, so drop every pointer to them before calling.
    // True when the chain was read to the end; false when a TAP-state request failed (the
    // devices made so far stay in FDevices, but a display lists none). Errors of identifying
    // a device (its BSDL file or idcodes.dat) propagate; the devices made before it stay.
    bool Enumerate();
    // Test-Logic-Reset, then Shift-DR, then IDCODE loaded into every device.
    void Reset();

    // The device at idx, or null outside 0..count-1.
    TJTAGDevice *GetDevices(int idx) const;
    int Count() const { return static_cast<int>(FDevices.size()); }
    // The 32-bit IDCODE read for the device at idx (0 outside the list).
    std::uint32_t IDCode(int idx) const;

    TJTAGInterface *JTAGInterface() const { return FJTAGInterface.get(); }
    const std::filesystem::path &DataDir() const { return FDataDir; }

    // Devices counted by the last Enumerate: -1 when counting failed, 0 before the first.
    std::int32_t DeviceCount = 0;
    // Length of the whole instruction path, measured by the last Enumerate; -1 when unknown.
    std::int32_t InstructionPathLength = -1;
    // In chain order, the device nearest TDO first.
    std::vector<std::unique_ptr<TJTAGDevice>> FDevices;

private:
    static constexpr int bufferSize = 256;  // of which at most 255 bytes are sent
    static constexpr int maxShiftBytes = 255;

    void loadBypass();
    void measureInstructionPath();
    void countDevices();
    bool readIDCodes();
    void linkChain();

    std::unique_ptr<TJTAGInterface> FJTAGInterface;
    std::filesystem::path FDataDir;
    std::vector<std::uint32_t> FIDCodes;
    std::array<std::uint8_t, bufferSize> FBuffer{};
};

}  // namespace vantrel
