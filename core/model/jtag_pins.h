// The boundary-scan register of a device and its package pins with their drive and sense states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/drawable_ic_pin.h"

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
    std::int32_t CELLNUMBER = 0;
    std::int32_t CELL = 0;
    std::string PORT;
    TBoundaryCellFunction CELLFUNCTION = BFINTERNAL;
    char SAFE = '\0';
    std::int32_t CONTROL_CELL = 0;
    char DISABLE_VALUE = '\0';
    TBoundaryCellRslt DISABLE_RESULT = BRZ;
    bool VALUE = false;
    bool INVALUE = false;
    bool READ = false;
};

using TJTAGBoundaryRegister = std::vector<TJTAGBoundaryCell>;

// A package pin. Its cells are positions in the parent's register (item 0 the data cell,
// item 1 its control cell); the register is built once and never resized while pins exist.
class TJTAGPin {
public:
    explicit TJTAGPin(TJTAGPins *pins);

    void SetName(const std::string &name);
    int CellCount() const { return static_cast<int>(FCells.size()); }
    TJTAGBoundaryCell GetCells(int index) const;  // list index error outside the cell count
    TBoundaryCellFunction GetType() const;
    TJTAGPinState GetState() const;
    void SetState(TJTAGPinState state);  // list index error (0) on a pin without cells
    TJTAGPinState GetInState() const;

    TDrawableICPin *FDrawable = nullptr;  // not owned; the package picture's figure
    std::string FName;
    TJTAGPins *FParent;
    std::int32_t FPin = 0;
    std::string FDesignator;  // the pin map's designator as written: "12", "A1", "AC17"

private:
    TJTAGBoundaryCell &cell(int item) const;
    bool hasControlCell() const { return FCells.size() > 1; }
    bool disabledControlValue() const;
    std::vector<size_t> FCells;
};

class TJTAGPins {
public:
    explicit TJTAGPins(TJTAGDevice *device) : FParent(device) {}
    virtual ~TJTAGPins() { TJTAGPins::Clear(); }
    TJTAGPins(const TJTAGPins &) = delete;
    TJTAGPins &operator=(const TJTAGPins &) = delete;

    void SetBoundaryRegister(const std::vector<std::string> &lines);
    virtual void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TJTAGPin *Get(int index) const;  // list index error outside 0..Count-1
    TJTAGPin *Add(std::unique_ptr<TJTAGPin> pin);
    TJTAGPin *GetPin(std::string_view name) const;
    void SetPinout(const std::string &name);

    std::int32_t FBoundaryLength = 0;  // the highest cell number, not the cell count
    TJTAGBoundaryRegister FBoundaryRegister;
    TJTAGDevice *FParent;
    std::string FPinout;

private:
    std::vector<std::unique_ptr<TJTAGPin>> FItems;
};

class TBSDLFile;
// The packages a file offers: names of the PIN_MAP_STRING constants of its first entity, in order.
std::vector<std::string> pinMapNames(const TBSDLFile &file);

}  // namespace vantrel
