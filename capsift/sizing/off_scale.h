// SPDX-License-Identifier: MIT
// The off-scale mark of the computed peaks: a peak lies where the file's OffS entries
// say that the detector was off scale. OffS regions count raw scans, while a computed
// peak's positions index the trace that was sized: the raw trace itself, or the
// analysed trace, which begins at scan 0 when it is as long as the raw trace and at
// the STAT record's analStartPt when it holds the scans from analStartPt to analStopPt.
// Where the file leaves the beginning of its analysed trace open (no STAT record, or
// lengths that fit neither), every beginning that the file allows is taken, and a peak
// is marked when it is off scale under any of them: a mark too many is a warning, a
// mark too few a height that is trusted although it is clipped.
#pragma once

#include <cstdint>
#include <span>

#include "record/computed_peaks.h"
#include "record/fsa.h"

namespace capsift {

// The scans that may be the first of the trace that was sized: `count` of `first`.
struct TraceStarts {
    int32_t first[3];
    int32_t count;
};

// The possible first scans of the trace that was sized, `analysed` or raw.
TraceStarts sized_trace_starts(const Fsa& fsa, bool analysed);

// Sets `off_scale` of every computed peak whose extent, begin to end, meets an off-scale
// region of any dye (a clipped scan distorts every dye's trace there); the others keep
// the clear mark that peak finding gave them. `work` holds a value for every index of
// the sized trace.
void mark_off_scale(const Fsa& fsa, const TraceStarts& starts, std::span<int32_t> work,
                    ComputedPeaks& c);

}  // namespace capsift
