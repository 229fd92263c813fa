// SPDX-License-Identifier: MIT
// Bleed-through and pull-up in the standard dye: a peak that stands where another dye
// is much higher than the peak itself, or off scale, is the other dye's light seen
// through the standard dye's filter, not a fragment of the standard. Such peaks take
// no part in matching and do not set the standard's typical height. In raw traces a
// clipped sample peak can bleed into the standard dye at its own height, as high as
// the other dye's: those peaks are told by standing far above the standard's other
// peaks, where another dye is at least half as high. Where sample peaks cover most of
// the standard's fragments that test can take fragments for bleed-through, so a match
// that fails without the bleed-through peaks is tried again with them.
#pragma once

#include <cstdint>
#include <span>

#include "record/computed_peaks.h"
#include "record/limits.h"

namespace capsift {

// The traces of a sample's dyes as the peaks were found in them: the record's own
// values, less each dye's baseline (0 for an analysed trace).
struct DyeTraces {
    std::span<const int16_t> trace[MAX_COLOR_NUMBER];
    int32_t baseline[MAX_COLOR_NUMBER];
    int32_t dyes;
};

// The marks of the standard dye's peaks, one byte a peak: 1 where the peak is no
// fragment, else 0.
struct PullUpMarks {
    std::span<uint8_t> pulled;    // pull-up
    std::span<uint8_t> excluded;  // pull-up or bleed-through
};

// Marks every peak of dye `dye`; `signals` is work space of a value for each peak, and
// so are the marks.
void mark_pull_up(std::span<const ComputedPeak> peaks, int32_t dye, const DyeTraces& traces,
                  std::span<int32_t> signals, const PullUpMarks& marks);

}  // namespace capsift
