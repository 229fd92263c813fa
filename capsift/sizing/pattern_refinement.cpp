// SPDX-License-Identifier: MIT
// Choosing a fragment's peak by the pattern of the whole standard. Inside the matched
// range a fragment is foretold by the polynomial through the two nearest matched
// fragments on each side (the scans of a fragment against its size), at an end of the
// range by the straight line through the two nearest, which there foretells better
// than a bend taken from three (the slope beside the primer front turns either way
// from the bend above it). On the real runs the fragments lie within a fifth of the
// gap to the nearer neighbour from such a foretelling inside the range, within a third
// at its ends, and their heights within 0.4 to 1.5 times the typical height, while the
// artefacts of their standard dyes stand anywhere from a tenth to thirty times it.
// Within the miss, height cannot tell a fragment from an artefact, nor the place tell
// two peaks apart; so a peak is only given up where it is a bump (under a third of the
// typical height) and a peak of a fragment's height, twice as tall, stands in place, or
// where it lies off its place and one of a fragment's height lies in place.
#include "sizing/pattern_refinement.h"

#include <cmath>

namespace capsift {

namespace {

constexpr int32_t NEIGHBOURS = 2;  // matched fragments on each side that foretell one
// How far a fragment's peak may lie from its foretold place, as a part of the gap to
// the nearest matched neighbour: a little more than the largest miss on the real runs,
// a fifth inside the matched range, a third at its ends.
constexpr double INNER_MISS = 0.25;
constexpr double END_MISS = 0.4;
constexpr int32_t MAX_PASSES = 4;
constexpr double FRAGMENT_PART = 4;  // a fragment's peak: at least a quarter of the typical height
constexpr double TALL_PART = 2;      // and at most twice it
constexpr double BUMP_PART = 3;      // a bump: under a third of the typical height

// The matched fragments that foretell fragment f: up to NEIGHBOURS on each side,
// nearest first.
struct Neighbours {
    int32_t below[NEIGHBOURS];
    int32_t below_count;
    int32_t above[NEIGHBOURS];
    int32_t above_count;
};

Neighbours neighbours_of(const StandardFragments& standard, const int32_t* peak_of, int32_t f) {
    Neighbours n{};
    for (int32_t g = f - 1; g >= 0 && n.below_count < NEIGHBOURS; --g) {
        if (peak_of[g] != UNMATCHED) {
            n.below[n.below_count++] = g;
        }
    }
    for (int32_t g = f + 1; g < standard.count && n.above_count < NEIGHBOURS; ++g) {
        if (peak_of[g] != UNMATCHED) {
            n.above[n.above_count++] = g;
        }
    }
    return n;
}

// Where the fragment is foretold, the gap that its distances are measured in, and the
// peaks of its nearest matched neighbours, between which its peak must lie (-1 and
// the peak count where it has none on that side).
struct Foretelling {
    double position;
    double gap;
    double miss;  // the part of the gap that a fragment's place may lie off the foretold one
    int32_t low_peak;
    int32_t high_peak;
};

// The polynomial through the points (sizes[i], positions[i]) at `size` (Lagrange's form;
// the sizes differ).
double through(const double* sizes, const double* positions, int32_t count, double size) {
    double sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        double term = positions[i];
        for (int32_t k = 0; k < count; ++k) {
            if (k != i) {
                term *= (size - sizes[k]) / (sizes[i] - sizes[k]);
            }
        }
        sum += term;
    }
    return sum;
}

// Foretells fragment f from its neighbours; false where they cannot (fewer than two
// matched on its only side) or where they foretell it outside their own peaks.
bool foretell(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
              const int32_t* peak_of, int32_t f, Foretelling& out) {
    Neighbours n = neighbours_of(standard, peak_of, f);
    bool inside = n.below_count > 0 && n.above_count > 0;
    if (!inside && n.below_count + n.above_count < 2) {
        return false;
    }
    double sizes[2 * NEIGHBOURS];
    double positions[2 * NEIGHBOURS];
    int32_t count = 0;
    auto take = [&](const int32_t* fragments, int32_t available) {
        for (int32_t i = 0; i < available && (inside || count < 2); ++i) {
            sizes[count] = standard.sizes[fragments[i]];
            positions[count++] = peaks[static_cast<size_t>(peak_of[fragments[i]])].position;
        }
    };
    take(n.below, n.below_count);
    take(n.above, n.above_count);
    out.position = through(sizes, positions, count, standard.sizes[f]);
    out.low_peak = n.below_count > 0 ? peak_of[n.below[0]] : -1;
    out.high_peak = n.above_count > 0 ? peak_of[n.above[0]] : static_cast<int32_t>(peaks.size());
    double to_low = n.below_count > 0 ? out.position - peaks[out.low_peak].position : HUGE_VAL;
    double to_high = n.above_count > 0 ? peaks[out.high_peak].position - out.position : HUGE_VAL;
    out.gap = std::fmin(to_low, to_high);
    out.miss = inside ? INNER_MISS : END_MISS;
    return out.gap > 0 && out.gap < HUGE_VAL;
}

// A peak of a fragment's height: from the quarter of the typical height that a seed
// needs up to TALL_PART times it (above stand spikes, primer peaks and dye blobs; the
// fragments of the real runs lie within 1.5 times the typical height, their spikes and
// blobs at 4 to 30 times).
bool of_fragment_height(const CandidatePeak& p, double typical) {
    return p.height * FRAGMENT_PART >= typical && p.height <= TALL_PART * typical;
}

double off(const CandidatePeak& p, const Foretelling& told) {
    return std::fabs(p.position - told.position) / told.gap;
}

// The peak of fragment f that the pattern of the others points to, between its
// neighbours' peaks. Where the present peak lies off the place that the others foretell,
// the closest peak of a fragment's height in place; where it is a bump in place, the
// tallest peak of a fragment's height in place, twice as tall at least. Otherwise the
// present peak stays: in place, the heights of fragments and artefacts overlap too
// much to choose among them by height.
int32_t chosen_peak(std::span<const CandidatePeak> peaks, const Foretelling& told, double typical,
                    int32_t present) {
    const CandidatePeak& now = peaks[present];
    bool in_place = off(now, told) <= told.miss;
    bool bump = now.height * BUMP_PART < typical;
    int32_t best = present;
    for (int32_t j = told.low_peak + 1; j < told.high_peak; ++j) {
        const CandidatePeak& p = peaks[j];
        if (j == present || off(p, told) > told.miss || !of_fragment_height(p, typical)) {
            continue;
        }
        if (!in_place && (best == present || off(p, told) < off(peaks[best], told))) {
            best = j;
        } else if (in_place && bump && p.height > 2 * now.height &&
                   (best == present || p.height > peaks[best].height)) {
            best = j;
        }
    }
    return best;
}

// One pass over the matched fragments; whether a choice changed.
bool refine_once(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
                 double typical, int32_t* peak_of) {
    bool changed = false;
    for (int32_t f = 0; f < standard.count; ++f) {
        Foretelling told{};
        if (peak_of[f] == UNMATCHED || !foretell(peaks, standard, peak_of, f, told)) {
            continue;
        }
        int32_t j = chosen_peak(peaks, told, typical, peak_of[f]);
        changed = changed || j != peak_of[f];
        peak_of[f] = j;
    }
    return changed;
}

}  // namespace

void refine_by_pattern(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
                       double typical, int32_t* peak_of) {
    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        if (!refine_once(peaks, standard, typical, peak_of)) {
            return;
        }
    }
}

}  // namespace capsift
