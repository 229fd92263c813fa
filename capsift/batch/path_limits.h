// SPDX-License-Identifier: MIT
// The run counters of the batch driver (trace numbers, tranche numbers) stop at their
// largest value instead of overflowing.
#pragma once

#include <cstdint>

namespace capsift {

// Raises a run counter by one; a counter at its largest value stays there instead
// of overflowing.
inline void raise_counter(int32_t& counter) {
    if (counter < INT32_MAX) {
        ++counter;
    }
}

}  // namespace capsift
