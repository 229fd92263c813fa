// SPDX-License-Identifier: MIT
// The tests of the plausibility check, each a small function over the matched
// fragments (in fragment order: their positions, sizes and heights) and the standard
// dye's peaks. The bounds and why they are where they are stand beside each test.
#include "sizing/match_check.h"

#include <algorithm>
#include <cmath>

namespace capsift {

namespace {

// The mobility curve: from one interval between matched fragments to the next, the
// scans per base pair may change by this factor (as a natural logarithm: 0.35 is
// about 42%). Right matches change by 0.25 at most (beside the primer front, and at
// close pairs, where a scan of a peak's position is a larger part of the interval);
// matches of noise or of sample peaks jump by more.
constexpr double MAX_SLOPE_STEP = 0.35;
// A close pair: a gap below this part of the standard's median gap.
constexpr double CLOSE_GAP_PART = 0.5;
// Heights: a matched peak below this part of the median matched height is far below;
// as many as allowed_few(matched) are, a fragment that ran weakly.
constexpr int32_t LOW_HEIGHT_PART = 10;
// A strong unmatched peak reaches this part of the strong base (the median matched
// height, or twice the lower quartile where that is less; see strong_base). Not half: a
// file of five uneven sizes matched the 200-450 bp fragments of a GeneScan 500 with the
// 340 and 400 bp fragments, at 0.35-0.4 of the median, left between them.
constexpr int32_t STRONG_PART = 3;
// The sizes: 0 bp, continued down from the first matched fragments, lies no more than
// this part of the trace before its first scan (right matches: within a fifth).
constexpr double ZERO_BEFORE_PART = 0.5;

// Beyond the matched fragments: a standard accounts for the standard dye's strong peaks
// (as strong as between the fragments, but below FRAGMENT_TIMES the median matched
// height; taller ones are primer fronts and bleed-through, not fragments) after its last
// matched fragment and before its first one, but for a primer front of FRONT_GAPS median
// gaps (in scans, of the matched fragments) right before it: each such peak needs a
// fragment of the standard that the match leaves out on that side (unmatched, or beyond
// a range), and a few (allowed_few of the matched fragments: one, three for the 36 of
// GeneScan 600) may lack one. A file of four or five sizes fits the gaps of some run of a
// longer standard's peaks as well as the right standard fits its own, so no residual
// tells them apart; the rest of that standard, standing beside the run, does. Right
// matches of the real files lack none, but one file a peak at the very start of its
// trace; their peaks before the first fragment lie within 0.9 gaps of it. Of the wrong
// matches that 352 files of arbitrary sizes (4 to 12, in several units) passed before
// this test, the 8,965 on 590 generated samples lack 3 at least, the 930 on the real
// files 2 at least (counted from a fifth of the median height). From a third of the
// strong base, 500 further files of 4 to 14 arbitrary sizes are refused on every real
// and generated sample, and ranges of GeneScan 500 LIZ (75-400, 100-450, 50-400) size
// the 600 generated samples as they did before this test (590, 589, 597); from a fifth,
// the generated samples' artefacts of a fifth of the fragments' height beyond a range
// refused 45 of them and more.
constexpr double FRONT_GAPS = 1.5;
constexpr int32_t FRAGMENT_TIMES = 5;

struct Matched {
    int32_t count;
    int32_t fragment[MAX_STANDARD_FRAGMENTS];
    double position[MAX_STANDARD_FRAGMENTS];
    double size[MAX_STANDARD_FRAGMENTS];
    int32_t height[MAX_STANDARD_FRAGMENTS];
    int32_t median_height;
    int32_t strong_base;  // what "strong" is a part of, see strong_base()
};

// A few of `n`: one in twelve, and at least one.
int32_t allowed_few(int32_t n) {
    return std::max<int32_t>(1, n / 12);
}

// The median of the `n` heights, of an even count the mean of the middle two (and at
// least 1): a match of a few sizes that took primer-front peaks of several times the
// standard's height as well as fragments has no middle peak, and the upper one of the two
// is a primer peak's, above which the fragments between them would not count as strong.
int32_t median(int32_t* heights, int32_t n) {
    if (n <= 0) {
        return 1;
    }
    std::nth_element(heights, heights + n / 2, heights + n);
    int64_t upper = heights[n / 2];
    int64_t lower = n % 2 == 1 ? upper : *std::max_element(heights, heights + n / 2);
    return static_cast<int32_t>(std::max<int64_t>(1, (lower + upper) / 2));
}

// What a strong unmatched peak is measured against: the median matched height, but no
// more than twice the lower quartile. A few sizes can take primer-front peaks of several
// times the standard's height as well as a fragment or two: their median is a primer
// peak's, and the standard's fragments between them, left unmatched, would not count as
// strong. Every right match of the real files has its lower quartile above half the
// median; of 600 generated samples, nine matches have it below and still pass.
int32_t strong_base(int32_t* heights, int32_t n, int32_t median_height) {
    if (n <= 0) {
        return median_height;
    }
    std::nth_element(heights, heights + (n - 1) / 4, heights + n);
    return static_cast<int32_t>(
        std::min<int64_t>(median_height, 2 * int64_t{heights[(n - 1) / 4]}));
}

void collect(std::span<const ComputedPeak> peaks, const StandardFragments& standard,
             const StandardMatch& match, Matched& m) {
    m.count = 0;
    int32_t heights[MAX_STANDARD_FRAGMENTS];
    for (int32_t f = 0; f < standard.count; ++f) {
        int32_t j = match.peak_of[f];
        if (j == UNMATCHED || j < 0 || static_cast<size_t>(j) >= peaks.size()) {
            continue;
        }
        m.fragment[m.count] = f;
        m.position[m.count] = peaks[static_cast<size_t>(j)].position;
        m.size[m.count] = standard.sizes[f];
        m.height[m.count] = peaks[static_cast<size_t>(j)].height;
        heights[m.count] = m.height[m.count];
        ++m.count;
    }
    m.median_height = median(heights, m.count);
    m.strong_base = strong_base(heights, m.count, m.median_height);
}

// Whether an unmatched peak of `height` is strong: a part of the strong base.
bool is_strong(int32_t height, const Matched& m) {
    return int64_t{height} * STRONG_PART >= m.strong_base;
}

double slope(const Matched& m, int32_t k) {
    return (m.position[k + 1] - m.position[k]) / (m.size[k + 1] - m.size[k]);
}

bool curve_is_smooth(const Matched& m) {
    for (int32_t k = 0; k + 1 < m.count; ++k) {
        if (!(slope(m, k) > 0)) {
            return false;
        }
        if (k > 0 && std::fabs(std::log(slope(m, k) / slope(m, k - 1))) > MAX_SLOPE_STEP) {
            return false;
        }
    }
    return true;
}

// The interval of matched fragments k, k + 1 that holds `size`, between the first and
// the last of them.
int32_t interval_of(const Matched& m, double size) {
    int32_t k = 0;
    while (k + 2 < m.count && m.size[k + 1] < size) {
        ++k;
    }
    return k;
}

// The position that the matched fragments foretell for `size` between the first and
// the last of them: on the straight line between the two matched neighbours.
double position_between(const Matched& m, double size) {
    int32_t k = interval_of(m, size);
    return m.position[k] + slope(m, k) * (size - m.size[k]);
}

// Whether fragment `f` is matched, or a peak marked as pull-up stands where it lies
// (within a third of the close gap): the fragment is there, under another dye's peak.
bool on_a_peak(std::span<const ComputedPeak> peaks, std::span<const uint8_t> excluded,
               const StandardFragments& standard, const StandardMatch& match, const Matched& m,
               int32_t f, double close) {
    if (match.peak_of[f] != UNMATCHED) {
        return true;
    }
    double foretold = position_between(m, standard.sizes[f]);
    double window = std::fabs(slope(m, 0)) * close / 3;
    for (size_t j = 0; j < peaks.size() && j < excluded.size(); ++j) {
        if (excluded[j] != 0 && std::fabs(peaks[j].position - foretold) <= window) {
            return true;
        }
    }
    return false;
}

bool close_pairs_on_peaks(std::span<const ComputedPeak> peaks, std::span<const uint8_t> excluded,
                          const StandardFragments& standard, const StandardMatch& match,
                          const Matched& m) {
    double close = CLOSE_GAP_PART * median_gap(standard);
    for (int32_t f = m.fragment[0]; f < m.fragment[m.count - 1]; ++f) {
        bool is_close = standard.sizes[f + 1] - standard.sizes[f] < close;
        if (is_close && (!on_a_peak(peaks, excluded, standard, match, m, f, close) ||
                         !on_a_peak(peaks, excluded, standard, match, m, f + 1, close))) {
            return false;
        }
    }
    return true;
}

bool heights_comparable(const Matched& m) {
    int32_t low = 0;
    for (int32_t k = 0; k < m.count; ++k) {
        low += int64_t{m.height[k]} * LOW_HEIGHT_PART < m.median_height ? 1 : 0;
    }
    return low <= allowed_few(m.count);
}

// Whether a peak at `position` stands where a fragment that the standard leaves out
// lies: within a third of the gap to the matched neighbours, and between them (a left-out
// fragment migrates a few base pairs off its size, never past its neighbours; a match
// shifted by a fragment would have it explain the peak beyond one).
bool at_left_out_fragment(const StandardFragments& standard, const Matched& m, double position) {
    for (int32_t i = 0; i < standard.left_out_count; ++i) {
        double size = standard.left_out[i];
        if (size <= m.size[0] || size >= m.size[m.count - 1]) {
            continue;
        }
        int32_t k = interval_of(m, size);
        bool between = position > m.position[k] && position < m.position[k + 1];
        double foretold = position_between(m, size);
        double window = std::fabs(slope(m, 0)) * median_gap(standard) / 3;
        if (between && std::fabs(position - foretold) <= window) {
            return true;
        }
    }
    return false;
}

bool few_unmatched_strong_peaks(std::span<const ComputedPeak> peaks,
                                std::span<const uint8_t> excluded,
                                const StandardFragments& standard, const StandardMatch& match,
                                const Matched& m) {
    int32_t strong = 0;
    int32_t k = 0;  // matched fragments before the peak
    for (size_t j = 0; j < peaks.size(); ++j) {
        const ComputedPeak& p = peaks[j];
        if (p.position <= m.position[0] || p.position >= m.position[m.count - 1]) {
            continue;
        }
        while (k < m.count && m.position[k] < p.position) {
            ++k;
        }
        bool matched = k < m.count && m.position[k] == p.position &&
                       match.peak_of[m.fragment[k]] == static_cast<int32_t>(j);
        bool pulled = j < excluded.size() && excluded[j] != 0;
        if (matched || pulled || !is_strong(p.height, m)) {
            continue;
        }
        strong += at_left_out_fragment(standard, m, p.position) ? 0 : 1;
    }
    return strong <= allowed_few(m.count);
}

// Fragments above the last matched one whose foretold positions (along the last
// interval's slope) lie inside the trace.
bool standard_ends_with_trace(const StandardFragments& standard, const Matched& m,
                              int32_t trace_length) {
    int32_t last = m.count - 1;
    double step = slope(m, last - 1);
    int32_t inside = 0;
    for (int32_t f = m.fragment[last] + 1; f < standard.count; ++f) {
        double foretold = m.position[last] + step * (standard.sizes[f] - m.size[last]);
        inside += foretold < trace_length - 1 ? 1 : 0;
    }
    return inside <= std::max<int32_t>(1, standard.count / 16);
}

// The median of the scans between neighbouring matched fragments.
double median_scan_gap(const Matched& m) {
    double gaps[MAX_STANDARD_FRAGMENTS];
    int32_t n = m.count - 1;
    for (int32_t k = 0; k < n; ++k) {
        gaps[k] = m.position[k + 1] - m.position[k];
    }
    std::nth_element(gaps, gaps + n / 2, gaps + n);
    return gaps[n / 2];
}

// As strong as a peak between the fragments must be to count, and not as tall as a primer
// front or bleed-through.
bool strong_but_no_front(const ComputedPeak& p, const Matched& m) {
    return is_strong(p.height, m) && p.height < int64_t{FRAGMENT_TIMES} * m.median_height;
}

bool peaks_beyond_accounted_for(std::span<const ComputedPeak> peaks,
                                std::span<const uint8_t> excluded,
                                const StandardFragments& standard, const Matched& m) {
    double front = m.position[0] - FRONT_GAPS * median_scan_gap(m);
    double last = m.position[m.count - 1];
    int32_t before = 0;
    int32_t after = 0;
    for (size_t j = 0; j < peaks.size(); ++j) {
        bool pulled = j < excluded.size() && excluded[j] != 0;
        if (pulled || !strong_but_no_front(peaks[j], m)) {
            continue;
        }
        before += peaks[j].position < front ? 1 : 0;
        after += peaks[j].position > last ? 1 : 0;
    }
    int32_t below = m.fragment[0] + standard.below_range;
    int32_t above = standard.count - 1 - m.fragment[m.count - 1] + standard.above_range;
    return std::max(0, before - below) + std::max(0, after - above) <= allowed_few(m.count);
}

bool sizes_begin_near_trace(const Matched& m, int32_t trace_length) {
    double zero = m.position[0] - slope(m, 0) * m.size[0];
    return zero >= -ZERO_BEFORE_PART * trace_length;
}

}  // namespace

MatchFault check_match(std::span<const ComputedPeak> peaks, std::span<const uint8_t> excluded,
                       const StandardFragments& standard, const StandardMatch& match,
                       int32_t trace_length) {
    Matched m;
    collect(peaks, standard, match, m);
    if (m.count < 3) {
        return MatchFault::curve;
    }
    if (!curve_is_smooth(m)) {
        return MatchFault::curve;
    }
    if (!close_pairs_on_peaks(peaks, excluded, standard, match, m)) {
        return MatchFault::close_pairs;
    }
    if (!heights_comparable(m)) {
        return MatchFault::heights;
    }
    if (!few_unmatched_strong_peaks(peaks, excluded, standard, match, m)) {
        return MatchFault::unmatched_peaks;
    }
    if (!standard_ends_with_trace(standard, m, trace_length)) {
        return MatchFault::missing_fragments;
    }
    if (!sizes_begin_near_trace(m, trace_length)) {
        return MatchFault::sizes;
    }
    if (!peaks_beyond_accounted_for(peaks, excluded, standard, m)) {
        return MatchFault::peaks_beyond;
    }
    return MatchFault::none;
}

}  // namespace capsift
