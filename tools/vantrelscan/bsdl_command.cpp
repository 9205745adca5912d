// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan bsdl FILE... [--json]: what the device model builds from each entity of BSDL files.
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_line.h"
#include "json_text.h"
#include "model/bsdl_check.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrelscan {

using namespace vantrel;
using nlohmann::ordered_json;

namespace {

std::string charText(char c) {
    return c ? std::string(1, c) : std::string();
}

ordered_json cellJson(const TJTAGBoundaryCell &cell) {
    return {{"number", cell.CELLNUMBER},
            {"cell", cell.CELL},
            {"port", cell.PORT},
            {"function", std::string(cellFunctionKeyword(cell.CELLFUNCTION))},
            {"safe", charText(cell.SAFE)},
            {"control", cell.CONTROL_CELL},
            {"disable_value", charText(cell.DISABLE_VALUE)},
            {"disable_result", cell.CONTROL_CELL >= 0 ? std::string(cellResultKeyword(cell.DISABLE_RESULT)) : ""},
            {"type", cell.CELLTYPE}};
}

ordered_json packageJson(TJTAGDevice &device, const std::string &name) {
    device.FPins->SetPinout(name);
    ordered_json pins = ordered_json::array();
    for (int i = 0; i < device.FPins->Count(); ++i) {
        const TJTAGPin *pin = device.FPins->Get(i);
        const bool numeric = !pin->FDesignator.empty() && IsNumeric(pin->FDesignator);
        pins.push_back({{"name", pin->FName},
                        {"pin", pin->FDesignator},
                        {"number", numeric ? ordered_json(pin->FPin) : ordered_json(nullptr)},
                        {"cells", pin->CellCount()},
                        {"function", pin->CellCount() ? std::string(cellFunctionKeyword(pin->GetType())) : ""}});
    }
    return {{"name", name}, {"pins", pins}};
}

ordered_json entityJson(TJTAGDevice &device) {
    ordered_json instructions = ordered_json::array();
    for (const auto &instruction : device.FInstructions)
        instructions.push_back(
            {{"name", instruction.NAME}, {"opcode", instruction.VALUE}, {"opcodes", instruction.OPCODES}});
    ordered_json cells = ordered_json::array();
    for (const auto &cell : device.FPins->FBoundaryRegister) cells.push_back(cellJson(cell));
    ordered_json packageList = ordered_json::array();
    for (const auto &name : pinMapNames(*device.FBSDLDevice)) packageList.push_back(packageJson(device, name));
    const TBSDLParameter *idcode = device.FBSDLDevice->GetParameter("IDCODE_REGISTER");
    const bool hasRegister = !device.FPins->FBoundaryRegister.empty();

    return {{"name", device.FBSDLDevice->FName},
            {"idcode", idcode ? joinedValue(*idcode) : std::string()},
            {"instructions", instructions},
            {"boundary_length", hasRegister ? device.FPins->FBoundaryLength + 1 : 0},
            {"highest_cell", hasRegister ? ordered_json(device.FPins->FBoundaryLength) : ordered_json(nullptr)},
            {"cells", cells},
            {"default_package", trimmedCopy(device.FDefaultPinout)},
            {"packages", packageList}};
}

ordered_json fileJson(const std::string &fileName) {
    ordered_json doc;
    doc["file"] = fileName;
    doc["entities"] = ordered_json::array();
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile(fileName);
    forEachEntityDevice(std::move(file),
                        [&](TJTAGDevice &device, int) { doc["entities"].push_back(entityJson(device)); });
    return doc;
}

std::string padded(const std::string &text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string pinText(const ordered_json &pin) {
    return pin["pin"].get<std::string>();
}

void printText(const ordered_json &doc, std::ostream &out) {
    out << "File: " << doc["file"].get<std::string>() << '\n';
    for (const auto &e : doc["entities"]) {
        out << "\nEntity: " << e["name"].get<std::string>() << '\n'
            << "IDCODE register: " << e["idcode"].get<std::string>() << '\n'
            << "Instructions (" << e["instructions"].size() << "):\n";
        for (const auto &i : e["instructions"])
            out << "  " << padded(i["name"].get<std::string>(), 16) << ' ' << i["opcode"].get<std::string>() << '\n';
        out << "Boundary length: " << e["boundary_length"].get<int>() << " cells (" << e["cells"].size()
            << " listed)\n";
        out << "  num cell port             function     safe ctrl dis result\n";
        for (const auto &c : e["cells"]) {
            out << "  " << padded(std::to_string(c["number"].get<int>()), 4) << "  " << c["cell"].get<int>() << "   "
                << padded(c["port"].get<std::string>(), 16) << ' ' << padded(c["function"].get<std::string>(), 12)
                << ' ' << padded(c["safe"].get<std::string>(), 4) << ' '
                << padded(std::to_string(c["control"].get<int>()), 4) << ' '
                << padded(c["disable_value"].get<std::string>(), 3) << ' ' << c["disable_result"].get<std::string>()
                << '\n';
        }
        out << "Default package: " << e["default_package"].get<std::string>() << '\n';
        for (const auto &p : e["packages"]) {
            out << "Package " << p["name"].get<std::string>() << " (" << p["pins"].size() << " pins):\n";
            for (const auto &pin : p["pins"])
                out << "  " << padded(pinText(pin), 5) << ' ' << padded(pin["name"].get<std::string>(), 20) << " cells "
                    << pin["cells"].get<int>() << "  " << pin["function"].get<std::string>() << '\n';
        }
    }
}

}  // namespace

int runBsdl(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    if (args.empty()) throw UsageError("usage: vantrelscan bsdl FILE... [--json]");

    ordered_json docs = ordered_json::array();
    for (const std::string &fileName : args) {
        try {
            docs.push_back(fileJson(fileName));
        } catch (const ESourceError &e) {
            throw UsageError(e.what());
        } catch (const EFileOpenError &e) {
            throw UsageError(e.what());
        } catch (const std::exception &e) {
            throw UsageError(fileName + ": " + e.what());
        }
    }
    if (json) {
        // One file gives one document, as before; several give an array of them.
        out << dumpJson(docs.size() == 1 ? docs[0] : docs) << '\n';
    } else {
        for (size_t i = 0; i < docs.size(); ++i) {
            if (i) out << '\n';
            printText(docs[i], out);
        }
    }
    return 0;
}

}  // namespace vantrelscan
