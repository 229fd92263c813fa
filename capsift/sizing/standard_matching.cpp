// SPDX-License-Identifier: MIT
// The seeded growth of a standard match. A foretold position comes from the local
// slope (scans per base pair) of the last two matched fragments, which changes slowly
// along a run. (A bend taken from the last three foretells worse: beside the primer
// front the slope turns against the bend of the fragments above it, on the real files
// by a fifth within 15 bp.) The window around it is a part of the foretold distance, so
// that it widens over a gap of unmatched fragments. The highest peak in the window is
// taken, unless it is too low to be a fragment: then the tall peak closest to the
// foretold place within a wider window, so that a small bump never wins over a peak of
// the standard's height just beyond the window. Growth sees only the fragments behind
// it; the winning match is looked at once more with those on both sides of each
// fragment (pattern_refinement.h), which also catches a bump taller than that.
#include "sizing/standard_matching.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "record/closed_containers.h"
#include "record/limits.h"
#include "sizing/pattern_refinement.h"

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
// A seed is two peaks of at least a quarter of the typical height: a match of the
// standard holds such a pair somewhere, and seeds of artefacts cannot outweigh it.
constexpr int32_t SEED_PART = 4;
// The window looked at for a fragment whose window holds only a low peak, as a factor.
constexpr double WIDER_WINDOW = 1.5;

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

double weight_of(const CandidatePeak& p, double typical) {
    return std::min(1.0, p.height / typical);
}

// The peak within `window` of `target` that lies beyond `after` in the direction `step`
// (+1 or -1), of those that `admits` takes, that `prefers` over every other; -1 when none.
template <class Admits, class Prefers>
int32_t pick_near(std::span<const CandidatePeak> peaks, int32_t after, int32_t step, double target,
                  double window, Admits admits, Prefers prefers) {
    auto n = static_cast<int32_t>(peaks.size());
    int32_t best = -1;
    for (int32_t j = after + step; j >= 0 && j < n; j += step) {
        double d = peaks[j].position - target;
        if (d * step > window) {
            break;
        }
        if (std::fabs(d) <= window && admits(peaks[j]) && (best < 0 || prefers(j, best))) {
            best = j;
        }
    }
    return best;
}

bool tall_for_a_fragment(const CandidatePeak& p, double typical) {
    return p.height * static_cast<double>(SEED_PART) >= typical;
}

// The peak taken for the fragment foretold at `target`: the highest within the window;
// when that one is low for a fragment (below the seed part of the typical height), the
// tall peak closest to the target within a window wider by half, so that a bump beside
// the foretold place does not win over a peak of the standard's height just beyond the
// window.
int32_t best_near(std::span<const CandidatePeak> peaks, int32_t after, int32_t step, double target,
                  double window, double typical) {
    auto any = [](const CandidatePeak&) { return true; };
    auto higher = [&](int32_t j, int32_t k) { return peaks[j].height > peaks[k].height; };
    int32_t j = pick_near(peaks, after, step, target, window, any, higher);
    if (j >= 0 && tall_for_a_fragment(peaks[j], typical)) {
        return j;
    }
    auto tall = [&](const CandidatePeak& p) { return tall_for_a_fragment(p, typical); };
    auto closer = [&](int32_t j, int32_t k) {
        return std::fabs(peaks[j].position - target) < std::fabs(peaks[k].position - target);
    };
    int32_t wider = pick_near(peaks, after, step, target, WIDER_WINDOW * window, tall, closer);
    return wider >= 0 ? wider : j;
}

constexpr double SAME_WEIGHT = 1e-9;

// The standard's scale: the typical height of its peaks, and the weights of the
// candidates before each, added up (weight_before[k] of the candidates 0 to k - 1).
struct Scale {
    double typical;
    const double* weight_before;
};

