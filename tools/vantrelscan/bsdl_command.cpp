// vantrelscan bsdl FILE [--json]: what the device model builds from each entity of a BSDL file.
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_line.h"
#include "model/jtag_device.h"
#include "text/text_utils.h"

namespace vantrelscan {

using namespace vantrel;
using nlohmann::ordered_json;

namespace {

std::string charText(char c) {
    return c ? std::string(1, c) : std::string();
}

std::string joined(const TBSDLParameter *statement) {
    std::string text;
    if (statement && statement->Values())
        for (const auto &line : *statement->Values()) text += line;
    return text;
}

ordered_json cellJson(const TJTAGBoundaryCell &cell) {
    return {{"number", cell.CELLNUMBER},
            {"cell", cell.CELL},
            {"port", cell.PORT},
            {"function", std::string(cellFunctionKeyword(cell.CELLFUNCTION))},
            {"safe", charText(cell.SAFE)},
            {"control", cell.CONTROL_CELL},
            {"disable_value", charText(cell.DISABLE_VALUE)},
            {"disable_result", cell.CONTROL_CELL >= 0 ? std::string(cellResultKeyword(cell.DISABLE_RESULT)) : ""}};
}

ordered_json packageJson(TJTAGDevice &device, const std::string &name) {
    try {
        device.FPins->SetPinout(name);
    } catch (const std::exception &e) {
        throw UsageError("package " + name + ": " + e.what());
    }
    ordered_json pins = ordered_json::array();
    for (int i = 0; i < device.FPins->Count(); ++i) {
        const TJTAGPin *pin = device.FPins->Get(i);
        pins.push_back({{"name", pin->FName},
                        {"number", pin->FPin},
                        {"cells", pin->CellCount()},
                        {"function", pin->CellCount() ? std::string(cellFunctionKeyword(pin->GetType())) : ""}});
    }
    return {{"name", name}, {"pins", pins}};
}

ordered_json entityJson(const std::string &fileName, int index) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile(fileName);
    const std::vector<std::string> packages = pinMapNames(*file);
    TJTAGDevice device(std::move(file), index);

    ordered_json instructions = ordered_json::array();
    for (const auto &instruction : device.FInstructions)
        instructions.push_back({{"name", instruction.NAME}, {"opcode", instruction.VALUE}});
    ordered_json cells = ordered_json::array();
    for (const auto &cell : device.FPins->FBoundaryRegister) cells.push_back(cellJson(cell));
    ordered_json packageList = ordered_json::array();
    for (const auto &name : packages) packageList.push_back(packageJson(device, name));

    return {{"name", device.FBSDLDevice->FName},
            {"idcode", joined(device.FBSDLDevice->GetParameter("IDCODE_REGISTER"))},
            {"instructions", instructions},
            {"boundary_length", device.FPins->FBoundaryLength},
            {"cells", cells},
            {"default_package", trimmedCopy(device.FDefaultPinout)},
            {"packages", packageList}};
}

std::string padded(const std::string &text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

void printText(const ordered_json &doc, std::ostream &out) {
    out << "File: " << doc["file"].get<std::string>() << '\n';
    for (const auto &e : doc["entities"]) {
        out << "\nEntity: " << e["name"].get<std::string>() << '\n'
            << "IDCODE register: " << e["idcode"].get<std::string>() << '\n'
            << "Instructions (" << e["instructions"].size() << "):\n";
        for (const auto &i : e["instructions"])
            out << "  " << padded(i["name"].get<std::string>(), 16) << ' ' << i["opcode"].get<std::string>() << '\n';
        out << "Boundary length: " << e["boundary_length"].get<int>() << " (" << e["cells"].size() << " cells)\n";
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
                out << "  " << padded(std::to_string(pin["number"].get<int>()), 5) << ' '
                    << padded(pin["name"].get<std::string>(), 20) << " cells " << pin["cells"].get<int>() << "  "
                    << pin["function"].get<std::string>() << '\n';
        }
    }
}

}  // namespace

int runBsdl(const Args &argsIn, std::ostream &out) {
    Args args = argsIn;
    const bool json = takeFlag(args, "--json");
    if (args.size() != 1) throw UsageError("usage: vantrelscan bsdl FILE [--json]");
    const std::string &fileName = args[0];

    ordered_json doc;
    doc["file"] = fileName;
    doc["entities"] = ordered_json::array();
    try {
        TBSDLFile probe;
        probe.LoadFromFile(fileName);
        for (int i = 0; i < probe.GetDeviceCount(); ++i) doc["entities"].push_back(entityJson(fileName, i));
    } catch (const std::exception &e) {
        throw UsageError(fileName + ": " + e.what());
    }
    if (json)
        out << doc.dump(2) << '\n';
    else
        printText(doc, out);
    return 0;
}

}  // namespace vantrelscan
