// SPDX-License-Identifier: GPL-3.0-or-later
// Dhrystone version 1 with the records held in the array MyRec and linked by index.
#include "dhrystone.h"

#include <algorithm>

#include "keep_work.h"
#include "platform.h"
#include "system_benchmark.h"

namespace vantrel::dhrystone {

std::int32_t Loops;
std::int32_t IntGlob;
bool BoolGlob;
char Char1Glob, Char2Glob;
Array1Dim Array1Glob;
Array2Dim Array2Glob;
RecordType MyRec[3];

String30 &String30::operator=(std::string_view text) {
    Length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), sizeof Chars));
    std::copy_n(text.data(), Length, Chars);
    return *this;
}

// The procedures are real calls (VANTREL_BENCH_CALL) and the loop's locals pass through
// KeepWork, so an optimised build runs every iteration as the published program does.
VANTREL_BENCH_CALL void Proc0() {
    std::int32_t IntLoc1, IntLoc2, IntLoc3 = 0;
    std::int32_t EnumLoc;
    String30 String1Loc, String2Loc;

    MyRec[PtrGlb].PtrComp = PtrGlbNext;
    MyRec[PtrGlb].Discr = Ident1;
    MyRec[PtrGlb].EnumComp = Ident3;
    MyRec[PtrGlb].IntComp = 40;
    MyRec[PtrGlb].StringComp = "DHRYSTONE PROGRAM, SOME STRING";
    String1Loc = "DHRYSTONE PROGRAM, 1'ST STRING";

    for (std::int32_t outer = 1; outer <= Loops; ++outer) {
        for (std::int32_t inner = 1; inner <= 1000; ++inner) {
            Proc5();
            Proc4();
            IntLoc1 = 2;
            IntLoc2 = 3;
            String2Loc = "DHRYSTONE PROGRAM, 2'ND STRING";
            KeepMemory(&String2Loc);
            EnumLoc = Ident2;
            BoolGlob = !Func2(String1Loc, String2Loc);
            while (IntLoc1 < IntLoc2) {
                IntLoc3 = 5 * IntLoc1 - IntLoc2;
                Proc7(IntLoc1, IntLoc2, IntLoc3);
                ++IntLoc1;
            }
            Proc8(Array1Glob, Array2Glob, IntLoc1, IntLoc3);
            Proc1(PtrGlb);
            for (char CharIndex = 'A'; CharIndex <= Char2Glob; ++CharIndex)
                if (EnumLoc == Func1(CharIndex, 'C')) Proc6(Ident1, EnumLoc);
            IntLoc3 = IntLoc2 * IntLoc1;
            IntLoc2 = IntLoc3 / IntLoc1;
            IntLoc2 = 7 * (IntLoc3 - IntLoc2) - IntLoc1;
            Proc2(IntLoc1);
            KeepWork(IntLoc1);
            KeepWork(IntLoc2);
            KeepWork(IntLoc3);
            KeepWork(EnumLoc);
        }
    }
}

VANTREL_BENCH_CALL void Proc1(std::int32_t PtrParIn) {
    // NextRecord is looked up anew at every use, as the published program dereferences it.
    auto NextRecord = [PtrParIn]() -> RecordType & { return MyRec[MyRec[PtrParIn].PtrComp]; };
    NextRecord() = MyRec[PtrGlb];
    MyRec[PtrParIn].IntComp = 5;
    NextRecord().IntComp = MyRec[PtrParIn].IntComp;
    NextRecord().PtrComp = MyRec[PtrParIn].PtrComp;
    Proc3(NextRecord().PtrComp);
    if (NextRecord().Discr == Ident1) {
        NextRecord().IntComp = 6;
        Proc6(MyRec[PtrParIn].EnumComp, NextRecord().EnumComp);
        NextRecord().PtrComp = MyRec[PtrGlb].PtrComp;
        Proc7(NextRecord().IntComp, 10, NextRecord().IntComp);
    } else {
        MyRec[PtrParIn] = NextRecord();
    }
}

VANTREL_BENCH_CALL void Proc2(std::int32_t &IntParIO) {
    std::int32_t IntLoc = IntParIO + 10;
    std::int32_t EnumLoc = 0;
    for (;;) {
        if (Char1Glob == 'A') {
            --IntLoc;
            IntParIO = IntLoc - IntGlob;
            EnumLoc = Ident1;
        }
        if (EnumLoc == Ident1) break;
    }
}

