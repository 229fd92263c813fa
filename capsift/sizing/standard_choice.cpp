// SPDX-License-Identifier: MIT
// Trying a standard and detecting one. A trial is refused at its first failing step:
// too few fragments matched, a curve that fits poorly, a match that the plausibility
// check refuses. Detection keeps the first standard that passes and compares every
// later one that passes with it, peak by peak.
#include "sizing/standard_choice.h"

#include <algorithm>
#include <string_view>

#include "sizing/match_check.h"

namespace capsift {

namespace {

// Unmatched fragments between the first and the last matched one that a match may
// have: a few low peaks, not a pattern of its own.
int32_t allowed_inner_gaps(int32_t expected) {
    return std::max<int32_t>(2, expected / 8);
}

// Enough of the standard matched to size by: four fragments, half of them, and the
// matched ones in one run but for a few.
bool enough_matched(const StandardMatch& match, int32_t expected) {
    int32_t first = 0;
    while (first < expected && match.peak_of[first] == UNMATCHED) {
        ++first;
    }
    int32_t last = expected - 1;
    while (last > first && match.peak_of[last] == UNMATCHED) {
        --last;
    }
    int32_t gaps = last - first + 1 - match.matched;
    return match.matched >= MIN_CURVE_POINTS && 2 * match.matched >= expected &&
           gaps <= allowed_inner_gaps(expected);
}

// The curve through the matched fragments, and whether it fits: 0 fitting, 1 not, 2 no
// curve.
int16_t fit_curve(const StandardPeaks& p, const StandardFragments& standard,
                  const StandardMatch& match, SizingCurve& curve, double& fit_bp) {
    double positions[MAX_STANDARD_FRAGMENTS];
    double sizes[MAX_STANDARD_FRAGMENTS];
    int32_t n = 0;
    for (int32_t f = 0; f < standard.count; ++f) {
        if (match.peak_of[f] != UNMATCHED) {
            positions[n] = p.peaks[static_cast<size_t>(match.peak_of[f])].position;
            sizes[n++] = standard.sizes[f];
        }
    }
    auto count = static_cast<size_t>(n);
    if (build_sizing_curve({positions, count}, {sizes, count}, curve) != 0) {
        return 2;
    }
    fit_bp = largest_leave_one_out_residual(curve);
    bool fits = sizing_curve_rises(curve) && fit_bp <= POOR_FIT_PART * median_gap(standard);
    return fits ? 0 : 1;
}

// Whether two matches size every peak that both matched alike.
bool agree(const StandardFragments& a, const StandardMatch& ma, const StandardFragments& b,
           const StandardMatch& mb) {
    int32_t g = 0;
    for (int32_t f = 0; f < a.count; ++f) {
        int32_t j = ma.peak_of[f];
        if (j == UNMATCHED) {
            continue;
        }
        while (g < b.count && (mb.peak_of[g] == UNMATCHED || mb.peak_of[g] < j)) {
            ++g;
        }
        if (g < b.count && mb.peak_of[g] == j && b.sizes[g] != a.sizes[f]) {
            return false;
        }
    }
    return true;
}

double matched_part(const Trial& t, const StandardFragments& standard) {
    return standard.count > 0 ? static_cast<double>(t.matched) / standard.count : 0;
}

// The name of a detectable standard as the sample's dye calls it.
std::string_view dye_name(std::string_view name, bool liz) {
    return liz && name == "GS500ROX-250" ? std::string_view("GS500LIZ-250") : name;
}

void keep_candidate(Detection& d) {
    d.standard = d.candidate;
    d.match = d.candidate_match;
    d.curve = d.candidate_curve;
}

// One trial without the peaks that `excluded` marks.
Trial try_without(const StandardPeaks& p, std::span<const uint8_t> excluded,
                  const StandardFragments& standard, StandardMatch& match, SizingCurve& curve) {
    Trial t{SizingOutcome::not_matched, 0, 0, MatchFault::none};
    t.matched = match_standard(p.peaks, excluded, standard, *p.matching, match);
    if (!enough_matched(match, standard.count)) {
        return t;
    }
    int16_t fit = fit_curve(p, standard, match, curve, t.fit_bp);
    if (fit != 0) {
        t.outcome = fit == 2 ? SizingOutcome::not_matched : SizingOutcome::poor_fit;
        return t;
    }
    // Bleed-through peaks between the fragments count against the match as any strong
    // peak does: the check passes over the pull-up alone.
    t.fault = check_match(p.peaks, p.pulled, standard, match, p.trace_length);
    t.outcome = t.fault == MatchFault::none ? SizingOutcome::sized : SizingOutcome::implausible;
    return t;
}

// Whether the peaks that a match without the bleed-through marks took although they are
// marked stand among the others: at most half of the matched peaks, and none above
// BLEED_TIMES the median height of the unmarked ones (so that a match of bleed-through
// peaks alone never passes).
constexpr int32_t BLEED_TIMES = 3;

bool marked_peaks_fit_in(const StandardPeaks& p, const StandardFragments& standard,
                         const StandardMatch& match) {
    int32_t unmarked[MAX_STANDARD_FRAGMENTS];
    int32_t marked[MAX_STANDARD_FRAGMENTS];
    int32_t u = 0;
    int32_t m = 0;
    for (int32_t f = 0; f < standard.count; ++f) {
        int32_t j = match.peak_of[f];
        if (j == UNMATCHED) {
            continue;
        }
        int32_t h = p.peaks[static_cast<size_t>(j)].height;
        bool is_marked = p.excluded[static_cast<size_t>(j)] != 0;
        (is_marked ? marked[m++] : unmarked[u++]) = h;
    }
    if (m == 0) {
        return true;
    }
    if (m > u) {
        return false;
    }
    std::nth_element(unmarked, unmarked + u / 2, unmarked + u);
    int64_t limit = int64_t{BLEED_TIMES} * unmarked[u / 2];
    return std::all_of(marked, marked + m, [&](int32_t h) { return h <= limit; });
}

}  // namespace

Trial try_standard(const StandardPeaks& p, const StandardFragments& standard, StandardMatch& match,
                   SizingCurve& curve) {
    Trial t = try_without(p, p.excluded, standard, match, curve);
    bool same = std::equal(p.excluded.begin(), p.excluded.end(), p.pulled.begin(), p.pulled.end());
    if (t.outcome == SizingOutcome::sized || same) {
        return t;
    }
    Trial again = try_without(p, p.pulled, standard, match, curve);
    bool taken = again.outcome == SizingOutcome::sized && marked_peaks_fit_in(p, standard, match);
    return taken ? again : t;
}

SizingOutcome detect_standard(const StandardPeaks& p, bool liz, Detection& d) {
    bool found = false;
    d.other[0] = 0;
    for (std::string_view name : detectable_standards()) {
        if (resolve_standard_name(dye_name(name, liz), d.candidate) != 0) {
            continue;
        }
        Trial t = try_standard(p, d.candidate, d.candidate_match, d.candidate_curve);
        if (t.outcome != SizingOutcome::sized) {
            continue;
        }
        if (!found) {
            found = true;
            d.trial = t;
            keep_candidate(d);
        } else if (!agree(d.standard, d.match, d.candidate, d.candidate_match)) {
            std::copy(d.candidate.name, d.candidate.name + STANDARD_NAME_SIZE, d.other);
            return SizingOutcome::ambiguous_standard;
        } else if (matched_part(t, d.candidate) > matched_part(d.trial, d.standard)) {
            d.trial = t;
            keep_candidate(d);
        }
    }
    return found ? SizingOutcome::sized : SizingOutcome::no_standard;
}

}  // namespace capsift
