// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: bytes through the BSDL reader, the value elements, the device build of every entity
// (instructions, boundary register with BOUNDARY_LENGTH), every pin map through the one parser, the
// IDCODE helpers, the pin states, the instructions and one shift pass. Only the model's own error
// types are expected; any other exception or a sanitizer report is a finding, and so is a register
// that the one-pass reading of the usual layout reads otherwise than the reading element by element,
// and a text that the reader's whole-item readings read otherwise than its reading token by token.
//
// The text is read once per input and passed from device to device, and the shift buffer is
// bounded by the register length the model accepts, so one input costs time linear in its size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chain/scan_chain.h"
#include "entity_dump.h"
#include "fake_jtag_interface.h"
#include "model/bsdl_check.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

template <typename F>
void expectingModelErrors(F &&f) {
    try {
        f();
    } catch (const EConvertError &) {
    } catch (const EListError &) {
    } catch (const EModelError &) {  // ESourceError too: file:line errors of reader and model
    } catch (const EInvalidCast &) {
    }
}

void exercisePins(TJTAGPins &pins) {
    for (int p = 0; p < pins.Count(); ++p) {
        TJTAGPin *pin = pins.Get(p);
        for (int c = 0; c < pin->CellCount(); ++c) (void)pin->GetCells(c);
        expectingModelErrors([&] { pin->SetState(pin->CanDrive() ? JSON : JSTRISTATE); });
        (void)pin->GetState();
        (void)pin->GetInState();
    }
}

void exerciseDevice(TJTAGDevice &device) {
    if (const auto *idcode = device.FBSDLDevice->GetParameter("IDCODE_REGISTER")) {
        const std::string pattern = joinedValue(*idcode);
        (void)idcodeHex(pattern);
        (void)idcodeMatches(pattern, 0x4BA00477u);
    }
    // An adapter that accepts everything and hands the buffer back unchanged.
    test::FakeJTAGInterface intf;
    intf.recording = false;
    device.SetJTAGInterface(&intf);
    TScanChain chain(intf, {&device});
    for (const auto &instruction : device.FInstructions)
        expectingModelErrors([&] { device.SetInstruction(instruction.NAME); });
    for (const auto &name : pinMapNames(*device.FBSDLDevice)) {
        expectingModelErrors([&] { device.FPins->SetPinout(name); });
        exercisePins(*device.FPins);
    }
    expectingModelErrors([&] { device.ShiftInOut(); });
    exercisePins(*device.FPins);
    device.SetJTAGInterface(nullptr);
}

// The register as the reading gives it, or the error it raises, as text.
std::string registerOutcome(const TBSDLParameter &reg, const TBSDLParameter *length, bool byElements) {
    TJTAGPins pins(nullptr);
    try {
        pins.SetBoundaryRegister(reg, length, "fuzz.bsd", byElements);
    } catch (const EModelError &e) {
        return std::string("error: ") + e.what();
    }
    std::string text = std::to_string(pins.FBoundaryLength);
    for (const auto &c : pins.FBoundaryRegister)
        text += ";" + std::to_string(c.CELLNUMBER) + "," + std::to_string(c.CELL) + "," + c.PORT + "," +
                std::to_string(c.CELLFUNCTION) + "," + c.SAFE + "," + std::to_string(c.CONTROL_CELL) + "," +
                c.DISABLE_VALUE + "," + std::to_string(c.DISABLE_RESULT) + "," + std::to_string(c.VALUE) + "," +
                c.CELLTYPE + "," + std::to_string(c.LINE);
    return text;
}

// The one-pass reading of the usual cell layout must give what the reading element by element
// gives.
void compareRegisterReadings(const TEntityParameter &entity) {
    const TBSDLParameter *reg = entity.GetParameter("BOUNDARY_REGISTER");
    if (!reg || !reg->ValueViews()) return;
    const TBSDLParameter *length = entity.GetParameter("BOUNDARY_LENGTH");
    if (registerOutcome(*reg, length, false) != registerOutcome(*reg, length, true)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (test::readingDump(text, false) != test::readingDump(text, true)) __builtin_trap();
    auto file = std::make_unique<TBSDLFile>();
    expectingModelErrors([&] { file->LoadFromText(text, "fuzz.bsd"); });
    for (int i = 0; i < file->GetDeviceCount(); ++i) {
        const TEntityParameter *entity = file->GetDeviceByIndex(i);
        for (int s = 0; s < entity->Count(); ++s) (void)TValueElements(*entity->Get(s)).Items().size();
        compareRegisterReadings(*entity);
    }
    // Devices one after another over the same file; a device that cannot be built ends the walk,
    // as it ends a check.
    expectingModelErrors(
        [&] { forEachEntityDevice(std::move(file), [](TJTAGDevice &device, int) { exerciseDevice(device); }); });
    return 0;
}
