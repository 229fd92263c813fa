// SPDX-License-Identifier: MIT
// Vectors of the compiler's own types (`T __attribute__((vector_size(16)))`, one SSE2 or
// NEON register, which every 64-bit processor has), loaded from a plain array of their
// values at any alignment. The traces' hot loops work on such vectors a register at a
// time; each file names the vector of the value type it works on.
#pragma once

#include <cstring>

namespace capsift {

// The vector of the values from `at` on.
template <class Vector, class Value>
Vector load_lanes(const Value* at) {
    static_assert(sizeof(Vector) % sizeof(Value) == 0);
    Vector v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace capsift
