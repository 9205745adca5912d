// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's cost of one boundary-register pass, every USB request included: SAMPLE loaded, then
// each pass walks through Capture-DR (the chip samples the board), shifts the register and goes
// through Update-DR. Made-up chips of 100 and 1,000 cells, each pin with a control cell of its own,
// show that a pass costs the same per cell at any size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "usb_records.h"
#include "vantrel_usbsim.h"

using vantrel::sim::usb_bus;
using vantrel::sim::usb_dev_handle;
using UsbDevice = vantrel::sim::usb_device;

extern "C" {
void usb_init(void);
int usb_find_busses(void);
int usb_find_devices(void);
usb_bus *usb_get_busses(void);
usb_dev_handle *usb_open(UsbDevice *dev);
int usb_close(usb_dev_handle *dev);
int usb_control_msg(usb_dev_handle *dev, int requesttype, int request, int value, int index, char *bytes, int size,
                    int timeout);
}

namespace {

constexpr int shiftIr = 12, updateIr = 16, shiftDr = 5, updateDr = 9;

usb_dev_handle *openAdapter() {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    usb_bus *bus = usb_get_busses();
    return bus && bus->devices ? usb_open(bus->devices) : nullptr;
}

void tap(usb_dev_handle *h, int state) {
    char got = 0;
    usb_control_msg(h, 0xC0, 3, state, 0, nullptr, 0, 5000);
    usb_control_msg(h, 0xC0, 4, 0, 0, &got, 1, 5000);
}

void shift(usb_dev_handle *h, std::vector<char> &buffer) {
    const int bytes = static_cast<int>(buffer.size());
    usb_control_msg(h, 0x40, 2, 0, 0, buffer.data(), bytes, 5000);
    usb_control_msg(h, 0x40, 9, 0, 0, nullptr, 0, 5000);
    usb_control_msg(h, 0xC0, 1, 0, 0, buffer.data(), bytes, 5000);
}

// A chip of `cells` cells in threes: per pin an output3 cell, the control cell that enables it and
// an input cell. Instruction register 4 bits, SAMPLE 0010.
std::string controlledChipBsdl(int cells) {
    const int pins = cells / 3;
    std::ostringstream s;
    s << "entity CTL is\n  generic (PHYSICAL_PIN_MAP : string := \"PKG\");\n"
      << "  port (P : inout bit_vector(0 to " << pins - 1 << ");\n        TCK, TMS, TDI : in bit; TDO : out bit);\n"
      << "  use STD_1149_1_2001.all;\n  attribute PIN_MAP of CTL : entity is PHYSICAL_PIN_MAP;\n"
      << "  constant PKG : PIN_MAP_STRING := \"P : (";
    for (int i = 0; i < pins; ++i) s << (i ? ", " : "") << i + 1;
    s << ")\";\n  attribute TAP_SCAN_IN of TDI : signal is true;\n  attribute TAP_SCAN_MODE of TMS : signal is true;\n"
      << "  attribute TAP_SCAN_OUT of TDO : signal is true;\n"
      << "  attribute INSTRUCTION_LENGTH of CTL : entity is 4;\n"
      << "  attribute INSTRUCTION_OPCODE of CTL : entity is\n"
      << "    \"EXTEST (0000),\" &\n    \"SAMPLE (0010),\" &\n    \"BYPASS (1111)\";\n"
      << "  attribute BOUNDARY_LENGTH of CTL : entity is " << 3 * pins << ";\n"
      << "  attribute BOUNDARY_REGISTER of CTL : entity is\n";
    for (int i = 0; i < pins; ++i) {
        s << "    \"" << 3 * i << " (BC_1, P(" << i << "), output3, X, " << 3 * i + 1 << ", 0, Z),\" &\n";
        s << "    \"" << 3 * i + 1 << " (BC_1, *, control, 0),\" &\n";
        s << "    \"" << 3 * i + 2 << " (BC_1, P(" << i << "), input, X)" << (i + 1 < pins ? ",\" &\n" : "\";\n");
    }
    s << "end CTL;\n";
    return s.str();
}

// SAMPLE into the only chip, then passes of `cells` bits.
void runPasses(benchmark::State &state, const std::string &scenario, const char *chip, int cells) {
    if (vsim_load_scenario_text(scenario.c_str(), ".") != 0) {
        state.SkipWithError(vsim_last_error());
        return;
    }
    usb_dev_handle *h = openAdapter();
    tap(h, shiftIr);
    std::vector<char> opcode(1, 0x20);  // SAMPLE 0010: the opcode's first character at bit 7
    shift(h, opcode);
    tap(h, updateIr);
    tap(h, shiftDr);
    if (std::string(vsim_chip_instruction_name(chip)) != "SAMPLE") {
        state.SkipWithError("SAMPLE was not loaded");
        usb_close(h);
        return;
    }
    std::vector<char> buffer(static_cast<size_t>((cells + 7) / 8), 0x55);
    for (auto _ : state) {
        shift(h, buffer);
        tap(h, updateDr);
        tap(h, shiftDr);  // through Capture-DR: the next pass's capture
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * cells);  // cells per second
    state.counters["passes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    usb_close(h);
}

void BM_SimShiftPass(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    const auto file = std::filesystem::temp_directory_path() / ("vantrel_sim_bench_" + std::to_string(cells) + ".bsd");
    std::ofstream(file) << controlledChipBsdl(cells);
    runPasses(state, "adapter\nchip CTL bsdl=" + file.string() + "\n", "CTL", cells / 3 * 3);
    std::filesystem::remove(file);
}
BENCHMARK(BM_SimShiftPass)->Arg(99)->Arg(999);

}  // namespace
