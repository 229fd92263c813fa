// SPDX-License-Identifier: MIT
// The computed peaks of a sample: the peaks that capsift finds in its traces, one row
// per dye, with their sizes in base pairs, and how the sample was sized (the standard,
// the fragments matched, the fit, or the reason why it was not). Filled by the sizing
// of fragments, read by the _CPeakData writer and the summary table; made once for a
// run that sizes fragments.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/limits.h"

namespace capsift {

// The size of a peak that has none: outside the sized range, or the sample not sized.
inline constexpr double NO_SIZE = -1.0;

// The name of a standard in use, terminator included: a built-in one, or the path of
// a file of sizes as "-size" gave it.
inline constexpr int32_t STANDARD_NAME_SIZE = 256;

struct ComputedPeak {
    int32_t position;  // index into the trace that was sized
    int32_t height;    // the trace at `position`
    int32_t begin;     // where the peak starts and ends, indexes as `position`
    int32_t end;
    int64_t area;          // the trace over begin..end above the line joining its ends
    double size;           // base pairs, or NO_SIZE
    double standard_size;  // the matched standard fragment's size, or NO_SIZE
    bool off_scale;        // begin..end meets a region that the file marks off scale
};

// Whether a sample was sized, or the one reason why not.
enum class SizingOutcome : int16_t {
    sized = 0,
    no_standard,       // no standard named, or the standard dye beyond the decoded dyes
    unknown_standard,  // the named standard is none of the built-in ones
    not_matched,       // too few of the standard's fragments found in the standard dye
    no_trace,          // no trace to find peaks in
    poor_fit,          // a leave-one-out residual over the bound, or a curve that does not rise
};

inline constexpr std::string_view SIZING_WORDS[] = {
    "sized", "no_standard", "unknown_standard", "not_matched", "no_trace", "poor_fit"};

struct ComputedPeaks {
    ComputedPeak* rows[MAX_COLOR_NUMBER];  // PEAK_DATA_LENGTH peaks each
    int32_t counts[MAX_COLOR_NUMBER];
    bool truncated[MAX_COLOR_NUMBER];        // more peaks than the capacity: the first ones kept
    int32_t dyes;                            // rows filled
    int32_t standard_dye;                    // row of the standard dye, -1 when none
    char standard_name[STANDARD_NAME_SIZE];  // the standard used; empty when none
    int32_t matched;                         // fragments of the standard matched
    int32_t expected;                        // fragments of the standard
    double fit_bp;  // the largest leave-one-out residual of a curve; else 0
    SizingOutcome outcome;
};

// 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_ComputedPeaks(ComputedPeaks& c);
// Empties it for the next sample.
void inic_filled_ComputedPeaks(ComputedPeaks& c);
void free_ComputedPeaks(ComputedPeaks& c);

}  // namespace capsift
