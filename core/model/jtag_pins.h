// SPDX-License-Identifier: GPL-3.0-or-later
// The boundary-scan register of a device and its package pins with their drive and sense states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/drawable_ic_pin.h"

namespace vantrel {
class TBSDLParameter;
}

namespace vantrel {

class TJTAGDevice;
class TJTAGPins;

enum TBoundaryCellFunction : std::int32_t {
    BFINTERNAL = 0,
    BFINPUT,
    BFCONTROL,
    BFCONTROLR,
    BFOUTPUT2,
    BFOUTPUT3,
    BFBIDIR,
    BFCLOCK,
    BFOBSERVEONLY
};

enum TBoundaryCellRslt : std::int32_t { BRZ = 0, BRPULL1, BRPULL0, BRWEAK1, BRWEAK0, BRKEEPER };

enum TJTAGPinState : std::uint8_t { JSUNKNOWN = 0, JSTRISTATE = 1, JSON = 2, JSOFF = 3 };

// The BSDL keyword of a function or disable result (lower case).
std::string_view cellFunctionKeyword(TBoundaryCellFunction f);
std::string_view cellResultKeyword(TBoundaryCellRslt r);

struct TJTAGBoundaryCell {
    // The strings first and the one-byte fields last, so the cell packs without holes (the register
    // of a large chip holds thousands).
    std::string PORT;
    std::string CELLTYPE;  // as written, e.g. BC_1, BC_10, BC_ENVLOW
    std::int32_t CELLNUMBER = 0;
    // The number of a cell type BC_n (BC_1 is 1, BC_10 is 10, compared without regard to case);
    // 0 for a type of another form (a maker's own cell). CELLTYPE keeps the type whole.
    std::int32_t CELL = 0;
    TBoundaryCellFunction CELLFUNCTION = BFINTERNAL;
    std::int32_t CONTROL_CELL = 0;
    TBoundaryCellRslt DISABLE_RESULT = BRZ;
    int LINE = 0;  // the source line of the cell's entry
    char SAFE = '\0';
    char DISABLE_VALUE = '\0';
    bool VALUE = false;
    bool INVALUE = false;
    bool READ = false;
};

using TJTAGBoundaryRegister = std::vector<TJTAGBoundaryCell>;

// A package pin. Its cells are positions in the parent's register: item 0 the data cell (the
// port's output cell where it has one: output2, output3 or bidir; else its only cell), then the
// data cell's control cell where it has one, then the input cell (input, clock, observe_only)
// where that is another cell than the data cell. The pin drives through the data cell and reads
// back through its input cell. The register is built once and never resized while pins exist.
class TJTAGPin {
public:
    explicit TJTAGPin(TJTAGPins *pins);

    void SetName(const std::string &name);
    // Where the register elements of each port and each cell number lie: what SetName searches,
    // built once for many pins (SetPinout). Ports compare without regard to case.
    struct TRegisterIndex {
        explicit TRegisterIndex(const std::vector<TJTAGBoundaryCell> &reg);
        // The positions of the port's elements, in register order.
        std::vector<size_t> cellsOf(std::string_view port) const;
        // The position of the port's first element (walk on with nextOf), npos for none.
        size_t firstOf(std::string_view port) const;
        // The position of the next element of the same port after position i, npos at the last.
        size_t nextOf(size_t i) const { return next[i] == none ? std::string::npos : next[i]; }
        static constexpr std::uint32_t none = UINT32_MAX;  // no position (a register is far shorter)
        const std::vector<TJTAGBoundaryCell> &reg;
        // Open addressing by port (without regard to case): the port's first position, and the port's
        // hash, which rules out most other ports without a look at their names.
        struct TPortSlot {
            std::uint32_t position = none, hash = 0;
        };
        std::vector<TPortSlot> portSlots;
        std::vector<std::uint32_t> next;  // the next position of the same port, none at the last
        // The position of the first element numbered n, none for none; empty where every element
        // lies at the position of its number (the usual top-down listing).
        std::vector<std::uint32_t> byNumber;