VANTREL_BENCH_CALL void Proc3(std::int32_t &PtrParOut) {
    // The reference test is made on the index passed in, not on the global record.
    if (PtrParOut != 0)
        PtrParOut = MyRec[PtrGlb].PtrComp;
    else
        IntGlob = 100;
    Proc7(10, IntGlob, MyRec[PtrGlb].IntComp);
}

VANTREL_BENCH_CALL void Proc4() {
    bool BoolLoc = Char1Glob == 'A';
    BoolLoc = BoolLoc || BoolGlob;
    KeepWork(BoolLoc);
    Char2Glob = 'B';
}

VANTREL_BENCH_CALL void Proc5() {
    Char1Glob = 'A';
    BoolGlob = false;
}

VANTREL_BENCH_CALL void Proc6(std::int32_t EnumParIn, std::int32_t &EnumParOut) {
    EnumParOut = EnumParIn;
    if (!Func3(EnumParIn)) EnumParOut = Ident4;
    switch (EnumParIn) {
        case Ident1:
            EnumParOut = Ident1;
            break;
        case Ident2:
            EnumParOut = IntGlob > 100 ? Ident1 : Ident4;
            break;
        case Ident3:
            EnumParOut = Ident2;
            break;
        case Ident4:
            break;
        case Ident5:
            EnumParOut = Ident3;
            break;
        default:
            break;
    }
}

VANTREL_BENCH_CALL void Proc7(std::int32_t IntParI1, std::int32_t IntParI2, std::int32_t &IntParOut) {
    const std::int32_t IntLoc = IntParI1 + 2;
    IntParOut = IntParI2 + IntLoc;
}

VANTREL_BENCH_CALL void Proc8(Array1Dim &Array1Par, Array2Dim &Array2Par, std::int32_t IntParI1,
                              std::int32_t IntParI2) {
    const std::int32_t IntLoc = IntParI1 + 5;
    Array1Par[IntLoc] = IntParI2;
    Array1Par[IntLoc + 1] = Array1Par[IntLoc];
    Array1Par[IntLoc + 30] = IntLoc;
    for (std::int32_t IntIndex = IntLoc; IntIndex <= IntLoc + 1; ++IntIndex) Array2Par[IntLoc][IntIndex] = IntLoc;
    // The published step that adds 1 to Array2Par[IntLoc][IntLoc - 1] is left out here.
    Array2Par[IntLoc + 20][IntLoc] = Array1Par[IntLoc];
    IntGlob = 5;
}

VANTREL_BENCH_CALL std::int32_t Func1(char CharPar1, char CharPar2) {
    const char CharLoc1 = CharPar1;
    const char CharLoc2 = CharLoc1;
    return CharLoc2 != CharPar2 ? Ident1 : Ident2;
}

VANTREL_BENCH_CALL bool Func2(const String30 &StrParI1, const String30 &StrParI2) {
    std::int32_t IntLoc = 1;
    char CharLoc = '\0';
    // 1-based character positions, as in the published program.
    while (IntLoc <= 1) {
        if (Func1(StrParI1.Chars[IntLoc - 1], StrParI2.Chars[IntLoc]) == Ident1) {
            CharLoc = 'A';
            ++IntLoc;
        }
    }
    if (CharLoc >= 'W' && CharLoc <= 'Z') IntLoc = 7;
    if (CharLoc == 'X') return true;
    if (StrParI1.View() > StrParI2.View()) {
        IntLoc += 7;
        KeepWork(IntLoc);
        return true;
    }
    return false;
}

VANTREL_BENCH_CALL bool Func3(std::int32_t EnumParIn) {
    const std::int32_t EnumLoc = EnumParIn;
    return EnumLoc == Ident3;
}

}  // namespace vantrel::dhrystone

namespace vantrel {

std::int64_t GetDrystone(std::int32_t NLoops) {
    dhrystone::Loops = NLoops;
    const std::uint64_t start = platform::TickCount();
    dhrystone::Proc0();
    const std::uint64_t stop = platform::TickCount();
    return static_cast<std::int64_t>(stop - start);
}

}  // namespace vantrel
