// SPDX-License-Identifier: MIT
// The plausibility check of a standard match, the gate that every match passes before
// a sample is sized by it, however the standard was chosen (named by the file, given
// with "-size", a file of sizes, or found by detection). It asks of the matched
// fragments and the standard dye's peaks what a lane standard that was really run
// shows, apart from how well a curve fits them:
// - the mobility curve rises and is smooth: the scans per base pair change by a part
//   from one interval of matched fragments to the next;
// - the standard's close pairs (a gap under half its median gap: 114/120 bp of GeneScan
//   600, 139/150/160 of GeneScan 500) lie on peaks, both matched, within the matched
//   range;
// - the matched peaks are of comparable heights: few of them far below their median;
// - few strong peaks of the standard dye (a third of the median matched height, or of
//   twice their lower quartile where that is less; not pull-up, not where a fragment
//   that the standard leaves out lies, between its matched neighbours) stand unmatched
//   between the first and the last matched fragment;
// - the standard does not go on where the trace goes on without it: few fragments
//   above the last matched one are foretold inside the trace;
// - its sizes are plausible lengths of the trace's fragments: the curve, continued
//   down from the first matched fragment, reaches 0 bp not far before the trace begins;
// - it accounts for the standard dye's peaks beyond its matched fragments (after the
//   last one, and before the first one but for a primer front): a few sizes that fit a
//   run of a longer standard's fragments leave the rest of that standard beside them.
// Every bound is a part of the standard's own spacing or of the trace, never a figure
// in base pairs, so that a file of sizes in any unit is held alike. The bounds were
// calibrated on real files: the right standard of every file passes them, and every
// wrong standard forced on a file fails one (the figures are in the README).
#pragma once

#include <cstdint>
#include <span>

#include "record/computed_peaks.h"
#include "sizing/size_standards.h"
#include "sizing/standard_matching.h"

namespace capsift {

// The first test that `match` of `standard` to the standard dye's `peaks` fails, or
// MatchFault::none. `excluded` marks the pull-up peaks, which are no fragments;
// `trace_length` is the scans of the sized trace.
MatchFault check_match(std::span<const ComputedPeak> peaks, std::span<const uint8_t> excluded,
                       const StandardFragments& standard, const StandardMatch& match,
                       int32_t trace_length);

}  // namespace capsift
