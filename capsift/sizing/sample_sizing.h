// SPDX-License-Identifier: MIT
// The sizing of one sample, after its read sequence: the peaks of every dye of its
// analysed trace (of its raw trace, less the baseline, when it has no analysed one),
// the standard dye's peaks matched to the size standard, and every peak within the
// matched fragments sized by the Local Southern curve. It reads the record and fills
// its own record of computed peaks, made once for the run; it writes no file.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/fsa.h"
#include "record/limits.h"
#include "sizing/computed_peaks.h"
#include "sizing/local_southern.h"
#include "sizing/peak_finding.h"
#include "sizing/size_standards.h"
#include "sizing/standard_matching.h"

namespace capsift {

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

// The largest leave-one-out residual, in base pairs, that a match may have. Calibrated on
// the real files: the correct matches have 0.3 bp (GeneScan 600 LIZ) to 3.4 bp (GeneScan
// 500 without 250, at 300 bp beside the gap) and 3.7 bp (GeneScan 500 with 250, at
// 250 bp, which migrates anomalously); wrong matches have tens of base pairs.
inline constexpr double POOR_FIT_BP = 6.0;

// Which standard a run sizes against: the one that each sample names, or one given.
struct SizingRequest {
    bool automatic;
    StandardFragments standard;  // when not automatic
};

struct SampleSizing {
    ComputedPeak* peaks[MAX_COLOR_NUMBER];  // PEAK_DATA_LENGTH per dye
    int32_t counts[MAX_COLOR_NUMBER];
    bool truncated[MAX_COLOR_NUMBER];  // more peaks than the capacity: the first ones kept
    int32_t dyes;                      // rows filled
    int32_t standard_dye;              // row of the standard dye, -1 when none
    StandardFragments standard;        // the standard used; count 0 and no name when none
    StandardMatch match;
    SizingCurve curve;
    double fit_bp;  // the largest leave-one-out residual, when matched; else 0
    SizingOutcome outcome;
    PeakWork work;
    int32_t* trace;  // a raw trace less its baseline
};

// 0 made, 1 an allocation failed.
int16_t make_sample_sizing(SampleSizing& s);
void free_sample_sizing(SampleSizing& s);

void size_sample(const Fsa& fsa, const SizingRequest& request, SampleSizing& s);

}  // namespace capsift
