// SPDX-License-Identifier: MIT
// The peaks that capsift finds in a sample's traces, and their sizes: what the
// _CPeakData file lists, one row of peaks per dye.
#pragma once

#include <cstdint>

namespace capsift {

// The size of a peak that has none: outside the sized range, or the sample not sized.
inline constexpr double NO_SIZE = -1.0;

struct ComputedPeak {
    int32_t position;  // index into the trace that was sized
    int32_t height;    // the trace at `position`
    int32_t begin;     // where the peak starts and ends, indexes as `position`
    int32_t end;
    int64_t area;          // the trace over begin..end above the line joining its ends
    double size;           // base pairs, or NO_SIZE
    double standard_size;  // the matched standard fragment's size, or NO_SIZE
};

}  // namespace capsift
