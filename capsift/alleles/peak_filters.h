// SPDX-License-Identifier: MIT
// The artefact filters of calling, small pure functions over a sample's computed peaks:
// stutter and -A/+A beside a larger peak of the same locus, pull-up from a far higher peak
// of another dye at the same scan, and spikes, which stand at the same scan in every dye.
// The ladder assignment uses the cross-dye ones too, so that neither takes such a peak for
// an allele.
#pragma once

#include <cstdint>

#include "record/computed_peaks.h"

namespace capsift {

inline constexpr int32_t SAME_SCAN = 3;               // scans apart that count as one scan
inline constexpr int32_t OFF_SCALE_SAME_SCAN = 6;     // ... for an off-scale peak
inline constexpr double PULL_UP_RATIO = 10.0;         // a peak this much higher pulls up
inline constexpr double OFF_SCALE_PULL_UP_RATIO = 2;  // ... or this much, when off-scale
inline constexpr double MINUS_A_RATIO = 0.30;         // of the larger peak, 1 bp away
inline constexpr double SIZE_TOLERANCE_BP = 0.5;      // of a stutter's or -A's distance
inline constexpr double SPIKE_HEIGHT_RATIO = 0.5;     // of the peak, another dye's at a spike

// The peaks of `dye` at a scan: the tallest within SAME_SCAN, and the tallest off-scale one
// within OFF_SCALE_SAME_SCAN; null where there is none.
struct NearScan {
    const ComputedPeak* tallest;
    const ComputedPeak* off_scale;
};
NearScan peaks_near_scan(const ComputedPeaks& peaks, int32_t dye, int32_t position);

// What the other dyes make of a peak of `dye`. A spike: every other dye of the sample (two
// at least) has a peak at its scan, one of them at least SPIKE_HEIGHT_RATIO as high (a peak
// far above all the others at its scan is the source of their pull-up, not a spike). Else a
// pull-up: another dye has a peak at its scan PULL_UP_RATIO times higher, or an off-scale one
// OFF_SCALE_PULL_UP_RATIO times higher; an off-scale peak is flat on top, where its maximum
// can fall a few scans from its pull-up's (or split in two), so its scan reaches
// OFF_SCALE_SAME_SCAN.
enum class CrossDye : int16_t { none = 0, spike, pull_up };
CrossDye cross_dye_artefact(const ComputedPeaks& peaks, int32_t dye, const ComputedPeak& peak);

// One repeat shorter than `larger` and below `ratio` of its height.
bool is_stutter(double size, int32_t height, double larger_size, int32_t larger_height,
                int32_t repeat_bp, double ratio);

// 1 bp shorter or longer than `larger` and below MINUS_A_RATIO of its height.
bool is_minus_a(double size, int32_t height, double larger_size, int32_t larger_height);

}  // namespace capsift
