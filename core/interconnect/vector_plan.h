// SPDX-License-Identifier: GPL-3.0-or-later
// The vectors of an interconnect test: a counting sequence with its complement. Net i carries the
// code i + 1; vector v < width drives every net to bit v of its code, vector width + v to the
// complement of that bit. A net's code is never all zeros or all ones and differs from every other
// net's, so a net held at a rail and two nets bridged read something no working net reads.
//
// The top code bit is 0 for every net (its two vectors drive every net 0 and then 1). It keeps a code's
// complement from being another net's code: without it, nets with complementary codes bridged as a
// wired AND read 0 in every vector, as if both were held at ground; with it they read 1 when every net
// is driven 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel {

struct VectorPlan {
    int width = 0;                     // code bits per net, the top one 0 for every net
    std::vector<std::uint64_t> codes;  // per net: bit b is its level in vector b

    int netCount() const { return static_cast<int>(codes.size()); }
    int vectorCount() const { return 2 * width; }
    // The level net `net` is driven to in vector `vector`.
    bool level(int vector, int net) const;
    // What a working receiver of `net` reads over the whole test: bit v is its level in vector v.
    std::uint64_t response(int net) const;
};

// The vectors for `netCount` nets: 2 * ceil(log2(netCount + 2)) + 2 of them. Throws std::length_error
// for more nets than a response of 64 vectors can tell apart (2^31 - 2).
VectorPlan planVectors(std::size_t netCount);

}  // namespace vantrel
