// SPDX-License-Identifier: GPL-3.0-or-later
// Pins of the package: attaching cells by port name, and the drive and sense states.
#include <algorithm>
#include <cstring>

#include "model/jtag_pins.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

// Position of the register element numbered `number`: the element at that position when its number
// matches (the usual top-down listing), else the first element carrying it (looked up in the index
// where there is one); reg.size() when none.
size_t controlCellOf(const TJTAGBoundaryRegister &reg, std::int32_t number, const TJTAGPin::TRegisterIndex *index) {
    if (number < 0) return reg.size();
    const auto at = static_cast<size_t>(number);
    if (at < reg.size() && reg[at].CELLNUMBER == number) return at;
    if (index)
        return at < index->byNumber.size() && index->byNumber[at] != TJTAGPin::TRegisterIndex::none
                   ? index->byNumber[at]
                   : reg.size();
    for (size_t i = 0; i < reg.size(); ++i)
        if (reg[i].CELLNUMBER == number) return i;
    return reg.size();
}

bool drives(TBoundaryCellFunction f) {
    return f == BFOUTPUT2 || f == BFOUTPUT3 || f == BFBIDIR;
}
bool senses(TBoundaryCellFunction f) {
    return f == BFINPUT || f == BFCLOCK || f == BFOBSERVEONLY || f == BFBIDIR;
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

constexpr size_t npos = std::string::npos;

// "*": the register's mark for a cell of no port (control and internal cells). No pin is attached
// to such cells, whatever a pin map calls its pin.
bool isNoPort(std::string_view port) {
    return port.size() == 1 && port[0] == '*';
}

// A hash of the name that ignores the case of letters: whole words of the name, each with bit 5 of
// every byte cleared (which folds a..z onto A..Z; other bytes it folds together only cost a
// comparison). The last word overlaps the one before rather than being put together byte by byte.
std::uint64_t hashNoCase(std::string_view s) {
    constexpr std::uint64_t fold = ~0x2020202020202020ull, k = 0xFF51AFD7ED558CCDull;
    const char *p = s.data();
    const size_t n = s.size();
    std::uint64_t h = n * 0x9E3779B97F4A7C15ull;
    auto mix = [&](std::uint64_t w) {
        h = (h ^ (w & fold)) * k;
        h ^= h >> 32;
    };
    if (n >= 8) {
        std::uint64_t w;
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&w, p + i, 8);
            mix(w);
        }
        std::memcpy(&w, p + n - 8, 8);
        mix(w);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        mix(a | std::uint64_t{b} << 32);
    } else if (n > 0) {
        const auto byte = [&](size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        mix(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
    return h;
}

}  // namespace

// Open addressing: the slot of the hash's low bits, and on past the slots of other ports. The high
// bits, kept in the slot, rule out most of those without a look at their names. Inline: it runs
// for every cell and every pin of a pin map.
inline size_t TJTAGPin::TRegisterIndex::slotOf(std::string_view port, std::uint64_t h) const {
    const size_t mask = portSlots.size() - 1;
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    size_t s = h & mask;
    while (portSlots[s].position != none &&
           (portSlots[s].hash != tag || !equalsNoCase(reg[portSlots[s].position].PORT, port)))
        s = (s + 1) & mask;
    return s;
}

TJTAGPin::TRegisterIndex::TRegisterIndex(const std::vector<TJTAGBoundaryCell> &r) : reg(r) {
    size_t size = 16;
    while (size < 2 * reg.size()) size *= 2;
    portSlots.assign(size, TPortSlot{});
    next.assign(reg.size(), none);
    std::int32_t highest = -1;
    bool inPlace = true;  // every cell at the position of its number: a lookup by number needs no table
    // From the last element to the first, each becomes the head of its port's chain: the chains end
    // up in register order.
    // Cells of no port ("*", half of a large register) are left out; a cell of the same port as
    // the one after it joins that one's chain without a search.
    size_t previous = SIZE_MAX;  // the slot of element i + 1, where it has one
    for (size_t i = reg.size(); i-- > 0;) {
        const auto position = static_cast<std::uint32_t>(i);
        highest = std::max(highest, reg[i].CELLNUMBER);
        inPlace = inPlace && reg[i].CELLNUMBER == static_cast<std::int32_t>(i);
        const std::string &port = reg[i].PORT;
        if (isNoPort(port)) {
            previous = SIZE_MAX;
            continue;
        }
        if (previous != SIZE_MAX && port == reg[i + 1].PORT) {
            next[i] = portSlots[previous].position;
            portSlots[previous].position = position;
            continue;
        }
        const std::uint64_t h = hashNoCase(port);
        const size_t s = slotOf(port, h);
        next[i] = portSlots[s].position;
        portSlots[s] = {position, static_cast<std::uint32_t>(h >> 32)};
        previous = s;
    }
    if (inPlace) return;
    // byNumber keeps the first element of each number.
    byNumber.assign(static_cast<size_t>(highest) + 1, none);
    for (size_t i = reg.size(); i-- > 0;)
        if (reg[i].CELLNUMBER >= 0) byNumber[static_cast<size_t>(reg[i].CELLNUMBER)] = static_cast<std::uint32_t>(i);
}

size_t TJTAGPin::TRegisterIndex::firstOf(std::string_view port) const {
    const size_t s = slotOf(port, hashNoCase(port));
    return portSlots[s].position == none ? npos : portSlots[s].position;
}

std::vector<size_t> TJTAGPin::TRegisterIndex::cellsOf(std::string_view port) const {
    std::vector<size_t> cells;
    for (size_t i = firstOf(port); i != npos; i = nextOf(i)) cells.push_back(i);
    return cells;
}

// Collects every cell of the port (names compared without regard to case, as BSDL does): the
// output cell drives the pin, the input cell is what it reads, and the control cell is the one the
// output cell's element names.
void TJTAGPin::SetName(const std::string &name) {
    if (name == FName) return;
    const auto &reg = FParent->FBoundaryRegister;
    const size_t none = reg.size();
    TPicked picked{none, none, none};
    for (size_t i = 0; i < reg.size(); ++i)
        if (equalsNoCase(reg[i].PORT, name) && !isNoPort(name)) {
            if (picked.first == none) picked.first = i;
            if (picked.output == none && drives(reg[i].CELLFUNCTION)) picked.output = i;
            if (picked.input == none && senses(reg[i].CELLFUNCTION)) picked.input = i;
        }
    FName = name;
    attach(picked, nullptr);
}

void TJTAGPin::SetName(std::string_view name, const TRegisterIndex &index) {
    if (name == FName) return;
    FName.assign(name);
    const auto &reg = FParent->FBoundaryRegister;
    const size_t none = reg.size();
    TPicked picked{none, none, none};
    for (size_t i = index.firstOf(name); i != npos; i = index.nextOf(i)) {
        if (picked.first == none) picked.first = i;
        if (picked.output == none && drives(reg[i].CELLFUNCTION)) picked.output = i;
        if (picked.input == none && senses(reg[i].CELLFUNCTION)) picked.input = i;
    }
    attach(picked, &index);
}

void TJTAGPin::attach(const TPicked &picked, const TRegisterIndex *index) {
    FCellCount = 0;
    FHasControl = false;
    FInputItem = 0;
    auto &reg = FParent->FBoundaryRegister;
    const size_t none = reg.size();
    const size_t output = picked.output, input = picked.input;
    if (picked.first == none) return;
    const size_t data = output != none ? output : picked.first;
    FCells[FCellCount++] = static_cast<std::uint32_t>(data);
    // The control cell is the cell with that number. Where the file lists the cells from the top
    // down, its position in the register is the same number; files that list them upwards are
    // stored the other way round, and a lookup by position would take a stranger's cell.
    const size_t control = controlCellOf(reg, reg[data].CONTROL_CELL, index);
    if (control < reg.size()) {
        FCells[FCellCount++] = static_cast<std::uint32_t>(control);
        FHasControl = true;
    }
    if (output != none && input != none && input != output) {
        FInputItem = FCellCount;
        FCells[FCellCount++] = static_cast<std::uint32_t>(input);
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
    return FCellCount == 0 ? BFINTERNAL : cell(0).CELLFUNCTION;
}

TJTAGPinState TJTAGPin::GetState() const {
    if (FCellCount == 0 || !cell(0).READ) return JSUNKNOWN;
    if (hasControlCell() && cell(1).VALUE == disabledControlValue()) return JSTRISTATE;
    return cell(0).VALUE ? JSON : JSOFF;
}

void TJTAGPin::SetState(TJTAGPinState state) {
    if (FCellCount == 0) throw EListError(0);
    const bool drive = state == JSON || state == JSOFF;
    if (hasControlCell()) cell(1).VALUE = drive ? !disabledControlValue() : disabledControlValue();
    cell(0).VALUE = state == JSON;
}

TJTAGBoundaryCell &TJTAGPin::inputCell() const {
    return cell(FInputItem);
}

bool TJTAGPin::CanDrive() const {
    return FCellCount != 0 && drives(cell(0).CELLFUNCTION);
}

bool TJTAGPin::drivesAfterUpdate() const {
    return CanDrive() && (!hasControlCell() || cell(1).VALUE != disabledControlValue());
}

std::int32_t TJTAGPin::controlCellNumber() const {
    return hasControlCell() ? cell(1).CELLNUMBER : -1;
}

TJTAGBoundaryCell TJTAGPin::readBackCell() const {
    return GetCells(FInputItem);
}

bool TJTAGPin::isBidirectional() const {
    if (FCellCount == 0) return false;
    return cell(0).CELLFUNCTION == BFBIDIR || (CanDrive() && hasSeparateInputCell());
}

bool TJTAGPin::readsNothingWhenReleased() const {
    return hasControlCell() && FInputItem == 0 && cell(0).CELLFUNCTION == BFOUTPUT3;
}

bool TJTAGPin::readsPad() const {
    return FCellCount != 0 && senses(inputCell().CELLFUNCTION);
}

std::vector<TJTAGPin *> TJTAGPins::sharingControl(const TJTAGPin &pin) const {
    std::vector<TJTAGPin *> others;
    const std::int32_t control = pin.controlCellNumber();
    if (control < 0) return others;
    for (TJTAGPin *other : FItems)
        if (other != &pin && other->controlCellNumber() == control) others.push_back(other);
    return others;
}

TJTAGPinState TJTAGPin::GetInState() const {
    if (FCellCount == 0 || !inputCell().READ) return JSUNKNOWN;
    return inputCell().INVALUE ? JSON : JSOFF;
}

TJTAGPin *TJTAGPins::Get(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return FItems[static_cast<size_t>(index)];
}

TJTAGPin *TJTAGPins::Add(std::unique_ptr<TJTAGPin> pin) {
    FAdded.push_back(std::move(pin));
    FItems.push_back(FAdded.back().get());
    return FItems.back();
}

TJTAGPin *TJTAGPins::makePin() {
    if (FMade.empty() || FMade.back().size() == FMade.back().capacity()) {
        const size_t room = FMade.empty() ? 64 : std::min<size_t>(FMade.back().capacity() * 2, 1024);
        FMade.emplace_back().reserve(room);
    }
    TJTAGPin *pin = &FMade.back().emplace_back(this);
    FItems.push_back(pin);
    return pin;
}

TJTAGPin *TJTAGPins::GetPin(std::string_view name) const {
    for (TJTAGPin *pin : FItems)
        if (pin->FName == name) return pin;
    return nullptr;
}

}  // namespace vantrel
