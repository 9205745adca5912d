// SPDX-License-Identifier: GPL-3.0-or-later
// The Dhrystone benchmark's working state and routines, kept at unit level as in its published form.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel::dhrystone {

// Enumeration values, ordinals as in the published program.
enum : std::int32_t { Ident1 = 1, Ident2 = 2, Ident3 = 3, Ident4 = 4, Ident5 = 5 };

// A counted string of at most 30 single-byte characters.
struct String30 {
    std::uint8_t Length = 0;
    char Chars[30] = {};

    String30 &operator=(std::string_view text);
    std::string_view View() const { return {Chars, Length}; }
};

// The published program's linked record; PtrComp is the index of another record in MyRec.
struct RecordType {
    std::int32_t PtrComp = 0;
    std::int32_t Discr = 0;
    std::int32_t EnumComp = 0;
    std::int32_t IntComp = 0;
    String30 StringComp;
};

using Array1Dim = std::int32_t[51];
using Array2Dim = std::int32_t[51][51];

inline constexpr std::int32_t PtrGlb = 1;      // the global record
inline constexpr std::int32_t PtrGlbNext = 2;  // the record it points at

extern std::int32_t Loops;
extern std::int32_t IntGlob;
extern bool BoolGlob;
extern char Char1Glob, Char2Glob;
extern Array1Dim Array1Glob;
extern Array2Dim Array2Glob;
extern RecordType MyRec[3];  // element 0 is not used

void Proc0();
void Proc1(std::int32_t PtrParIn);
void Proc2(std::int32_t &IntParIO);
void Proc3(std::int32_t &PtrParOut);
void Proc4();
void Proc5();
void Proc6(std::int32_t EnumParIn, std::int32_t &EnumParOut);
void Proc7(std::int32_t IntParI1, std::int32_t IntParI2, std::int32_t &IntParOut);
void Proc8(Array1Dim &Array1Par, Array2Dim &Array2Par, std::int32_t IntParI1, std::int32_t IntParI2);
std::int32_t Func1(char CharPar1, char CharPar2);
bool Func2(const String30 &StrParI1, const String30 &StrParI2);
bool Func3(std::int32_t EnumParIn);

}  // namespace vantrel::dhrystone
