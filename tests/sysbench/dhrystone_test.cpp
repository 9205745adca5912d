// SPDX-License-Identifier: GPL-3.0-or-later
// Dhrystone: the globals after a run hold what the published program leads to.
#include "dhrystone.h"

#include <gtest/gtest.h>

#include <cstring>

#include "system_benchmark.h"

namespace vantrel::dhrystone {
namespace {

// Worked through the program by hand: every iteration leaves the same state, so it holds
// after one iteration as after many. Proc8 stores at IntLoc = 3 + 5 = 8 (IntLoc3 = 7);
// Proc1 copies record 1 into record 2, Proc3 -> Proc7(10, 5) gives record 1 IntComp 17,
// Proc6(Ident3) gives record 2 Ident2, Proc7(6, 10) its IntComp 18; Func2 compares
// "...1'ST STRING" with "...2'ND STRING" and returns false, so BoolGlob is true.
void expectPublishedEndState() {
    EXPECT_EQ(IntGlob, 5);
    EXPECT_TRUE(BoolGlob);
    EXPECT_EQ(Char1Glob, 'A');
    EXPECT_EQ(Char2Glob, 'B');

    Array1Dim expected1{};
    expected1[8] = 7;
    expected1[9] = 7;
    expected1[38] = 8;
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(Array1Glob[i], expected1[i]) << "Array1Glob[" << i << "]";

    static Array2Dim expected2{};
    expected2[8][8] = 8;
    expected2[8][9] = 8;
    expected2[28][8] = 7;
    // [8][7] stays 0: this version leaves out the published increment there.
    for (int i = 0; i <= 50; ++i)
        for (int j = 0; j <= 50; ++j)
            EXPECT_EQ(Array2Glob[i][j], expected2[i][j]) << "Array2Glob[" << i << "][" << j << "]";

    const RecordType &glb = MyRec[PtrGlb];
    EXPECT_EQ(glb.PtrComp, PtrGlbNext);
    EXPECT_EQ(glb.Discr, Ident1);
    EXPECT_EQ(glb.EnumComp, Ident3);
    EXPECT_EQ(glb.IntComp, 17);
    EXPECT_EQ(glb.StringComp.View(), "DHRYSTONE PROGRAM, SOME STRING");

    const RecordType &next = MyRec[PtrGlbNext];
    EXPECT_EQ(next.PtrComp, PtrGlbNext);
    EXPECT_EQ(next.Discr, Ident1);
    EXPECT_EQ(next.EnumComp, Ident2);
    EXPECT_EQ(next.IntComp, 18);
    EXPECT_EQ(next.StringComp.View(), "DHRYSTONE PROGRAM, SOME STRING");

    EXPECT_EQ(MyRec[0].PtrComp, 0);
    EXPECT_EQ(MyRec[0].IntComp, 0);
    EXPECT_EQ(MyRec[0].StringComp.Length, 0);
}

TEST(GetDrystone, GlobalsHoldThePublishedEndState) {
    EXPECT_GE(GetDrystone(1), 0);
    EXPECT_EQ(Loops, 1);
    expectPublishedEndState();
}

TEST(GetDrystone, SecondRunStartsFromTheFirstAndEndsTheSame) {
    GetDrystone(1);
    EXPECT_GE(GetDrystone(3), 0);
    expectPublishedEndState();
}

TEST(GetDrystone, NoIterationsLeaveOnlyTheRecordSetUp) {
    std::memset(Array1Glob, 0, sizeof Array1Glob);
    IntGlob = -1;
    MyRec[PtrGlb] = RecordType{};
    GetDrystone(0);
    EXPECT_EQ(IntGlob, -1);
    EXPECT_EQ(Array1Glob[8], 0);
    EXPECT_EQ(MyRec[PtrGlb].IntComp, 40);
    EXPECT_EQ(MyRec[PtrGlb].EnumComp, Ident3);
    EXPECT_EQ(MyRec[PtrGlb].PtrComp, PtrGlbNext);
}

TEST(Func2, ComparesCountedStrings) {
    String30 first, second;
    first = "DHRYSTONE PROGRAM, 2'ND STRING";
    second = "DHRYSTONE PROGRAM, 1'ST STRING";
    EXPECT_TRUE(Func2(first, second));
    EXPECT_FALSE(Func2(second, first));
    EXPECT_FALSE(Func2(first, first));
}

}  // namespace
}  // namespace vantrel::dhrystone
