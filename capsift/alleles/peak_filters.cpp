// SPDX-License-Identifier: MIT
// The artefact filters. A dye's computed peaks stand in position order, so the peak of
// another dye at a scan is found by a binary search: calling a locus looks across the dyes
// for a few peaks only.
#include "alleles/peak_filters.h"

#include <algorithm>
#include <cmath>

namespace capsift {

// The binary search needs the dye's peaks in ascending position. It starts at the lower edge of
// the wider off-scale window, and one walk then fills both results, so the same peak can be both.
NearScan peaks_near_scan(const ComputedPeaks& peaks, int32_t dye, int32_t position) {
    const ComputedPeak* row = peaks.rows[dye];
    const ComputedPeak* end = row + peaks.counts[dye];
    const ComputedPeak* at =
        std::lower_bound(row, end, position - OFF_SCALE_SAME_SCAN,
                         [](const ComputedPeak& p, int32_t scan) { return p.position < scan; });
    NearScan near{nullptr, nullptr};
    for (; at != end && at->position <= position + OFF_SCALE_SAME_SCAN; ++at) {
        bool same = at->position >= position - SAME_SCAN && at->position <= position + SAME_SCAN;
        // The strict comparison keeps the earlier of two equally high peaks.
        if (same && (near.tallest == nullptr || at->height > near.tallest->height)) {
            near.tallest = at;
        }
        if (at->off_scale && (near.off_scale == nullptr || at->height > near.off_scale->height)) {
            near.off_scale = at;
        }
    }
    return near;
}

CrossDye cross_dye_artefact(const ComputedPeaks& peaks, int32_t dye, const ComputedPeak& peak) {
    bool pull_up = false;
    // With fewer than three dyes, a match in the one other dye would already count as every dye.
    bool in_every_dye = peaks.dyes >= 3;
    int32_t tallest_other = 0;
    for (int32_t d = 0; d < peaks.dyes; ++d) {
        if (d == dye) {
            continue;
        }
        NearScan near = peaks_near_scan(peaks, d, peak.position);
        pull_up =
            pull_up ||
            (near.tallest != nullptr && near.tallest->height >= PULL_UP_RATIO * peak.height) ||
            (near.off_scale != nullptr &&
             near.off_scale->height >= OFF_SCALE_PULL_UP_RATIO * peak.height);
        in_every_dye = in_every_dye && near.tallest != nullptr;
        tallest_other =
            near.tallest != nullptr ? std::max(tallest_other, near.tallest->height) : tallest_other;
    }
    // Tested before pull-up, so a spike wins when both hold: for a peak of 100 with 1200 and 90 in
    // the other two dyes, the result is spike. With 40 and 30 it is none.
    if (in_every_dye && tallest_other >= SPIKE_HEIGHT_RATIO * peak.height) {
        return CrossDye::spike;
    }
    return pull_up ? CrossDye::pull_up : CrossDye::none;
}

bool is_stutter(double size, int32_t height, double larger_size, int32_t larger_height,
                int32_t repeat_bp, double ratio) {
    // The difference is signed, so only the shorter peak qualifies: with a repeat of 4, 180.2
    // against 184.0 is 0.2 off. Without the repeat check, a repeat of 0 would match peaks of
    // nearly equal size.
    return repeat_bp > 0 && std::fabs(larger_size - size - repeat_bp) <= SIZE_TOLERANCE_BP &&
           height < ratio * larger_height;
}

bool is_minus_a(double size, int32_t height, double larger_size, int32_t larger_height) {
    // The inner absolute value accepts either side, at distances from 0.5 to 1.5 bp.
    return std::fabs(std::fabs(larger_size - size) - 1.0) <= SIZE_TOLERANCE_BP &&
           height < MINUS_A_RATIO * larger_height;
}

}  // namespace capsift
