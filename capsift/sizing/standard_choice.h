// SPDX-License-Identifier: MIT
// The choice of the standard that sizes a sample. One standard is tried on the standard
// dye's peaks as a whole: matched, its curve fitted, and the match put through the
// plausibility check (match_check.h), so that a named standard, one given with "-size",
// a file of sizes and the detected one all pass the same gate. Detection tries the
// built-in standards one after the other: exactly one that passes, or several that
// size every peak they share alike (the one that matches the most of its fragments is
// taken), is the sample's standard; several that size a peak differently leave it
// unsized, and so does none.
#pragma once

#include <cstdint>
#include <span>

#include "record/computed_peaks.h"
#include "sizing/local_southern.h"
#include "sizing/size_standards.h"
#include "sizing/standard_matching.h"

namespace capsift {

// The largest leave-one-out residual that a match may have, as a part of the standard's
// median gap between fragments (so 5.85 bp for GeneScan 500, 3 bp for GeneScan 600).
// Calibrated on the real files: the correct matches have 0.3 bp (GeneScan 600 LIZ) to
// 3.4 bp (GeneScan 500 without 250, at 300 bp beside the gap) and 4.5 bp (GeneScan 500
// with 250, at 250 bp, which migrates anomalously); a match shifted by a fragment has
// tens of base pairs.
inline constexpr double POOR_FIT_PART = 0.15;

// The standard dye's peaks as matching sees them.
struct StandardPeaks {
    std::span<const ComputedPeak> peaks;
    std::span<const uint8_t> excluded;  // bleed-through and pull-up, one mark a peak
    std::span<const uint8_t> pulled;    // pull-up alone
    int32_t trace_length;               // scans of the sized trace
    MatchWork* matching;                // the work space of their match
};

// What became of one standard tried.
struct Trial {
    SizingOutcome outcome;  // sized, not_matched, poor_fit or implausible
    int32_t matched;
    double fit_bp;  // with a curve; else 0
    MatchFault fault;
};

// Tries `standard`: its match goes into `match`, its curve into `curve`. Without the
// bleed-through and pull-up peaks, and when that is not sized, without the pull-up
// peaks alone.
Trial try_standard(const StandardPeaks& p, const StandardFragments& standard, StandardMatch& match,
                   SizingCurve& curve);

// The detection's work and its choice.
struct Detection {
    StandardFragments standard;  // the chosen one, with its match, curve and trial
    StandardMatch match;
    SizingCurve curve;
    Trial trial;
    StandardFragments candidate;  // the one being tried
    StandardMatch candidate_match;
    SizingCurve candidate_curve;
    char other[STANDARD_NAME_SIZE];  // with ambiguous_standard: a second one that fits
};

// Tries every detectable standard; `liz` names the GeneScan 500 found so (LIZ, else
// ROX). Returns sized (the choice in `d`), no_standard (none fits) or
// ambiguous_standard (d.standard and d.other fit and disagree).
SizingOutcome detect_standard(const StandardPeaks& p, bool liz, Detection& d);

}  // namespace capsift
