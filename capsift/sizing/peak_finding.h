// SPDX-License-Identifier: MIT
// Peak finding in one dye's trace. A peak is a maximum of the (optionally smoothed)
// trace that reaches the calling threshold and rises above the valleys to its
// neighbours by a prominence and by a part of its height, at the sample's least
// separation from them; lesser maxima within a peak merge into it, so that the ripples
// of an unsmoothed trace do not split a peak in two. The threshold
// is the instrument's (the STAT record's) when the sample has one, else one that scales
// with the trace: its baseline plus seven times its noise, so that channels of very
// different heights both work and flat or saturated noise gives no peak.
#pragma once

#include <cstdint>
#include <span>

#include "record/computed_peaks.h"

namespace capsift {

struct PeakSettings {
    int32_t threshold;       // RFU; 0 for the threshold that scales with the trace
    int16_t smoothing;       // passes of the 1-2-1 smoothing, 0 to MAX_SMOOTHING
    int16_t min_width;       // scans from the maximum to half height, on the wider side
    int16_t separation = 0;  // scans: closer maxima are one peak (peak_separation)
    int32_t first = 0;       // the first position that a peak may have; the trace before
                             // it is not looked at (a primer front)
};

inline constexpr int16_t MAX_SMOOTHING = 3;

// Work space of one trace's length, made once for the run.
struct PeakWork {
    int32_t* smoothed;
    int32_t* scratch;
    int32_t* kept;     // positions of the peaks while they are merged
    int32_t* valleys;  // the lowest smoothed value between a kept peak and the one before
    int32_t* valley_at;
    uint8_t* reaches;  // of each block of values looked at together: 1 when one reaches the
                       // threshold, else 0
    // Of the last search: the least distance of two maxima that it took for two peaks.
    // A search with a separation no larger gives the same peaks.
    int32_t closest_parted;
    int32_t capacity;  // values of each of the other arrays
};

// 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_peak_work(PeakWork& work, int32_t capacity);
void free_peak_work(PeakWork& work);

// The robust level and noise of a trace: its median, and the spread of its
// scan-to-scan steps as a standard deviation (so that peaks do not count as noise).
struct TraceLevels {
    int32_t baseline;
    double noise;
};
TraceLevels trace_levels(std::span<const int32_t> trace, PeakWork& work);

// Finds the peaks of `trace` in position order into `out`; returns how many. More
// peaks than `out` holds: the first out.size() are kept and `truncated` is set.
int32_t find_peaks(std::span<const int32_t> trace, const PeakSettings& settings, PeakWork& work,
                   std::span<ComputedPeak> out, bool& truncated);

// The sample's least separation of two peaks, from the peaks found in one of its
// traces (best a clean one, the size standard's): two standard deviations of its narrow
// peaks, whose widths at half height are those of the lower quartile. Two Gaussian
// peaks closer than that show no valley between them, so two maxima closer than that are
// ripples of one peak. 0 when the trace has fewer than four peaks.
int16_t peak_separation(std::span<const int32_t> trace, std::span<const ComputedPeak> peaks,
                        PeakWork& work);

}  // namespace capsift
