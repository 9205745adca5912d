// Pins of the package: attaching cells by port name, and the drive and sense states.
#include "errors.h"
#include "jtag_pins.h"

namespace vantrel {

TJTAGPin::TJTAGPin(TJTAGPins *pins) : FParent(pins) {}

TJTAGBoundaryCell &TJTAGPin::cell(int item) const {
    return FParent->FBoundaryRegister[FCells[static_cast<size_t>(item)]];
}

TJTAGBoundaryCell TJTAGPin::GetCells(int index) const {
    if (index < 0 || index >= CellCount()) throw EListError(index);
    return cell(index);
}

void TJTAGPin::SetName(const std::string &name) {
    if (name == FName) return;
    FName = name;
    FCells.clear();
    auto &reg = FParent->FBoundaryRegister;
    for (size_t i = 0; i < reg.size(); ++i) {
        if (reg[i].PORT != name) continue;
        FCells.push_back(i);
        // The control cell is addressed by position in the register, not by cell number.
        const std::int32_t control = reg[i].CONTROL_CELL;
        if (control >= 0 && static_cast<size_t>(control) < reg.size()) {
            FCells.push_back(static_cast<size_t>(control));
            auto &ctl = reg[static_cast<size_t>(control)];
            if (ctl.DISABLE_VALUE == '0') ctl.VALUE = false;
            else if (ctl.DISABLE_VALUE == '1') ctl.VALUE = true;
        }
        return;
    }
}

TBoundaryCellFunction TJTAGPin::GetType() const { return FCells.empty() ? BFINTERNAL : cell(0).CELLFUNCTION; }

TJTAGPinState TJTAGPin::GetState() const {
    if (FCells.empty() || !cell(0).READ) return JSUNKNOWN;
    if (hasControlCell() && cell(1).VALUE == (cell(1).DISABLE_VALUE == '0')) return JSTRISTATE;
    return cell(0).VALUE ? JSON : JSOFF;
}

void TJTAGPin::SetState(TJTAGPinState state) {
    if (FCells.empty()) throw EListError(0);
    const bool drive = state == JSON || state == JSOFF;
    if (hasControlCell()) {
        auto &ctl = cell(1);
        ctl.VALUE = drive ? ctl.DISABLE_VALUE != '0' : ctl.DISABLE_VALUE == '0';
    }
    cell(0).VALUE = state == JSON;
}

TJTAGPinState TJTAGPin::GetInState() const {
    if (FCells.empty() || !cell(0).READ) return JSUNKNOWN;
    const TJTAGPinState state = cell(0).INVALUE ? JSON : JSOFF;
    if (FDrawable) FDrawable->FState = static_cast<TDrawableICPinState>(state);
    return state;
}

TJTAGPin *TJTAGPins::Get(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return FItems[static_cast<size_t>(index)].get();
}

TJTAGPin *TJTAGPins::Add(std::unique_ptr<TJTAGPin> pin) {
    FItems.push_back(std::move(pin));
    return FItems.back().get();
}

TJTAGPin *TJTAGPins::GetPin(std::string_view name) const {
    for (const auto &pin : FItems)
        if (pin->FName == name) return pin.get();
    return nullptr;
}

}  // namespace vantrel
