// SPDX-License-Identifier: GPL-3.0-or-later
// Whetstone: the classic eleven-module form with its published constants and module bodies.
#include "whetstone.h"

#include <cmath>

#include "keep_work.h"
#include "platform.h"
#include "system_benchmark.h"

namespace vantrel::whetstone {

Array4 E1;
double T, T1, T2;
std::int32_t J, K, L;
std::int32_t NLoopValue;

namespace {

constexpr std::int32_t II = 400;  // passes per run

// Every module publishes its results through KeepWork once per iteration, so the optimiser
// can neither drop a loop whose values nobody reads nor shorten it.
void Module1(std::int32_t N1) {
    double X1 = 1.0, X2 = -1.0, X3 = -1.0, X4 = -1.0;
    for (std::int32_t I = 1; I <= N1; ++I) {
        X1 = (X1 + X2 + X3 - X4) * T;
        X2 = (X1 + X2 - X3 + X4) * T;
        X3 = (X1 - X2 + X3 + X4) * T;
        X4 = (-X1 + X2 + X3 + X4) * T;
        KeepWork(X4);
    }
}

void Module2(std::int32_t N2) {
    E1[1] = 1.0;
    E1[2] = -1.0;
    E1[3] = -1.0;
    E1[4] = -1.0;
    for (std::int32_t I = 1; I <= N2; ++I) {
        E1[1] = (E1[1] + E1[2] + E1[3] - E1[4]) * T;
        E1[2] = (E1[1] + E1[2] - E1[3] + E1[4]) * T;
        E1[3] = (E1[1] - E1[2] + E1[3] + E1[4]) * T;
        E1[4] = (-E1[1] + E1[2] + E1[3] + E1[4]) * T;
        KeepMemory(E1);
    }
}

void Module3(std::int32_t N3) {
    for (std::int32_t I = 1; I <= N3; ++I) PA(E1);
}

void Module4(std::int32_t N4) {
    J = 1;
    for (std::int32_t I = 1; I <= N4; ++I) {
        J = (J == 1) ? 2 : 3;
        J = (J > 2) ? 0 : 1;
        J = (J < 1) ? 1 : 0;
        KeepWork(J);
    }
}

void Module6(std::int32_t N6) {
    J = 1;
    K = 2;
    L = 3;
    for (std::int32_t I = 1; I <= N6; ++I) {
        J = J * (K - J) * (L - K);
        K = L * K - (L - J) * K;
        L = (L - K) * (K + J);
        E1[L - 1] = J + K + L;
        E1[K - 1] = J * K * L;
        KeepMemory(E1);
        KeepWork(J);
        KeepWork(K);
        KeepWork(L);
    }
}

void Module7(std::int32_t N7) {
    double X = 0.5, Y = 0.5;
    for (std::int32_t I = 1; I <= N7; ++I) {
        X = T * std::atan(T2 * std::sin(X) * std::cos(X) / (std::cos(X + Y) + std::cos(X - Y) - 1.0));
        Y = T * std::atan(T2 * std::sin(Y) * std::cos(Y) / (std::cos(X + Y) + std::cos(X - Y) - 1.0));
        KeepWork(X);
        KeepWork(Y);
    }
}

void Module8(std::int32_t N8) {
    double X = 1.0, Y = 1.0, Z = 1.0;
    for (std::int32_t I = 1; I <= N8; ++I) {
        P3(X, Y, Z);
        KeepWork(Z);
    }
}

void Module9(std::int32_t N9) {
    J = 1;
    K = 2;
    L = 3;
    E1[1] = 1.0;
    E1[2] = 2.0;
    E1[3] = 3.0;
    for (std::int32_t I = 1; I <= N9; ++I) P0();
}

void Module10(std::int32_t N10) {
    J = 2;
    K = 3;
    for (std::int32_t I = 1; I <= N10; ++I) {
        J = J + K;
        K = J + K;
        J = K - J;
        K = K - J - J;
        KeepWork(K);
    }
}

void Module11(std::int32_t N11) {
    double X = 0.75;
    for (std::int32_t I = 1; I <= N11; ++I) {
        X = std::sqrt(std::exp(std::log(X) / T1));
        KeepWork(X);
    }
}

}  // namespace

VANTREL_BENCH_CALL void PA(Array4 &E) {
    for (int repetition = 0; repetition < 6; ++repetition) {
        E[1] = (E[1] + E[2] + E[3] - E[4]) * T;
        E[2] = (E[1] + E[2] - E[3] + E[4]) * T;
        E[3] = (E[1] - E[2] + E[3] + E[4]) * T;
        E[4] = (-E[1] + E[2] + E[3] + E[4]) / T2;
        KeepMemory(E);
    }
}

VANTREL_BENCH_CALL void P0() {
    E1[J] = E1[K];
    E1[K] = E1[L];
    E1[L] = E1[J];
}

VANTREL_BENCH_CALL void P3(double X, double Y, double &Z) {
    double X1 = X, Y1 = Y;
    X1 = T * (X1 + Y1);
    Y1 = T * (X1 + Y1);
    Z = (X1 + Y1) / T2;
}

std::int32_t DoWhetstone() {
    T = 0.499975;
    T1 = 0.50025;
    T2 = 2.0;
    for (std::int32_t pass = 1; pass <= II; ++pass) {
        const std::int32_t I = NLoopValue;
        Module1(0);
        Module2(12 * I);
        Module3(14 * I);
        Module4(345 * I);
        // Module 5 is omitted in the published program.
        Module6(210 * I);
        Module7(32 * I);
        Module8(899 * I);
        Module9(616 * I);
        Module10(0);
        Module11(93 * I);
    }
    return II;
}

}  // namespace vantrel::whetstone

namespace vantrel {

double GetWhetstone(std::int32_t NLoops) {
    whetstone::NLoopValue = NLoops;
    const std::uint64_t start = platform::TickCount();
    const std::int32_t passes = whetstone::DoWhetstone();
    const std::uint64_t stop = platform::TickCount();
    // A run shorter than one tick counts as one millisecond instead of dividing by zero.
    const std::uint64_t elapsed = stop > start ? stop - start : 1;
    return static_cast<double>(NLoops) * 100 * passes * 1000 / static_cast<double>(elapsed);
}

}  // namespace vantrel
