// SPDX-License-Identifier: GPL-3.0-or-later
// Optimisation barriers: the synthetic benchmarks must run every loop even where nobody reads a result.
#pragma once

#include <type_traits>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace vantrel {

// Makes the compiler treat value as read and rewritten here, so the work that produced it
// cannot be dropped or folded across loop iterations. Costs no instruction on GCC and Clang.
template <class T>
inline void KeepWork(T &value) {
#if defined(__GNUC__) || defined(__clang__)
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (std::is_floating_point_v<T>)
        asm volatile("" : "+x"(value));  // floating point stays in its SSE register
    else
        asm volatile("" : "+r"(value));
#else
    asm volatile("" : "+m"(value) : : "memory");
#endif
#else
    volatile T sink = value;
    value = sink;
#endif
}

// Makes every byte of a buffer count as read, so stores into it are not dead.
inline void KeepMemory(void *buffer) {
#if defined(__GNUC__) || defined(__clang__)
    asm volatile("" : : "r"(buffer) : "memory");
#else
    _ReadWriteBarrier();
    static void *volatile escape;
    escape = buffer;
#endif
}

}  // namespace vantrel

// The benchmark procedures stay real calls: no inlining, cloning or pure-function elimination.
#if defined(__GNUC__) && !defined(__clang__)
#define VANTREL_BENCH_CALL __attribute__((noipa))
#elif defined(__clang__)
#define VANTREL_BENCH_CALL __attribute__((noinline))
#elif defined(_MSC_VER)
#define VANTREL_BENCH_CALL __declspec(noinline)
#else
#define VANTREL_BENCH_CALL
#endif
