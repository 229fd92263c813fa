// SPDX-License-Identifier: MIT
// Peak finding. The smoothing is done in integers (each 1-2-1 pass scales the trace by
// 4), so that thresholds compare exactly. Candidates are the maxima that reach the
// threshold, the middle of a flat top counting as the maximum (a saturated peak); one
// pass over them with a stack merges every maximum that does not rise above the valley
// to its neighbour by the prominence into the higher one. A peak then begins and ends
// where the trace falls to a twentieth of its height above the baseline, or at the
// valley to its neighbour.
#include "sizing/peak_finding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "record/closed_containers.h"

namespace capsift {

namespace {

constexpr int32_t LEVEL_SAMPLES = 1024;       // values that the median is taken over, at most
constexpr double NOISE_TIMES = 10.0;          // the scaled threshold above the baseline
constexpr double NOISE_PROMINENCE = 2.0;      // the prominence, at least, in noise units
constexpr int32_t PROMINENCE_PART = 4;        // the prominence, at least: threshold / 4
constexpr int32_t MIN_SCALED_THRESHOLD = 10;  // RFU above the baseline
constexpr int32_t END_PART = 20;              // a peak ends at 1/20 of its height

// Median of `n` values of `v`, which it reorders.
int32_t median(int32_t* v, int32_t n) {
    std::nth_element(v, v + n / 2, v + n);
    return v[n / 2];
}

// Smooths `trace` into `s`, scaled by 4 per pass; the end values are kept (scaled). The
// passes alternate between the two arrays, so that the last lands in `s`.
void smooth(std::span<const int32_t> trace, int16_t passes, int32_t* s, int32_t* scratch) {
    auto n = static_cast<int32_t>(trace.size());
    const int32_t* from = trace.data();
    for (int16_t p = 0; p < passes; ++p) {
        int32_t* to = (passes - p) % 2 == 1 ? s : scratch;
        to[0] = 4 * from[0];
        to[n - 1] = 4 * from[n - 1];
        for (int32_t i = 1; i + 1 < n; ++i) {
            to[i] = from[i - 1] + 2 * from[i] + from[i + 1];
        }
        from = to;
    }
}

struct Levels {
    int64_t threshold;   // scaled as the smoothed trace
    int64_t prominence;  // scaled
    int64_t baseline;    // scaled
};

// With the instrument's threshold the trace is its analysed one, whose baseline is 0;
// without, the threshold and the prominence come from the trace's own level and noise.
Levels levels_for(std::span<const int32_t> trace, const PeakSettings& settings, PeakWork& work) {
    int64_t scale = int64_t{1} << (2 * settings.smoothing);
    if (settings.threshold > 0) {
        int64_t prominence = std::max<int64_t>(settings.threshold / PROMINENCE_PART, 1);
        return {settings.threshold * scale, prominence * scale, 0};
    }
    TraceLevels t = trace_levels(trace, work);
    double above = std::max<double>(MIN_SCALED_THRESHOLD, NOISE_TIMES * t.noise);
    auto height = static_cast<int64_t>(std::ceil(above));
    auto noise_floor = static_cast<int64_t>(std::ceil(NOISE_PROMINENCE * t.noise));
    int64_t prominence = std::max<int64_t>({height / PROMINENCE_PART, noise_floor, 1});
    return {(t.baseline + height) * scale, prominence * scale, int64_t{t.baseline} * scale};
}

// The maxima that reach the threshold, merged by prominence; returns how many are
// kept in work.kept (position order), with the valley before each.
int32_t merged_maxima(const int32_t* s, int32_t n, const Levels& levels, PeakWork& work) {
    int32_t kept = 0;
    int32_t carry = INT32_MAX;  // valley since the last kept peak, of an absorbed maximum
    int32_t carry_at = 0;
    int32_t low = INT32_MAX;  // valley since the last maximum
    int32_t low_at = 0;
    int32_t i = 1;
    while (i + 1 < n) {
        if (s[i] < low) {
            low = s[i];
            low_at = i;
        }
        if (s[i] < levels.threshold || s[i] <= s[i - 1]) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j + 1 < n && s[j + 1] == s[i]) {
            ++j;
        }
        if (j + 1 >= n || s[j + 1] > s[i]) {
            i = j + 1;
            continue;
        }
        int32_t top = (i + j) / 2;
        int32_t valley = std::min(carry, low);
        int32_t valley_at = carry < low ? carry_at : low_at;
        bool absorbed = false;
        while (kept > 0) {
            int32_t previous = work.kept[kept - 1];
            if (std::min(s[previous], s[top]) - int64_t{valley} >= levels.prominence) {
                break;
            }
            if (s[top] <= s[previous]) {
                absorbed = true;
                break;
            }
            if (work.valleys[kept - 1] < valley) {
                valley = work.valleys[kept - 1];
                valley_at = work.valley_at[kept - 1];
            }
            --kept;
        }
        if (absorbed) {
            carry = valley;
            carry_at = valley_at;
        } else {
            work.kept[kept] = top;
            work.valleys[kept] = valley;
            work.valley_at[kept] = valley_at;
            ++kept;
            carry = INT32_MAX;
        }
        low = INT32_MAX;
        i = j + 1;
    }
    return kept;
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

int64_t area_above_line(std::span<const int32_t> trace, int32_t begin, int32_t end) {
    double sum = 0;
    double first = trace[begin];
    double rise = end > begin ? (trace[end] - first) / (end - begin) : 0;
    for (int32_t x = begin; x <= end; ++x) {
        sum += std::max(0.0, trace[x] - (first + rise * (x - begin)));
    }
    return std::llround(sum);
}

}  // namespace

int16_t make_peak_work(PeakWork& work, int32_t capacity) {
    work.smoothed = make_vector<int32_t>(capacity);
    work.scratch = make_vector<int32_t>(capacity);
    work.kept = make_vector<int32_t>(capacity);
    work.valleys = make_vector<int32_t>(capacity);
    work.valley_at = make_vector<int32_t>(capacity);
    work.capacity = capacity;
    bool made = work.smoothed != nullptr && work.scratch != nullptr && work.kept != nullptr &&
                work.valleys != nullptr && work.valley_at != nullptr;
    return made ? 0 : 1;
}

void free_peak_work(PeakWork& work) {
    free_vector(work.smoothed);
    free_vector(work.scratch);
    free_vector(work.kept);
    free_vector(work.valleys);
    free_vector(work.valley_at);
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
    // The median step of normal noise is 0.954 sigma of a step, sqrt(2) sigma of a value.
    double noise = median(work.scratch, m) / 0.954 / std::sqrt(2.0);
    return {baseline, noise};
}

int32_t find_peaks(std::span<const int32_t> trace, const PeakSettings& settings, PeakWork& work,
                   std::span<ComputedPeak> out, bool& truncated) {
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
        smooth(trace, s.smoothing, work.smoothed, work.scratch);
        sm = work.smoothed;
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
        p.begin = walk_to(sm, top, -1, left_stop, levels.baseline + above / END_PART);
        p.end = walk_to(sm, top, 1, right_stop, levels.baseline + above / END_PART);
        p.area = area_above_line(trace, p.begin, p.end);
        p.size = NO_SIZE;
        p.standard_size = NO_SIZE;
    }
    return count;
}

}  // namespace capsift
