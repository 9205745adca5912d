// SPDX-License-Identifier: GPL-3.0-or-later
// The rules a library check holds each entity to, read off the entity and the device built from it.
#include "model/bsdl_rules.h"

#include <algorithm>
#include <map>

#include "bsdl/bsdl_file.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrel {

std::string TBSDLFinding::Text() const {
    return sourcePlace(File, Line) + Message;
}

namespace {

enum class Kind { Error, Warning };

class Findings {
public:
    explicit Findings(const TEntityParameter &entity) : entity_(entity) {}
    void error(int line, std::string message) { add(line, std::move(message), true); }
    void warning(int line, std::string message) { add(line, std::move(message), false); }
    void add(Kind kind, int line, std::string message) { add(line, std::move(message), kind == Kind::Error); }
    const TEntityParameter &entity() const { return entity_; }
    std::vector<TBSDLFinding> take() { return std::move(list_); }

private:
    void add(int line, std::string message, bool isError) {
        list_.push_back({entity_.FFileName, line, std::move(message), isError});
    }
    const TEntityParameter &entity_;
    std::vector<TBSDLFinding> list_;
};

std::string inQuotes(std::string_view text) {
    std::string result(1, '"');  // appended: GCC 12 wrongly warns about "literal" + std::string here
    result.append(text).push_back('"');
    return result;
}

bool hasValue(const TBSDLParameter &statement) {
    if (const auto *values = statement.ValueViews())
        for (const auto line : *values)
            if (!trimmed(line).empty()) return true;
    return false;
}

void checkEnd(Findings &f) {
    const TEntityParameter &e = f.entity();
    if (e.FEndLine == 0)
        f.error(e.FLine, "entity " + e.FName + " has no end (the text ends or another entity begins first)");
    else if (!e.FEndName.empty() && !equalsNoCase(e.FEndName, e.FName))
        f.error(e.FEndLine, "end " + e.FEndName + " closes entity " + e.FName);
}

void checkPorts(Findings &f) {
    const TEntityParameter &e = f.entity();
    if (e.FPorts.empty()) {
        f.warning(e.FLine, "entity " + e.FName + " declares no ports: the ports of cells and pin maps go unchecked");
        return;
    }
    for (const TPortDeclaration &port : e.FPorts)
        if (!port.BadRange.empty())
            f.error(port.Line, "port " + port.Name + ": range " + inQuotes(port.BadRange) +
                                   " is not two bounds of digits with to or downto");
}

void checkValues(Findings &f) {
    const TEntityParameter &e = f.entity();
    for (int i = 0; i < e.Count(); ++i) {
        const TBSDLParameter &statement = *e.Get(i);
        if (dynamic_cast<const TAttribute *>(&statement) && !hasValue(statement))
            f.error(statement.FLine, "attribute " + statement.FName + " has no value");
    }
}

// The declared instruction register length, or -1 after an error (or without the attribute).
int instructionLength(Findings &f) {
    const TBSDLParameter *length = f.entity().GetParameter("INSTRUCTION_LENGTH");
    if (!length) {
        f.error(f.entity().FLine, "entity " + f.entity().FName + " has no INSTRUCTION_LENGTH");
        return -1;
    }
    if (!hasValue(*length)) return -1;  // an attribute without a value, reported with the others
    const std::string text = trimmedCopy(joinedValue(*length));
    if (text.empty() || text.size() > 4 || !IsNumeric(text) || StrToInt(text) < 1) {
        f.error(length->FLine, "INSTRUCTION_LENGTH " + inQuotes(text) + " is not a length of 1 or more");
        return -1;
    }
    return StrToInt(text);
}

void checkOpcodes(Findings &f) {
    const int length = instructionLength(f);
    const TBSDLParameter *opcodes = f.entity().GetParameter("INSTRUCTION_OPCODE");
    if (!opcodes) {
        f.error(f.entity().FLine, "entity " + f.entity().FName + " has no INSTRUCTION_OPCODE");
        return;
    }
    // The elements were read as "NAME (opcode, ...)" when the device was built.
    const TValueElements elements(*opcodes);
    for (const auto &element : elements.Items()) {
        const std::string_view text = element.Text;
        const size_t open = text.find('('), close = text.rfind(')');
        const std::string name(trimmed(text.substr(0, open)));
        std::string_view list = text.substr(open + 1, close - open - 1);
        while (!list.empty()) {
            const size_t comma = list.find(',');
            const std::string_view opcode = trimmed(list.substr(0, comma));
            const bool bits = std::all_of(opcode.begin(), opcode.end(),
                                          [](char c) { return c == '0' || c == '1' || c == 'x' || c == 'X'; });
            if (!bits)
                f.error(element.Line,
                        "instruction " + name + ": opcode " + inQuotes(opcode) + " is not made of 0, 1 and X");
            else if (length > 0 && static_cast<int>(opcode.size()) != length)
                f.error(element.Line, "instruction " + name + ": opcode " + std::string(opcode) + " has " +
                                          std::to_string(opcode.size()) + " bits, INSTRUCTION_LENGTH is " +
                                          std::to_string(length));
            if (comma == std::string_view::npos) break;
            list = list.substr(comma + 1);
        }
    }
}

void checkIdcode(Findings &f) {
    const TBSDLParameter *idcode = f.entity().GetParameter("IDCODE_REGISTER");
    if (!idcode || !hasValue(*idcode)) return;  // a chip without IDCODE; no value reported with the others
    size_t bits = 0;
    for (const char c : joinedValue(*idcode)) {
        if (c == ' ' || c == '\t' || c == '_') continue;
        if (c != '0' && c != '1' && c != 'x' && c != 'X') {
            f.error(idcode->FLine,
                    std::string("IDCODE_REGISTER holds ") + inQuotes(std::string(1, c)) + ", not only 0, 1 and X");
            return;
        }
        ++bits;
    }
    // A maker's file does this (a manufacturer code a bit short); the file serves a chip chosen by hand.
    if (bits != 32)
        f.warning(idcode->FLine,
                  "IDCODE_REGISTER has " + std::to_string(bits) + " bits, not 32: no chip is identified by this file");
}

// A cell's port field: "*", a scalar port, or an element "NAME(i)" of a vector port in its range.
void checkCellPort(Findings &f, const TJTAGBoundaryCell &cell) {
    const std::string_view port = trimmed(cell.PORT);
    if (port == "*" || f.entity().FPorts.empty()) return;
    const size_t open = port.find('(');
    const std::string_view name = trimmed(port.substr(0, open));
    const TPortDeclaration *declared = f.entity().GetPort(name);
    const std::string where = "cell " + std::to_string(cell.CELLNUMBER) + ": port " + std::string(port);
    if (!declared) {
        f.error(cell.LINE, where + " is not declared in the port clause");
        return;
    }
    if (open == std::string_view::npos) {
        if (declared->Vector) f.error(cell.LINE, where + " is a bit_vector and needs an index");
        return;
    }
    const std::string_view index = trimmed(port.substr(open + 1, port.find(')') - open - 1));
    const int lo = std::min(declared->First, declared->Last), hi = std::max(declared->First, declared->Last);
    if (!declared->Vector)
        f.error(cell.LINE, where + ": " + declared->Name + " is a bit, not a bit_vector");
    else if (index.empty() || index.size() > 6 || !IsNumeric(index) || StrToInt(index) < lo || StrToInt(index) > hi)
        f.error(cell.LINE, where + " lies outside " + declared->Name + "(" + std::to_string(declared->First) +
                               (declared->First <= declared->Last ? " to " : " downto ") +
                               std::to_string(declared->Last) + ")");
}

bool readsOnly(TBoundaryCellFunction function) {
    return function == BFINPUT || function == BFCLOCK || function == BFOBSERVEONLY;
}

void checkBoundaryRegister(Findings &f, const TJTAGDevice &device) {
    const TEntityParameter &e = f.entity();
    const TBSDLParameter *reg = e.GetParameter("BOUNDARY_REGISTER");
    if (!reg) {
        f.error(e.FLine, "entity " + e.FName + " has no BOUNDARY_REGISTER");
        return;
    }
    if (!e.GetParameter("BOUNDARY_LENGTH"))
        f.warning(reg->FLine, "entity " + e.FName + " has no BOUNDARY_LENGTH: the highest cell number counts");
    // The register is stored from the last element of the file to the first.
    const auto &cells = device.FPins->FBoundaryRegister;
    std::map<std::int32_t, const TJTAGBoundaryCell *> byNumber;
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        const TJTAGBoundaryCell &cell = *it;
        const std::string number = std::to_string(cell.CELLNUMBER);
        // One cell may stand in two entries: its input side and its output or control side (a merged cell).
        if (const auto [at, fresh] = byNumber.emplace(cell.CELLNUMBER, &cell); !fresh) {
            const TJTAGBoundaryCell &first = *at->second;
            if (readsOnly(first.CELLFUNCTION) == readsOnly(cell.CELLFUNCTION))
                f.error(cell.LINE,
                        "cell " + number + " is listed twice (also at line " + std::to_string(first.LINE) + ")");
        }
        const char safe = cell.SAFE;
        if (safe != '0' && safe != '1' && safe != 'x' && safe != 'X')
            f.error(cell.LINE,
                    "cell " + number + ": safe value " + inQuotes(std::string(1, safe)) + " is not 0, 1 or X");
        if (cell.CONTROL_CELL >= 0 && cell.DISABLE_VALUE != '0' && cell.DISABLE_VALUE != '1')
            f.error(cell.LINE, "cell " + number + ": disable value " + inQuotes(std::string(1, cell.DISABLE_VALUE)) +
                                   " is not 0 or 1");
        checkCellPort(f, cell);
    }
    for (const TJTAGBoundaryCell &cell : cells)
        if (cell.CONTROL_CELL >= 0 && !byNumber.contains(cell.CONTROL_CELL))
            f.error(cell.LINE, "cell " + std::to_string(cell.CELLNUMBER) + ": control cell " +
                                   std::to_string(cell.CONTROL_CELL) + " is not in the register");
}

