// SPDX-License-Identifier: GPL-3.0-or-later
#include "interconnect/vector_plan.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace vantrel {

namespace {

// A response holds 2 * width vectors in one 64-bit word.
constexpr int maxWidth = 32;

std::uint64_t lowBits(int count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

}  // namespace

bool VectorPlan::level(int vector, int net) const {
    const std::uint64_t code = codes[static_cast<std::size_t>(net)];
    if (vector < width) return ((code >> vector) & 1U) != 0;
    return ((code >> (vector - width)) & 1U) == 0;
}

std::uint64_t VectorPlan::response(int net) const {
    const std::uint64_t code = codes[static_cast<std::size_t>(net)];
    return code | ((~code & lowBits(width)) << width);
}

VectorPlan planVectors(std::size_t netCount) {
    // Codes 1 .. netCount without the all-ones code: ceil(log2(netCount + 2)) bits, and the top 0 bit.
    const int countingBits = std::bit_width(netCount + 1);
    if (countingBits + 1 > maxWidth)
        throw std::length_error("interconnect test of " + std::to_string(netCount) +
                                " nets: at most 2147483646 nets fit the test's 64 vectors");
    VectorPlan plan;
    plan.width = countingBits + 1;
    plan.codes.resize(netCount);
    for (std::size_t net = 0; net < netCount; ++net) plan.codes[net] = net + 1;
    return plan;
}

}  // namespace vantrel
