// SPDX-License-Identifier: MIT
// The seeded growth of a standard match. A foretold position comes from the local
// slope (scans per base pair) of the last two matched fragments, which changes slowly
// along a run; the window around it is a part of the foretold distance, so that it
// widens over a gap of unmatched fragments.
#include "sizing/standard_matching.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "record/limits.h"

namespace capsift {

namespace {

constexpr int32_t PEAK_CAPACITY = PEAK_DATA_LENGTH;  // peaks of the standard dye looked at

constexpr int32_t SEED_SPAN = 4;            // peaks between the two peaks of a seed, at most + 1
constexpr double WINDOW_PART = 0.2;         // of the foretold distance
constexpr double WINDOW_SLACK = 2.0;        // scans
constexpr int32_t MAX_MISSED_IN_A_ROW = 3;  // fragments without a peak before growth stops
// A matched peak counts by its height against the standard's typical height, at most 1,
// so that noise in a channel of tall standard peaks does not outweigh them; a peak
// lower than a part of the typical height is noise, not a fragment.
constexpr int32_t NOISE_PART = 20;

struct Growth {
    int32_t matched;
    double weight;  // the matched peaks, each counted by its height, at most 1
    double error;   // squared distances from the foretold positions, in windows
    int32_t peak_of[MAX_STANDARD_FRAGMENTS];
};

struct Anchor {
    int32_t fragment;
    int32_t peak;
};

// The peaks that can be fragments: those above the noise part of the typical height,
// with their places among all the peaks.
struct Spot {
    int32_t position;
    int32_t height;
};

struct Candidates {
    Spot peaks[PEAK_CAPACITY];
    int32_t index[PEAK_CAPACITY];
    int32_t count;
};

// The highest peak within `window` of `target` that lies beyond `after` in the
// direction `step` (+1 or -1); -1 when none.
int32_t highest_near(std::span<const Spot> peaks, int32_t after, int32_t step, double target,
                     double window) {
    auto n = static_cast<int32_t>(peaks.size());
    int32_t best = -1;
    for (int32_t j = after + step; j >= 0 && j < n; j += step) {
        double d = peaks[j].position - target;
        if (d * step > window) {
            break;
        }
        if (std::fabs(d) <= window && (best < 0 || peaks[j].height > peaks[best].height)) {
            best = j;
        }
    }
    return best;
}

double weight_of(const Spot& p, double typical) {
    return std::min(1.0, p.height / typical);
}

constexpr double SAME_WEIGHT = 1e-9;

// Grows the match from anchors `a` (farther) and `b` (nearer) in direction `step`; gives
// up when even a match of all the fragments still to come, and of the `beyond` ones of
// the other side, cannot outweigh `bound`.
void grow(std::span<const Spot> peaks, const StandardFragments& standard, double typical, Anchor a,
          Anchor b, int32_t step, int32_t beyond, double bound, Growth& g) {
    int32_t missed = 0;
    for (int32_t f = b.fragment + step; f >= 0 && f < standard.count; f += step) {
        int32_t to_come = step > 0 ? standard.count - f : f + 1;
        if (g.weight + to_come + beyond < bound - SAME_WEIGHT) {
            g.weight = 0;
            return;
        }
        double slope = (peaks[b.peak].position - peaks[a.peak].position) /
                       (standard.sizes[b.fragment] - standard.sizes[a.fragment]);
        double distance = slope * (standard.sizes[f] - standard.sizes[b.fragment]);
        double target = peaks[b.peak].position + distance;
        double window = WINDOW_PART * std::fabs(distance) + WINDOW_SLACK;
        int32_t j = highest_near(peaks, b.peak, step, target, window);
        if (j < 0) {
            if (++missed > MAX_MISSED_IN_A_ROW) {
                return;
            }
            continue;
        }
        missed = 0;
        double off = (peaks[j].position - target) / window;
        g.error += off * off;
        g.peak_of[f] = j;
        ++g.matched;
        g.weight += weight_of(peaks[j], typical);
        a = b;
        b = {f, j};
    }
}

void grow_seed(std::span<const Spot> peaks, const StandardFragments& standard, double typical,
               int32_t fragment, int32_t first, int32_t second, double bound, Growth& g) {
    std::fill(g.peak_of, g.peak_of + standard.count, UNMATCHED);
    g.peak_of[fragment] = first;
    g.peak_of[fragment + 1] = second;
    g.matched = 2;
    g.weight = weight_of(peaks[first], typical) + weight_of(peaks[second], typical);
    g.error = 0;
    Anchor low{fragment, first};
    Anchor high{fragment + 1, second};
    grow(peaks, standard, typical, low, high, 1, fragment, bound, g);
    if (g.weight > 0) {
        grow(peaks, standard, typical, high, low, -1, 0, bound, g);
    }
}

bool better(const Growth& g, const Growth& best) {
    if (std::fabs(g.weight - best.weight) > SAME_WEIGHT) {
        return g.weight > best.weight;
    }
    return g.matched > best.matched || (g.matched == best.matched && g.error < best.error);
}

// The typical height of the standard's peaks: the median of the tallest peaks, as many
// as the standard has fragments.
double typical_height(std::span<const ComputedPeak> peaks, int32_t fragments) {
    int32_t heights[PEAK_CAPACITY];
    auto n = static_cast<int32_t>(std::min<size_t>(peaks.size(), PEAK_CAPACITY));
    for (int32_t j = 0; j < n; ++j) {
        heights[j] = peaks[j].height;
    }
    int32_t tallest = std::min(n, std::max(fragments, 1));
    std::nth_element(heights, heights + tallest - 1, heights + n, std::greater<>());
    std::nth_element(heights, heights + tallest / 2, heights + tallest - 1, std::greater<>());
    return std::max(1, heights[tallest / 2]);
}

}  // namespace

int32_t match_standard(std::span<const ComputedPeak> all, const StandardFragments& standard,
                       StandardMatch& match) {
    Growth best{};
    Growth g{};
    all = all.first(std::min<size_t>(all.size(), PEAK_CAPACITY));
    match.matched = 0;
    std::fill(match.peak_of, match.peak_of + MAX_STANDARD_FRAGMENTS, UNMATCHED);
    if (all.size() < 2) {
        return 0;
    }
    double typical = typical_height(all, standard.count);
    // Only the peaks above the noise part take part: fewer seeds, and no noise peak in a
    // window beside a fragment's.
    Candidates c;
    c.count = 0;
    for (size_t j = 0; j < all.size(); ++j) {
        if (all[j].height * static_cast<double>(NOISE_PART) >= typical) {
            c.peaks[c.count] = {all[j].position, all[j].height};
            c.index[c.count++] = static_cast<int32_t>(j);
        }
    }
    std::span<const Spot> peaks(c.peaks, static_cast<size_t>(c.count));
    auto n = static_cast<int32_t>(c.count);
    for (int32_t f = 0; f + 1 < standard.count; ++f) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = j + 1; k < n && k <= j + SEED_SPAN; ++k) {
                // Two neighbours of the best match grow into it again.
                if (best.matched > 0 && best.peak_of[f] == j && best.peak_of[f + 1] == k) {
                    continue;
                }
                grow_seed(peaks, standard, typical, f, j, k, best.weight, g);
                if (better(g, best)) {
                    best = g;
                }
            }
        }
    }
    for (int32_t f = 0; f < standard.count && best.matched > 0; ++f) {
        if (best.peak_of[f] != UNMATCHED) {
            match.peak_of[f] = c.index[best.peak_of[f]];
            ++match.matched;
        }
    }
    return match.matched;
}

}  // namespace capsift
