// SPDX-License-Identifier: MIT
// Peak finding. The smoothing is done in integers (each 1-2-1 pass scales the trace by
// 4), so that thresholds compare exactly. Candidates are the maxima that reach the
// threshold, the middle of a flat top counting as the maximum (a saturated peak); one
// pass over them with a stack merges into the higher one every maximum that lies closer
// to its neighbour than the separation, or does not rise above the valley between them
// by the prominence and by an eighth of its height. A peak then begins and ends
// where the trace falls to a twentieth of its height above the baseline, or at the
// valley to its neighbour.
#include "sizing/peak_finding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "record/closed_containers.h"
#include "sizing/vector_lanes.h"

namespace capsift {

namespace {

constexpr int32_t LEVEL_SAMPLES = 1024;       // values that the median is taken over, at most
constexpr double NOISE_TIMES = 7.0;           // the scaled threshold above the baseline
constexpr double NOISE_PROMINENCE = 1.4;      // the prominence, at least, in noise units
constexpr int32_t PROMINENCE_PART = 4;        // the prominence, at least: threshold / 4
constexpr int32_t MIN_SCALED_THRESHOLD = 10;  // RFU above the baseline
constexpr int32_t END_PART = 20;              // a peak ends at 1/20 of its height
constexpr int64_t SHALLOW_PART = 8;           // a valley is shallow above 7/8 of the lower
                                              // maximum's height
constexpr int32_t MIN_WIDTH_PEAKS = 4;        // peaks that a separation is measured on
constexpr int32_t MAX_MEASURED_WIDTH = 512;   // scans of a width at half height, at most
// Two standard deviations of a Gaussian peak, of its full width at half height.
constexpr double TWO_SIGMAS_OF_WIDTH = 2.0 / 2.35482;

// Median of `n` values of `v`, which it reorders.
int32_t median(int32_t* v, int32_t n) {
    std::nth_element(v, v + n / 2, v + n);
    return v[n / 2];
}

// Four values at once, in a vector of the compiler's own vector types that fits one
// register of every 64-bit processor (SSE2, NEON); every operation works on each lane.
using Lanes = int32_t __attribute__((vector_size(16)));
constexpr int32_t LANES = sizeof(Lanes) / sizeof(int32_t);

Lanes lanes_at(const int32_t* at) {
    return load_lanes<Lanes>(at);
}

bool every_lane(Lanes mask) {
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}

// Values looked at together while the trace stays below the threshold: the blocks
// begin at s[1], and the value after a block lies in the trace.
constexpr int32_t BLOCK = 16;

int32_t blocks_of(int32_t n) {
    return std::max(0, (n - 2) / BLOCK);
}

// Smooths the four values from `from` on into `to`; returns the lanes below `limit`.
Lanes smooth_lanes(const int32_t* from, int32_t* to, int32_t limit) {
    Lanes v = lanes_at(from - 1) + 2 * lanes_at(from) + lanes_at(from + 1);
    std::memcpy(to, &v, sizeof v);
    return v < limit;
}

// One pass of the smoothing, which also tells of each block whether a value of it
// reaches `limit` (of the last pass, which the others' marks leave).
void smooth_pass(const int32_t* from, int32_t n, int32_t* to, int32_t limit, uint8_t* reaches) {
    to[0] = 4 * from[0];
    to[n - 1] = 4 * from[n - 1];
    int32_t i = 1;
    for (int32_t b = 0; b < blocks_of(n); ++b, i += BLOCK) {
        static_assert(BLOCK == 4 * LANES);
        Lanes below = smooth_lanes(from + i, to + i, limit) &
                      smooth_lanes(from + i + LANES, to + i + LANES, limit) &
                      smooth_lanes(from + i + 2 * LANES, to + i + 2 * LANES, limit) &
                      smooth_lanes(from + i + 3 * LANES, to + i + 3 * LANES, limit);
        reaches[b] = every_lane(below) ? 0 : 1;
    }
    for (; i + 1 < n; ++i) {
        to[i] = from[i - 1] + 2 * from[i] + from[i + 1];
    }
}

// Smooths `trace` into `s`, scaled by 4 per pass; the end values are kept (scaled). The
// passes alternate between the two arrays, so that the last lands in `s`.
void smooth(std::span<const int32_t> trace, int16_t passes, int32_t limit, PeakWork& work) {
    auto n = static_cast<int32_t>(trace.size());
    const int32_t* from = trace.data();
    for (int16_t p = 0; p < passes; ++p) {
        int32_t* to = (passes - p) % 2 == 1 ? work.smoothed : work.scratch;
        smooth_pass(from, n, to, limit, work.reaches);
        from = to;
    }
}

// Tells of each block of an unsmoothed trace whether a value of it reaches `limit`.
void mark_blocks(const int32_t* s, int32_t n, int32_t limit, uint8_t* reaches) {
    for (int32_t b = 0; b < blocks_of(n); ++b) {
        const int32_t* at = s + 1 + b * BLOCK;
        Lanes below = lanes_at(at) < limit;
        for (int32_t k = LANES; k < BLOCK; k += LANES) {
            below &= lanes_at(at + k) < limit;
        }
        reaches[b] = every_lane(below) ? 0 : 1;
    }
}

struct Levels {
    int64_t threshold;   // scaled as the smoothed trace
    int64_t prominence;  // scaled
    int64_t baseline;    // scaled
    int32_t separation;  // scans
};

// With the instrument's threshold the trace is its analysed one, whose baseline is 0;
// without, the threshold and the prominence come from the trace's own level and noise.
Levels levels_for(std::span<const int32_t> trace, const PeakSettings& settings, PeakWork& work) {
    int64_t scale = int64_t{1} << (2 * settings.smoothing);
    if (settings.threshold > 0) {
        int64_t prominence = std::max<int64_t>(settings.threshold / PROMINENCE_PART, 1);
        return {settings.threshold * scale, prominence * scale, 0, settings.separation};
    }
    TraceLevels t = trace_levels(trace, work);
    double above = std::max<double>(MIN_SCALED_THRESHOLD, NOISE_TIMES * t.noise);
    auto height = static_cast<int64_t>(std::ceil(above));
    auto noise_floor = static_cast<int64_t>(std::ceil(NOISE_PROMINENCE * t.noise));
    int64_t prominence = std::max<int64_t>({height / PROMINENCE_PART, noise_floor, 1});
    return {(t.baseline + height) * scale, prominence * scale, int64_t{t.baseline} * scale,
            settings.separation};
}

int32_t clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The lowest value between two maxima, and the first place where it is.
struct Valley {
    int32_t value;
    int32_t at;
};

// A valley at or below this level is deep against any two maxima (both reach the
// threshold, so both rise above it by the prominence and by far more than an eighth of
// their height), and every walk from a peak towards it ends at a value on the way (a
// peak ends at a twentieth of its height above the baseline, at the least a twentieth of
// the threshold). So any value at or below it stands for the lowest one between two
// maxima: the peaks come out the same.
int64_t deep_valley(const Levels& levels) {
    int64_t end_level = levels.baseline + (levels.threshold - levels.baseline) / END_PART;
    return std::min(end_level, levels.threshold - levels.prominence);
}

// The state of the merging pass: the kept peaks are in work.kept, each with the valley
// before it.
struct Merging {
    int32_t kept = 0;
    Valley carry{INT32_MAX, 0};          // valley since the last kept peak, of an absorbed maximum
    int32_t since = 1;                   // where the values since the last maximum begin
    int32_t closest_parted = INT32_MAX;  // see PeakWork
};

// Whether the maxima at `left` and `right`, with `valley` the lowest value between
// them, are two peaks: far enough apart, and the lower one rises above the valley by the
// prominence and by a part of its height.
bool two_peaks(const int32_t* s, int32_t left, int32_t right, int32_t valley,
               const Levels& levels) {
    int64_t lower = std::min(s[left], s[right]);
    int64_t depth = lower - valley;
    return right - left >= levels.separation && depth >= levels.prominence &&
           SHALLOW_PART * depth >= lower - levels.baseline;
}

// The maximum at `top`, with the valley `low` since the maximum before: kept, merged
// with kept ones that are not two peaks with it, or absorbed into a higher one.
void take_maximum(const int32_t* s, int32_t top, Valley low, const Levels& levels, PeakWork& work,
                  Merging& m) {
    Valley valley = m.carry.value < low.value ? m.carry : low;
    bool absorbed = false;
    while (m.kept > 0) {
        int32_t previous = work.kept[m.kept - 1];
        if (two_peaks(s, previous, top, valley.value, levels)) {
            m.closest_parted = std::min(m.closest_parted, top - previous);
            break;
        }
        if (s[top] <= s[previous]) {
            absorbed = true;
            break;
        }
        if (work.valleys[m.kept - 1] < valley.value) {
            valley = {work.valleys[m.kept - 1], work.valley_at[m.kept - 1]};
        }
        --m.kept;
    }
    if (absorbed) {
        m.carry = valley;
    } else {
        work.kept[m.kept] = top;
        work.valleys[m.kept] = valley.value;
        work.valley_at[m.kept] = valley.at;
        ++m.kept;
        m.carry = {INT32_MAX, 0};
    }
}

// The first of s[from..to) below `limit`, or `to`.
int32_t first_below(const int32_t* s, int32_t from, int32_t to, int32_t limit) {
    int32_t x = from;
    while (x + LANES <= to && every_lane(lanes_at(s + x) >= limit)) {
        x += LANES;
    }
    while (x < to && s[x] >= limit) {
        ++x;
    }
    return x;
}

// The valley of s[from..to]: a deep value when there is one (see deep_valley), else
// the lowest value and the first place where it is.
Valley valley_of(const int32_t* s, int32_t from, int32_t to, int32_t deep_limit) {
    int32_t x = first_below(s, from, to + 1, deep_limit);
    if (x <= to) {
        return {s[x], x};
    }
    const int32_t* lowest = std::min_element(s + from, s + to + 1);
    return {*lowest, static_cast<int32_t>(lowest - s)};
}

// The search for maxima: a maximum begins where the trace rises to a value that reaches
// the threshold and is not followed by a higher one; it lies in the middle of its flat
// top, when the trace falls after that top.
struct Search {
    const int32_t* s;
    int32_t n;
    const Levels& levels;
    int32_t deep_limit;  // values below it are deep valleys
    PeakWork& work;
    Merging m;
};

void take_maxima(Search& f, int32_t from, int32_t to) {
    const int32_t* s = f.s;
    for (int32_t x = from; x < to; ++x) {
        if (s[x] < f.levels.threshold || s[x] <= s[x - 1] || s[x + 1] > s[x]) {
            continue;
        }
        int32_t j = x;
        while (j + 1 < f.n && s[j + 1] == s[x]) {
            ++j;
        }
        if (j + 1 < f.n && s[j + 1] < s[x]) {
            Valley low = valley_of(s, f.m.since, x, f.deep_limit);
            take_maximum(s, (x + j) / 2, low, f.levels, f.work, f.m);
            f.m.since = x + 1;
        }
    }
}

// Whether a maximum may begin at one of the four values from `at` on: a value that
// reaches `threshold`, above the one before and not below the one after.
bool lanes_may_begin_maximum(const int32_t* at, int32_t threshold) {
    Lanes v = lanes_at(at);
    Lanes begins = (v >= threshold) & (v > lanes_at(at - 1)) & (lanes_at(at + 1) <= v);
    return !every_lane(begins == 0);
}

// The first block from `b` on that reaches the threshold, or `past`.
const uint8_t* next_reaching(const uint8_t* b, const uint8_t* past) {
    const void* found = std::memchr(b, 1, static_cast<size_t>(past - b));
    return found != nullptr ? static_cast<const uint8_t*>(found) : past;
}

// The maxima that reach the threshold, merged by prominence; returns how many are
// kept in work.kept (position order), with the valley before each. A maximum can only
// begin at s[1..n-2]; the blocks that work.reaches marks as below the threshold are
// passed over, and within the others, four values at a time where none may begin a
// maximum.
int32_t merged_maxima(const int32_t* s, int32_t n, const Levels& levels, PeakWork& work) {
    Search f{s, n, levels, clamped(deep_valley(levels) + 1), work, Merging{}};
    const int32_t threshold = clamped(levels.threshold);
    const uint8_t* reaches = work.reaches;
    const uint8_t* past = reaches + blocks_of(n);
    for (const uint8_t* b = next_reaching(reaches, past); b != past;
         b = next_reaching(b + 1, past)) {
        const int32_t x = 1 + static_cast<int32_t>(b - reaches) * BLOCK;
        for (int32_t k = x; k < x + BLOCK; k += LANES) {
            if (lanes_may_begin_maximum(s + k, threshold)) {
                take_maxima(f, k, k + LANES);
            }
        }
    }
    take_maxima(f, 1 + blocks_of(n) * BLOCK, n - 1);
    work.closest_parted = f.m.closest_parted;
    return f.m.kept;
}

// Where the smoothed trace falls to `level` from `top`, walking by `step`, but not past
// `stop`.
int32_t walk_to(const int32_t* s, int32_t top, int32_t step, int32_t stop, int64_t level) {
    int32_t x = top;
    while (x != stop && s[x + step] > level) {
        x += step;
    }
    return x;
}

// std::llround of a value that is never negative: its fraction, taken off exactly, is
// compared with a half.
int64_t rounded(double value) {
    auto whole = static_cast<int64_t>(value);
    return value - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

int64_t area_above_line(std::span<const int32_t> trace, int32_t begin, int32_t end) {
    double sum = 0;
    double first = trace[begin];
    double rise = end > begin ? (trace[end] - first) / (end - begin) : 0;
    double along = 0;  // x - begin
    for (int32_t x = begin; x <= end; ++x, along += 1) {
        sum += std::max(0.0, trace[x] - (first + rise * along));
    }
    return rounded(sum);
}

// The full width at half height of the peak `p` of `trace`: the values above the level
// half-way from the lower of its two ends to its top, walked over any lesser maxima
// (which split peaks have), at most MAX_MEASURED_WIDTH.
int32_t width_at_half_height(std::span<const int32_t> trace, const ComputedPeak& p) {
    int64_t base = std::min(trace[p.begin], trace[p.end]);
    int64_t half = base + (trace[p.position] - base) / 2;
    auto last = static_cast<int32_t>(trace.size()) - 1;
    int32_t left = p.position;
    while (left > 0 && trace[left - 1] > half && p.position - left < MAX_MEASURED_WIDTH) {
        --left;
    }
    int32_t right = p.position;
    while (right < last && trace[right + 1] > half && right - left < MAX_MEASURED_WIDTH) {
        ++right;
    }
    return right - left + 1;
}

// The peaks of the whole of `trace`, its positions from 0.
int32_t peaks_of(std::span<const int32_t> trace, const PeakSettings& settings, PeakWork& work,
                 std::span<ComputedPeak> out, bool& truncated) {
    work.closest_parted = INT32_MAX;
    truncated = false;
    auto n = static_cast<int32_t>(std::min<size_t>(trace.size(), work.capacity));
    if (n < 3) {
        return 0;
    }
    trace = trace.first(n);
    PeakSettings s = settings;
    s.smoothing = std::clamp<int16_t>(s.smoothing, 0, MAX_SMOOTHING);
    Levels levels = levels_for(trace, s, work);
    const int32_t* sm = trace.data();
    if (s.smoothing > 0) {
        smooth(trace, s.smoothing, clamped(levels.threshold), work);
        sm = work.smoothed;
    } else {
        mark_blocks(sm, n, clamped(levels.threshold), work.reaches);
    }
    int32_t kept = merged_maxima(sm, n, levels, work);
    int32_t count = 0;
    for (int32_t k = 0; k < kept; ++k) {
        int32_t top = work.kept[k];
        int64_t above = sm[top] - levels.baseline;
        int32_t left_stop = k > 0 ? std::min(work.valley_at[k], top) : 0;
        int32_t right_stop = k + 1 < kept ? std::max(work.valley_at[k + 1], top) : n - 1;
        int32_t half_left = walk_to(sm, top, -1, left_stop, levels.baseline + above / 2);
        int32_t half_right = walk_to(sm, top, 1, right_stop, levels.baseline + above / 2);
        if (std::max(top - half_left, half_right - top) + 1 < s.min_width) {
            continue;
        }
        if (count == static_cast<int32_t>(out.size())) {
            truncated = true;
            break;
        }
        ComputedPeak& p = out[count++];
        p.position = top;
        p.height = trace[top];
        // The trace stays above a twentieth of the height wherever it is above half of it.
        p.begin = walk_to(sm, half_left, -1, left_stop, levels.baseline + above / END_PART);
        p.end = walk_to(sm, half_right, 1, right_stop, levels.baseline + above / END_PART);
        p.area = area_above_line(trace, p.begin, p.end);
        p.size = NO_SIZE;
        p.standard_size = NO_SIZE;
        p.off_scale = false;
    }
    return count;
}

}  // namespace

int16_t make_peak_work(PeakWork& work, int32_t capacity) {
    work.smoothed = make_vector<int32_t>(capacity);
    work.scratch = make_vector<int32_t>(capacity);
    work.kept = make_vector<int32_t>(capacity);
    work.valleys = make_vector<int32_t>(capacity);
    work.valley_at = make_vector<int32_t>(capacity);
    work.reaches = make_vector<uint8_t>(blocks_of(capacity) + 1);
    work.capacity = capacity;
    work.closest_parted = INT32_MAX;
    bool made = work.smoothed != nullptr && work.scratch != nullptr && work.kept != nullptr &&
                work.valleys != nullptr && work.valley_at != nullptr && work.reaches != nullptr;
    return made ? 0 : 1;
}

void free_peak_work(PeakWork& work) {
    free_vector(work.smoothed);
    free_vector(work.scratch);
    free_vector(work.kept);
    free_vector(work.valleys);
    free_vector(work.valley_at);
    free_vector(work.reaches);
    work = PeakWork{};
}

TraceLevels trace_levels(std::span<const int32_t> trace, PeakWork& work) {
    auto n = static_cast<int32_t>(std::min<size_t>(trace.size(), work.capacity));
    if (n < 2) {
        return {n == 1 ? trace[0] : 0, 0.0};
    }
    int32_t stride = std::max(1, n / LEVEL_SAMPLES);
    int32_t m = 0;
    for (int32_t i = 0; i < n; i += stride) {
        work.scratch[m++] = trace[i];
    }
    int32_t baseline = median(work.scratch, m);
    m = 0;
    for (int32_t i = 1; i < n; i += stride) {
        work.scratch[m++] = std::abs(trace[i] - trace[i - 1]);
    }
    // A step of normal noise of standard deviation sigma has sqrt(2) sigma, and its median
    // size is 0.6745 of that: 0.954 sigma.
    double noise = median(work.scratch, m) / 0.954;
    return {baseline, noise};
}

int32_t find_peaks(std::span<const int32_t> trace, const PeakSettings& settings, PeakWork& work,
                   std::span<ComputedPeak> out, bool& truncated) {
    auto first = static_cast<size_t>(std::max(settings.first, 0));
    if (first == 0) {
        return peaks_of(trace, settings, work, out, truncated);
    }
    first = std::min(first, trace.size());
    int32_t count = peaks_of(trace.subspan(first), settings, work, out, truncated);
    for (ComputedPeak& p : out.first(static_cast<size_t>(count))) {
        p.position += static_cast<int32_t>(first);
        p.begin += static_cast<int32_t>(first);
        p.end += static_cast<int32_t>(first);
    }
    return count;
}

int16_t peak_separation(std::span<const int32_t> trace, std::span<const ComputedPeak> peaks,
                        PeakWork& work) {
    auto n = static_cast<int32_t>(std::min<size_t>(peaks.size(), work.capacity));
    if (n < MIN_WIDTH_PEAKS) {
        return 0;
    }
    for (int32_t k = 0; k < n; ++k) {
        work.scratch[k] = width_at_half_height(trace, peaks[k]);
    }
    std::nth_element(work.scratch, work.scratch + n / 4, work.scratch + n);
    return static_cast<int16_t>(std::lround(TWO_SIGMAS_OF_WIDTH * work.scratch[n / 4]));
}

}  // namespace capsift