    private:
        // The slot of the port (hash h): the one that holds it, or the empty one where it would go.
        size_t slotOf(std::string_view port, std::uint64_t h) const;
    };
    // SetName through an index of the parent's register.
    void SetName(std::string_view name, const TRegisterIndex &index);
    int CellCount() const { return FCellCount; }
    TJTAGBoundaryCell GetCells(int index) const;  // list index error outside the cell count
    TBoundaryCellFunction GetType() const;
    TJTAGPinState GetState() const;
    void SetState(TJTAGPinState state);  // list index error (0) on a pin without cells
    TJTAGPinState GetInState() const;
    // True when the pin has a cell that drives it (output2, output3, bidir).
    bool CanDrive() const;
    // True when the pin's driver is on after the next Update-DR: a data cell that drives with its
    // control cell enabled, or an output2, which no control cell switches off.
    bool drivesAfterUpdate() const;
    // True when a control cell switches the pin's driver, so the pin can be released (Z).
    bool hasControlCell() const { return FHasControl; }
    // The control cell's value that releases the driver (only with a control cell).
    bool disabledControlValue() const;
    // The cell number of the control cell, -1 without one.
    std::int32_t controlCellNumber() const;
    // The cell the pin's level is read back from: its input cell, else its data cell (a pin with
    // cells only).
    TJTAGBoundaryCell readBackCell() const;
    // True when a released pin reads nothing of its pad: an output3 with no input path.
    bool readsNothingWhenReleased() const;
    // True when the pin both drives and reads its pad: a bidir cell, or an output cell with an input
    // cell of its own.
    bool isBidirectional() const;
    // True when the pin reads back through another cell than the one that drives it.
    bool hasSeparateInputCell() const { return FInputItem != 0; }
    // True when the read-back cell samples the pad (input, clock, observe_only or bidir), so that it
    // shows what the board makes of the pin; an output cell read back shows what the chip meant to drive.
    bool readsPad() const;

    TDrawableICPin *FDrawable = nullptr;  // not owned; the package picture's figure
    std::string FName;
    TJTAGPins *FParent;
    std::int32_t FPin = 0;    // the package pin number where the designator is a number, else 0
    std::string FDesignator;  // the pin map's designator as text: "12", "A1", "AC17", "BARE158"

private:
    // The port's cells picked from its register elements: the first, the first that drives and the
    // first that senses (positions; the register's size for none).
    struct TPicked {
        size_t first, output, input;
    };
    void attach(const TPicked &picked, const TRegisterIndex *index);
    TJTAGBoundaryCell &cell(int item) const;
    TJTAGBoundaryCell &inputCell() const;
    std::uint32_t FCells[3] = {};  // positions in the register: data, control, input (at most three)
    std::uint8_t FCellCount = 0;
    bool FHasControl = false;
    std::uint8_t FInputItem = 0;  // the item of FCells read back
};

class TJTAGPins {
public:
    explicit TJTAGPins(TJTAGDevice *device) : FParent(device) {}
    virtual ~TJTAGPins() { TJTAGPins::Clear(); }
    TJTAGPins(const TJTAGPins &) = delete;
    TJTAGPins &operator=(const TJTAGPins &) = delete;

    // Builds the register from the value lines of BOUNDARY_REGISTER (lines numbered from 1).
    void SetBoundaryRegister(const std::vector<std::string> &lines);
    // Builds the register from the BOUNDARY_REGISTER statement, each cell element read by its
    // fields wherever the literals and lines break. boundaryLength (BOUNDARY_LENGTH, may be null)
    // bounds the cell numbers. Errors are ESourceError naming the file and the line.
    // The usual layout (whole cell elements, one to a line) is read in one pass; anything else, or
    // every value where byElements asks for it, element by element. Both give the same register.
    void SetBoundaryRegister(const TBSDLParameter &reg, const TBSDLParameter *boundaryLength,
                             const std::string &fileName, bool byElements = false);
    virtual void Clear() {
        FItems.clear();
        FAdded.clear();
        FMade.clear();
    }
    int Count() const { return static_cast<int>(FItems.size()); }
    TJTAGPin *Get(int index) const;  // list index error outside 0..Count-1
    TJTAGPin *Add(std::unique_ptr<TJTAGPin> pin);
    TJTAGPin *GetPin(std::string_view name) const;
    // The other pins whose driver the pin's control cell switches too, in pin order.
    std::vector<TJTAGPin *> sharingControl(const TJTAGPin &pin) const;
    // Chooses the package: its pins are made from its pin map. Choosing another package than the
    // present one releases every output (releaseOutputs).
    void SetPinout(const std::string &name);
    // Every control cell at the value that releases the outputs it switches (the disable value of
    // their lines); the data cells keep their values. What the register starts with.
    void releaseOutputs();

    // The highest cell number, not the cell count (BOUNDARY_LENGTH - 1 where the file gives it).
    std::int32_t FBoundaryLength = 0;
    TJTAGBoundaryRegister FBoundaryRegister;
    TJTAGDevice *FParent;
    std::string FPinout;

private:
    // A package pin made by the pin map (SetPinout), in a block of pins made together.
    TJTAGPin *makePin();
    std::vector<TJTAGPin *> FItems;                 // in order; each owned by FAdded or FMade
    std::vector<std::unique_ptr<TJTAGPin>> FAdded;  // the pins handed in through Add
    // The pins of the pin map: blocks that never grow beyond the room reserved for them, so a pin
    // never moves while it exists.
    std::vector<std::vector<TJTAGPin>> FMade;
};

class TBSDLFile;
// The packages a file offers: names of the PIN_MAP_STRING constants of its first entity, in order.
std::vector<std::string> pinMapNames(const TBSDLFile &file);

}  // namespace vantrel