// What the fragments still to come from `f` on in direction `step` can add to a growth
// whose nearest matched peak is `peak`: one weight each, and no more than the peaks
// beyond `peak` weigh together, since each takes a peak of its own beyond it. The sums
// of the weights are rounded otherwise than a growth adds them, by far less than
// SAME_WEIGHT, which the bound is raised by.
double weight_to_come(const StandardFragments& standard, const Scale& scale, int32_t count,
                      int32_t f, int32_t peak, int32_t step) {
    int32_t fragments = step > 0 ? standard.count - f : f + 1;
    double peaks = step > 0 ? scale.weight_before[count] - scale.weight_before[peak + 1]
                            : scale.weight_before[peak];
    return std::min<double>(fragments, peaks) + SAME_WEIGHT;
}

// Grows the match from anchors `a` (farther) and `b` (nearer) in direction `step`; gives
// up when even a match of all the fragments still to come, and of the other side, which
// can add at most `beyond`, cannot outweigh `bound`.
void grow(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
          const Scale& scale, Anchor a, Anchor b, int32_t step, double beyond, double bound,
          Growth& g) {
    int32_t missed = 0;
    auto count = static_cast<int32_t>(peaks.size());
    for (int32_t f = b.fragment + step; f >= 0 && f < standard.count; f += step) {
        double to_come = weight_to_come(standard, scale, count, f, b.peak, step);
        if (g.weight + to_come + beyond < bound - SAME_WEIGHT) {
            g.weight = 0;
            return;
        }
        double slope = (peaks[b.peak].position - peaks[a.peak].position) /
                       (standard.sizes[b.fragment] - standard.sizes[a.fragment]);
        double distance = slope * (standard.sizes[f] - standard.sizes[b.fragment]);
        double target = peaks[b.peak].position + distance;
        double window = WINDOW_PART * std::fabs(distance) + WINDOW_SLACK;
        int32_t j = best_near(peaks, b.peak, step, target, window, scale.typical);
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
        g.weight += weight_of(peaks[j], scale.typical);
        a = b;
        b = {f, j};
    }
}

void grow_seed(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
               const Scale& scale, int32_t fragment, int32_t first, int32_t second, double bound,
               Growth& g) {
    std::fill(g.peak_of, g.peak_of + standard.count, UNMATCHED);
    g.peak_of[fragment] = first;
    g.peak_of[fragment + 1] = second;
    g.matched = 2;
    g.weight = weight_of(peaks[first], scale.typical) + weight_of(peaks[second], scale.typical);
    g.error = 0;
    Anchor low{fragment, first};
    Anchor high{fragment + 1, second};
    auto count = static_cast<int32_t>(peaks.size());
    double below =
        fragment > 0 ? weight_to_come(standard, scale, count, fragment - 1, first, -1) : 0;
    grow(peaks, standard, scale, low, high, 1, below, bound, g);
    if (g.weight > 0) {
        grow(peaks, standard, scale, high, low, -1, 0, bound, g);
    }
}

bool better(const Growth& g, const Growth& best) {
    if (std::fabs(g.weight - best.weight) > SAME_WEIGHT) {
        return g.weight > best.weight;
    }
    return g.matched > best.matched || (g.matched == best.matched && g.error < best.error);
}

bool is_excluded(std::span<const uint8_t> excluded, size_t k) {
    return k < excluded.size() && excluded[k] != 0;
}

// The typical height of the standard's peaks: the median of the tallest peaks, as many
// as the standard has fragments.
double typical_height(std::span<const ComputedPeak> peaks, std::span<const uint8_t> excluded,
                      int32_t fragments, int32_t* heights) {
    int32_t n = 0;
    for (size_t j = 0; j < peaks.size() && j < PEAK_CAPACITY; ++j) {
        if (!is_excluded(excluded, j)) {
            heights[n++] = peaks[j].height;
        }
    }
    if (n == 0) {
        return 1;
    }
    int32_t tallest = std::min(n, std::max(fragments, 1));
    std::nth_element(heights, heights + tallest - 1, heights + n, std::greater<>());
    std::nth_element(heights, heights + tallest / 2, heights + tallest - 1, std::greater<>());
    return std::max(1, heights[tallest / 2]);
}

}  // namespace

