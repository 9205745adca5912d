// Fuzz target: bytes through the BSDL reader, the device build of every entity, every pin map,
// the pin states, the instructions and one shift pass. Only the model's own error types are
// expected; any other exception or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fake_jtag_interface.h"
#include "model/jtag_device.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

template <typename F>
void expectingModelErrors(F &&f) {
    try {
        f();
    } catch (const EConvertError &) {
    } catch (const EListError &) {
    } catch (const EModelError &) {
    } catch (const EInvalidCast &) {
    }
}

void exercisePins(TJTAGPins &pins) {
    for (int p = 0; p < pins.Count(); ++p) {
        TJTAGPin *pin = pins.Get(p);
        for (int c = 0; c < pin->CellCount(); ++c) (void)pin->GetCells(c);
        expectingModelErrors([&] { pin->SetState(JSON); });
        (void)pin->GetState();
        (void)pin->GetInState();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    TBSDLFile probe;
    expectingModelErrors([&] { probe.LoadFromText(text); });
    // Bound the work per input: a handful of entities is enough to reach every path.
    const int entities = std::min(probe.GetDeviceCount(), 4);
    for (int i = 0; i < entities; ++i) {
        auto file = std::make_unique<TBSDLFile>();
        expectingModelErrors([&] { file->LoadFromText(text); });
        std::unique_ptr<TJTAGDevice> device;
        expectingModelErrors([&] { device = std::make_unique<TJTAGDevice>(std::move(file), i); });
        if (!device) continue;
        // An adapter that accepts everything and hands the buffer back unchanged.
        test::FakeJTAGInterface intf;
        intf.recording = false;
        device->SetJTAGInterface(&intf);
        for (const auto &instruction : device->FInstructions)
            expectingModelErrors([&] { device->SetInstruction(instruction.NAME); });
        for (const auto &name : pinMapNames(*device->FBSDLFile)) {
            expectingModelErrors([&] { device->FPins->SetPinout(name); });
            exercisePins(*device->FPins);
        }
        device->ShiftInOut();
        exercisePins(*device->FPins);
    }
    return 0;
}