void checkPinMaps(Findings &f) {
    const TEntityParameter &e = f.entity();
    if (e.FPorts.empty()) return;
    for (const auto &mapName : pinMapNames(e)) {
        for (const PinMapEntry &entry : parsePinMap(*findPinMap(e, mapName), e)) {
            const std::string where = "pin map " + mapName + ": port " + entry.Port;
            const TPortDeclaration *port = e.GetPort(trimmed(entry.Port));
            if (!port) {
                f.error(entry.Line, where + " is not declared in the port clause");
                continue;
            }
            const size_t width = port->Vector ? static_cast<size_t>(std::abs(port->Last - port->First)) + 1 : 1;
            // Makers declare more supply pins than a package bonds; a port of signals needs every pin.
            const bool supply = equalsNoCase(port->Mode, "linkage") && entry.Elements.size() < width;
            if (entry.Elements.size() != width)
                f.add(supply ? Kind::Warning : Kind::Error, entry.Line,
                      where + " has " + std::to_string(entry.Elements.size()) +
                          (entry.Elements.size() == 1 ? " pin for " : " pins for ") + std::to_string(width) +
                          (width == 1 ? " bit" : " bits"));
        }
    }
}

}  // namespace

std::vector<TBSDLFinding> entityFindings(const TJTAGDevice &device) {
    Findings f(*device.FBSDLDevice);
    checkEnd(f);
    checkPorts(f);
    checkValues(f);
    checkOpcodes(f);
    checkIdcode(f);
    checkBoundaryRegister(f, device);
    checkPinMaps(f);
    return f.take();
}

}  // namespace vantrel