namespace {

// The peaks that can be fragments, those above the noise part of the typical height,
// and their places among all the peaks, into `work`; returns how many.
int32_t collect_candidates(std::span<const ComputedPeak> all, std::span<const uint8_t> excluded,
                           double typical, MatchWork& work) {
    int32_t count = 0;
    for (size_t j = 0; j < all.size(); ++j) {
        if (!is_excluded(excluded, j) &&
            all[j].height * static_cast<double>(NOISE_PART) >= typical) {
            work.candidates[count] = {all[j].position, all[j].height};
            work.index[count++] = static_cast<int32_t>(j);
        }
    }
    return count;
}

// The weights of `peaks` added up into `before`: before[k] of the peaks 0 to k - 1.
const double* add_up_weights(std::span<const CandidatePeak> peaks, double typical, double* before) {
    before[0] = 0;
    for (size_t k = 0; k < peaks.size(); ++k) {
        before[k + 1] = before[k] + weight_of(peaks[k], typical);
    }
    return before;
}

// Every seed of a fragment from `first` to `last` - 1 and the one after it, grown; the
// best growth kept in `best`.
void grow_seeds(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
                const Scale& scale, int32_t first, int32_t last, Growth& best, Growth& g) {
    auto n = static_cast<int32_t>(peaks.size());
    auto seeds = [&](int32_t j) { return tall_for_a_fragment(peaks[j], scale.typical); };
    for (int32_t f = first; f < last && f + 1 < standard.count; ++f) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = j + 1; k < n && k <= j + SEED_SPAN && seeds(j); ++k) {
                if (!seeds(k)) {
                    continue;
                }
                grow_seed(peaks, standard, scale, f, j, k, best.weight, g);
                if (better(g, best)) {
                    best = g;
                }
            }
        }
    }
}

}  // namespace

int16_t make_match_work(MatchWork& work) {
    work.candidates = make_vector<CandidatePeak>(PEAK_CAPACITY);
    work.index = make_vector<int32_t>(PEAK_CAPACITY);
    work.heights = make_vector<int32_t>(PEAK_CAPACITY);
    work.weight_before = make_vector<double>(PEAK_CAPACITY + 1);
    bool made = work.candidates != nullptr && work.index != nullptr && work.heights != nullptr &&
                work.weight_before != nullptr;
    return made ? 0 : 1;
}

void free_match_work(MatchWork& work) {
    free_vector(work.candidates);
    free_vector(work.index);
    free_vector(work.heights);
    free_vector(work.weight_before);
    work = MatchWork{};
}

int32_t match_standard(std::span<const ComputedPeak> all, std::span<const uint8_t> excluded,
                       const StandardFragments& standard, MatchWork& work, StandardMatch& match) {
    all = all.first(std::min<size_t>(all.size(), PEAK_CAPACITY));
    match.matched = 0;
    std::fill(match.peak_of, match.peak_of + MAX_STANDARD_FRAGMENTS, UNMATCHED);
    if (all.size() < 2) {
        return 0;
    }
    const double typical = typical_height(all, excluded, standard.count, work.heights);
    // Only the peaks above the noise part take part: fewer seeds, and no noise peak in a
    // window beside a fragment's.
    int32_t count = collect_candidates(all, excluded, typical, work);
    if (2 * count < standard.count) {
        return 0;  // too few peaks to match half the standard, which sizing needs
    }
    std::span<const CandidatePeak> peaks(work.candidates, static_cast<size_t>(count));
    const Scale scale{typical, add_up_weights(peaks, typical, work.weight_before)};
    // The fragments of the middle third seed first; a match of every fragment ends the
    // search there.
    Growth best{};
    Growth g{};
    const int32_t third = standard.count / 3;
    grow_seeds(peaks, standard, scale, third, standard.count - third, best, g);
    if (best.matched < standard.count) {
        grow_seeds(peaks, standard, scale, 0, third, best, g);
        grow_seeds(peaks, standard, scale, standard.count - third, standard.count, best, g);
    }
    if (best.matched > 0) {
        refine_by_pattern(peaks, standard, scale.typical, best.peak_of);
    }
    for (int32_t f = 0; f < standard.count && best.matched > 0; ++f) {
        if (best.peak_of[f] != UNMATCHED) {
            match.peak_of[f] = work.index[best.peak_of[f]];
            ++match.matched;
        }
    }
    return match.matched;
}

}  // namespace capsift
