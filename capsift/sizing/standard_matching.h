// SPDX-License-Identifier: MIT
// Matching the peaks of the standard dye to the fragments of the size standard, in
// order. Every pair of neighbouring fragments and every close pair of peaks seeds a
// match, which grows fragment by fragment to both sides: the next fragment's position
// is foretold from the last two matched ones, and the highest peak near it is taken;
// a fragment without a peak there is left unmatched. The seed that matches the most
// fragments, and among those the one whose peaks lie closest to where they were
// foretold, wins. Its peaks are then chosen again by the pattern of the whole
// standard: each fragment foretold from the matched fragments around it, where a bump
// gives way to a tall peak and a peak off that place to one in place
// (pattern_refinement.h). So missing leading and trailing fragments, artefacts between
// the fragments, a bend of the mobility beside the primer front, and fragments much
// lower or higher than the rest do not throw it off.
#pragma once

#include <cstdint>
#include <span>

#include "record/computed_peaks.h"
#include "sizing/size_standards.h"

namespace capsift {

inline constexpr int32_t UNMATCHED = -1;

struct StandardMatch {
    int32_t matched;                          // fragments matched
    int32_t peak_of[MAX_STANDARD_FRAGMENTS];  // the peak of each fragment, or UNMATCHED
};

// A peak that can be a fragment.
struct CandidatePeak {
    int32_t position;
    int32_t height;
};

// The work space of matching, made once for a run, a value for every peak of a dye: the
// peaks that can be fragments, their places among all the peaks, the heights of all,
// and the candidates' weights added up. Some 72 KB, which a small stack could not hold.
struct MatchWork {
    CandidatePeak* candidates;
    int32_t* index;
    int32_t* heights;
    double* weight_before;
};

// 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_match_work(MatchWork& work);
void free_match_work(MatchWork& work);

// Matches `peaks` (position order) to `standard`; returns the number of fragments
// matched, also in match.matched. A peak k with excluded[k] != 0 (bleed-through, pull-up)
// is no fragment and does not count for the typical height; `excluded` holds a mark
// for every peak, or none at all.
int32_t match_standard(std::span<const ComputedPeak> peaks, std::span<const uint8_t> excluded,
                       const StandardFragments& standard, MatchWork& work, StandardMatch& match);

}  // namespace capsift
