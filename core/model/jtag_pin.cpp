// Pins of the package: attaching cells by port name, and the drive and sense states.
#include "model/jtag_pins.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

// Position of the register element numbered `number`: the element at that position when its number
// matches (the usual top-down listing), else the first element carrying it; reg.size() when none.
size_t controlCellOf(const TJTAGBoundaryRegister &reg, std::int32_t number) {
    if (number < 0) return reg.size();
    const auto at = static_cast<size_t>(number);
    if (at < reg.size() && reg[at].CELLNUMBER == number) return at;
    for (size_t i = 0; i < reg.size(); ++i)
        if (reg[i].CELLNUMBER == number) return i;
    return reg.size();
}

}  // namespace

TJTAGPin::TJTAGPin(TJTAGPins *pins) : FParent(pins) {}

TJTAGBoundaryCell &TJTAGPin::cell(int item) const {
    return FParent->FBoundaryRegister[FCells[static_cast<size_t>(item)]];
}

TJTAGBoundaryCell TJTAGPin::GetCells(int index) const {
    if (index < 0 || index >= CellCount()) throw EListError(index);
    return cell(index);
}

namespace {

bool drives(TBoundaryCellFunction f) {
    return f == BFOUTPUT2 || f == BFOUTPUT3 || f == BFBIDIR;
}
bool senses(TBoundaryCellFunction f) {
    return f == BFINPUT || f == BFCLOCK || f == BFOBSERVEONLY || f == BFBIDIR;
}

}  // namespace

// Collects every cell of the port (names compared without regard to case, as BSDL does): the
// output cell drives the pin, the input cell is what it reads, and the control cell is the one the
// output cell's element names.
void TJTAGPin::SetName(const std::string &name) {
    if (name == FName) return;
    FName = name;
    FCells.clear();
    FHasControl = false;
    FInputItem = 0;
    auto &reg = FParent->FBoundaryRegister;
    const size_t none = reg.size();
    size_t first = none, output = none, input = none;
    for (size_t i = 0; i < reg.size(); ++i) {
        if (!equalsNoCase(reg[i].PORT, name)) continue;
        if (first == none) first = i;
        if (output == none && drives(reg[i].CELLFUNCTION)) output = i;
        if (input == none && senses(reg[i].CELLFUNCTION)) input = i;
    }
    if (first == none) return;
    const size_t data = output != none ? output : first;
    FCells.push_back(data);
    // The control cell is the cell with that number. Where the file lists the cells from the top
    // down, its position in the register is the same number; files that list them upwards are
    // stored the other way round, and a lookup by position would take a stranger's cell.
    const size_t control = controlCellOf(reg, reg[data].CONTROL_CELL);
    if (control < reg.size()) {
        FCells.push_back(control);
        FHasControl = true;
        auto &ctl = reg[control];
        if (ctl.DISABLE_VALUE == '0')
            ctl.VALUE = false;
        else if (ctl.DISABLE_VALUE == '1')
            ctl.VALUE = true;
    }
    if (output != none && input != none && input != output) {
        FInputItem = static_cast<int>(FCells.size());
        FCells.push_back(input);
    }
}

// The control value that switches the pin's driver off is the disable value written in the data
// cell's line. Only where that line gives none does the control cell's own field decide, where a
// usual control line leaves it empty: then 0 disables.
bool TJTAGPin::disabledControlValue() const {
    const char written = cell(0).DISABLE_VALUE;
    if (written == '0' || written == '1') return written == '1';
    return cell(1).DISABLE_VALUE == '0';
}

TBoundaryCellFunction TJTAGPin::GetType() const {
    return FCells.empty() ? BFINTERNAL : cell(0).CELLFUNCTION;
}

TJTAGPinState TJTAGPin::GetState() const {
    if (FCells.empty() || !cell(0).READ) return JSUNKNOWN;
    if (hasControlCell() && cell(1).VALUE == disabledControlValue()) return JSTRISTATE;
    return cell(0).VALUE ? JSON : JSOFF;
}

void TJTAGPin::SetState(TJTAGPinState state) {
    if (FCells.empty()) throw EListError(0);
    const bool drive = state == JSON || state == JSOFF;
    if (hasControlCell()) cell(1).VALUE = drive ? !disabledControlValue() : disabledControlValue();
    cell(0).VALUE = state == JSON;
}

TJTAGBoundaryCell &TJTAGPin::inputCell() const {
    return cell(FInputItem);
}

bool TJTAGPin::CanDrive() const {
    return !FCells.empty() && drives(cell(0).CELLFUNCTION);
}

TJTAGPinState TJTAGPin::GetInState() const {
    if (FCells.empty() || !inputCell().READ) return JSUNKNOWN;
    return inputCell().INVALUE ? JSON : JSOFF;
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
