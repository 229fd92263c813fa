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
#include "record/limits.h"

namespace capsift {

inline constexpr int32_t MAX_TRACE_STARTS = 3;

// The scans that may be the first of the trace that was sized: `count` of `first`.
struct TraceStarts {
    int32_t first[MAX_TRACE_STARTS];
    int32_t count;
};

// The possible first scans of the trace that was sized, `analysed` or raw.
TraceStarts sized_trace_starts(const Fsa& fsa, bool analysed);

// The work space of the mark, made once for a run: room for every region of every dye
// under every possible first scan.
struct Region {
    int32_t from;  // indexes of the sized trace
    int32_t to;
};
inline constexpr int32_t MAX_MARKED_REGIONS =
    MAX_COLOR_NUMBER * OFFS_DATA_LENGTH * MAX_TRACE_STARTS;

struct OffScaleWork {
    Region* regions;  // MAX_MARKED_REGIONS
};

// 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_off_scale_work(OffScaleWork& work);
void free_off_scale_work(OffScaleWork& work);

// Sets `off_scale` of every computed peak whose extent, begin to end, meets an off-scale
// region of any dye (a clipped scan distorts every dye's trace there); the others keep
// the clear mark that peak finding gave them. `length` is the number of values of the
// sized trace, which the regions are cut to.
void mark_off_scale(const Fsa& fsa, const TraceStarts& starts, int32_t length, OffScaleWork& work,
                    ComputedPeaks& c);

}  // namespace capsift
