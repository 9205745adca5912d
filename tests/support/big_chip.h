// SPDX-License-Identifier: GPL-3.0-or-later
// A made-up chip of any boundary register length for benchmarks: one output and one input cell
// per pin, cell 2i drives P(i) and cell 2i+1 reads it, package pin map PKG.
#pragma once

#include <sstream>
#include <string>

namespace vantrel::test {

inline std::string bigChipBsdl(int cells, const std::string &entity = "BIG") {
    const int pins = cells / 2;
    std::ostringstream s;
    s << "entity " << entity << " is\n  generic (PHYSICAL_PIN_MAP : string := \"PKG\");\n"
      << "  port (P : inout bit_vector(0 to " << pins - 1 << ");\n        TCK, TMS, TDI : in bit; TDO : out bit);\n"
      << "  use STD_1149_1_2001.all;\n  attribute PIN_MAP of " << entity << " : entity is PHYSICAL_PIN_MAP;\n"
      << "  constant PKG : PIN_MAP_STRING := \"P : (";
    for (int i = 0; i < pins; ++i) s << (i ? ", " : "") << i + 1;
    s << ")\";\n  attribute TAP_SCAN_IN of TDI : signal is true;\n  attribute TAP_SCAN_MODE of TMS : signal is true;\n"
      << "  attribute TAP_SCAN_OUT of TDO : signal is true;\n"
      << "  attribute TAP_SCAN_CLOCK of TCK : signal is (1.0e6, BOTH);\n"
      << "  attribute INSTRUCTION_LENGTH of " << entity << " : entity is 4;\n"
      << "  attribute INSTRUCTION_OPCODE of " << entity << " : entity is\n"
      << "    \"EXTEST (0000),\" &\n    \"IDCODE (0001),\" &\n    \"SAMPLE (0010),\" &\n    \"BYPASS (1111)\";\n"
      << "  attribute INSTRUCTION_CAPTURE of " << entity << " : entity is \"0001\";\n"
      << "  attribute IDCODE_REGISTER of " << entity << " : entity is\n"
      << "    \"0001\" &\n    \"0010000000000000\" &\n    \"11101000000\" &\n    \"1\";\n"
      << "  attribute BOUNDARY_LENGTH of " << entity << " : entity is " << cells << ";\n"
      << "  attribute BOUNDARY_REGISTER of " << entity << " : entity is\n";
    for (int i = 0; i < pins; ++i) {
        s << "    \"" << 2 * i << " (BC_1, P(" << i << "), output2, X),\" &\n";
        s << "    \"" << 2 * i + 1 << " (BC_1, P(" << i << "), input, X)" << (i + 1 < pins ? ",\" &\n" : "\";\n");
    }
    s << "end " << entity << ";\n";
    return s.str();
}

}  // namespace vantrel::test
