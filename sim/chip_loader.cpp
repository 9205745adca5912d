// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the facts a simulated chip needs from its BSDL description, through the core's reader.
#include "chip_loader.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "bsdl/bsdl_file.h"
#include "model/jtag_pins.h"

namespace vantrel::sim {

namespace {

const std::vector<std::string> *valuesOf(const TEntityParameter &entity, const char *name) {
    const TBSDLParameter *statement = entity.GetParameter(name);
    return statement ? statement->Values() : nullptr;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const auto &line : lines) text += line;
    return text;
}

// Only the bit characters of a BSDL bit string (quotes, '&' and blanks dropped).
std::string bitsOnly(const std::string &text) {
    std::string bits;
    for (char c : text)
        if (c == '0' || c == '1' || c == 'x' || c == 'X')
            bits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return bits;
}

// "NAME (op, op), NAME (op)" into instructions, in the order written.
std::vector<SimInstruction> parseOpcodes(const std::string &text) {
    std::vector<SimInstruction> result;
    size_t at = 0;
    while (true) {
        const size_t open = text.find('(', at);
        if (open == std::string::npos) break;
        const size_t close = text.find(')', open);
        if (close == std::string::npos) throw std::runtime_error("INSTRUCTION_OPCODE: missing ')'");
        std::string name = text.substr(at, open - at);
        name.erase(0, name.find_first_not_of(" ,\t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        SimInstruction instr{name, {}};
        std::string list = text.substr(open + 1, close - open - 1);
        size_t start = 0;
        while (start <= list.size()) {
            const size_t comma = list.find(',', start);
            const std::string bits =
                bitsOnly(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!bits.empty()) instr.opcodes.push_back(bits);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        result.push_back(std::move(instr));
        at = close + 1;
    }
    return result;
}

int toInt(const std::string &text, const char *what) {
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        if (text.find_first_not_of(" \t", used) == std::string::npos) return v;
    } catch (const std::exception &) {
    }
    throw std::runtime_error(std::string(what) + ": not a number: " + text);
}

DisableResult resultOf(TBoundaryCellRslt r) {
    switch (r) {
        case BRPULL1:
            return DisableResult::Pull1;
        case BRPULL0:
            return DisableResult::Pull0;
        case BRWEAK1:
            return DisableResult::Weak1;
        case BRWEAK0:
            return DisableResult::Weak0;
        case BRKEEPER:
            return DisableResult::Keeper;
        default:
            return DisableResult::Z;
    }
}

int bitOf(char c) {
    return c == '1' ? 1 : c == '0' ? 0 : -1;
}

// The model reads the register (every cell element by its fields, numbers checked against
// BOUNDARY_LENGTH), so the simulated chip has exactly the cells the device model sees.
void addBoundaryRegister(ChipDefinition &def, const TEntityParameter &entity) {
    const TBSDLParameter *reg = entity.GetParameter("BOUNDARY_REGISTER");
    if (!reg || !reg->Values()) return;
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister(*reg, entity.GetParameter("BOUNDARY_LENGTH"), entity.FFileName);
    const int length = pins.FBoundaryLength + 1;
    if (length <= 0 || length > 1 << 20) throw std::runtime_error("boundary register length out of range");
    def.cells.assign(static_cast<size_t>(length), SimCell{});
    std::map<std::string, int> portIndex;
    for (const TJTAGBoundaryCell &c : pins.FBoundaryRegister) {
        if (c.CELLNUMBER < 0 || c.CELLNUMBER >= length) continue;
        SimCell &cell = def.cells[static_cast<size_t>(c.CELLNUMBER)];
        cell.function = static_cast<CellFunction>(c.CELLFUNCTION);
        cell.safe = bitOf(c.SAFE);
        if (c.CONTROL_CELL >= 0 && c.CONTROL_CELL < length) {
            cell.control = c.CONTROL_CELL;
            cell.disableValue = bitOf(c.DISABLE_VALUE);
            cell.disableResult = resultOf(c.DISABLE_RESULT);
        }
        if (c.PORT.empty() || c.PORT == "*") continue;
        auto [it, added] = portIndex.emplace(c.PORT, static_cast<int>(def.ports.size()));
        if (added) def.ports.push_back(SimPort{c.PORT, -1, -1});
        cell.port = it->second;
        const bool drives = cell.function == CellFunction::Output2 || cell.function == CellFunction::Output3 ||
                            cell.function == CellFunction::Bidir;
        if (drives) def.ports[static_cast<size_t>(it->second)].dataCell = c.CELLNUMBER;
    }
}

}  // namespace

ChipDefinition chipFromBsdl(const std::string &name, const std::string &path, const std::string &entityName) {
    TBSDLFile file;
    file.LoadFromFile(path);
    const TEntityParameter *entity = nullptr;
    for (int i = 0; i < file.GetDeviceCount(); ++i) {
        const TEntityParameter *e = file.GetDeviceByIndex(i);
        if (entityName.empty() || e->FName == entityName) {
            entity = e;
            break;
        }
    }
    if (!entity) throw std::runtime_error(path + ": no entity" + (entityName.empty() ? "" : " " + entityName));
    ChipDefinition def;
    def.name = name;
    const auto *length = valuesOf(*entity, "INSTRUCTION_LENGTH");
    if (!length || length->empty()) throw std::runtime_error(path + ": no INSTRUCTION_LENGTH");
    def.irLength = toInt(joined(*length), "INSTRUCTION_LENGTH");
    if (def.irLength < 2 || def.irLength > 63) throw std::runtime_error(path + ": INSTRUCTION_LENGTH out of range");
    if (const auto *opcodes = valuesOf(*entity, "INSTRUCTION_OPCODE"))
        def.instructions = parseOpcodes(joined(*opcodes));
    if (const auto *capture = valuesOf(*entity, "INSTRUCTION_CAPTURE")) {
        std::string bits = bitsOnly(joined(*capture));
        if (static_cast<int>(bits.size()) == def.irLength) def.irCapture = bits;
    }
    if (const auto *idcode = valuesOf(*entity, "IDCODE_REGISTER")) {
        const std::string bits = bitsOnly(joined(*idcode));
        if (bits.size() != 32) throw std::runtime_error(path + ": IDCODE_REGISTER is not 32 bits");
        for (char c : bits) def.idcode = (def.idcode << 1) | (c == '1' ? 1U : 0U);  // X reads as 0
        def.hasIdcode = true;
    }
    addBoundaryRegister(def, *entity);
    addDefaultInstructions(def);
    return def;
}

void applyOverrides(ChipDefinition &def, const ChipOverrides &o) {
    if (o.irLength >= 0) {
        if (o.irLength < 2 || o.irLength > 63) throw std::runtime_error("irlen out of range (2..63)");
        const auto length = static_cast<size_t>(o.irLength);
        for (auto &instruction : def.instructions)
            for (auto &opcode : instruction.opcodes) {
                const bool allOnes = opcode.find_first_not_of('1') == std::string::npos;
                if (allOnes)
                    opcode.assign(length, '1');
                else if (opcode.size() > length)
                    opcode.erase(0, opcode.size() - length);
                else
                    opcode.insert(0, length - opcode.size(), '0');
            }
        def.irLength = o.irLength;
        if (static_cast<int>(def.irCapture.size()) != def.irLength) def.irCapture.clear();
    }
    if (!o.irCapture.empty()) {
        if (static_cast<int>(o.irCapture.size()) != def.irLength ||
            o.irCapture.find_first_not_of("01") != std::string::npos)
            throw std::runtime_error("capture needs " + std::to_string(def.irLength) + " bits of 0 and 1");
        def.irCapture = o.irCapture;
    }
    if (o.boundaryLength >= 0) {
        if (o.boundaryLength < 1 || o.boundaryLength > 1 << 20) throw std::runtime_error("boundary out of range");
        const auto length = static_cast<size_t>(o.boundaryLength);
        def.cells.resize(length, SimCell{});
        for (auto &cell : def.cells)
            if (cell.control >= o.boundaryLength) cell.control = -1;
        for (auto &port : def.ports)
            if (port.dataCell >= o.boundaryLength) port.dataCell = -1;
    }
    if (o.idcode >= 0) {
        def.hasIdcode = true;
        def.idcode = static_cast<std::uint32_t>(o.idcode);
    }
}

ChipDefinition inlineChip(const std::string &name, long long idcode, int irLength) {
    ChipDefinition def;
    def.name = name;
    def.irLength = irLength;
    if (idcode >= 0) {
        def.hasIdcode = true;
        def.idcode = static_cast<std::uint32_t>(idcode);
    }
    addDefaultInstructions(def);
    return def;
}

}  // namespace vantrel::sim
