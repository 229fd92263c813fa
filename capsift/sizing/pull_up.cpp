// SPDX-License-Identifier: MIT
// The marking of bleed-through and pull-up. Another dye's signal at a peak is the
// highest value of the other dyes' traces within a few scans of its maximum (a clipped
// peak's top is flat and wide, so its own maximum can lie scans away). The standard's
// typical height comes from the peaks that no other dye shadows (a signal of half their
// height or more). Then a peak is
// - pull-up when it is low for a fragment (under a quarter of the typical height) and the
//   signal is PULL_UP_TIMES its height, or the peak lies in an off-scale region and the
//   signal is as high as the peak (the OffS regions do not say which dye was off scale:
//   a clipped standard peak is the standard's own);
// - bleed-through when it stands BLEED_TIMES the typical height or more and another
//   dye shadows it.
// A peak of a fragment's height under a tall peak of another dye is kept: it is the
// fragment, and the match needs it. (On the generated samples, whose sample peaks fall
// anywhere, fragments of 400 RFU stand under sample peaks ten times as high.)
#include "sizing/pull_up.h"

#include <algorithm>

namespace capsift {

namespace {

constexpr int32_t NEAR_SCANS = 3;     // of the maximum, where another dye's signal counts
constexpr int32_t PULL_UP_TIMES = 4;  // another dye's signal over a low peak's height
constexpr int32_t LOW_PART = 4;       // a peak under a quarter of the typical height is low
constexpr int32_t SHADOW_PART = 2;    // a signal of half the peak's height shadows it
constexpr int32_t BLEED_TIMES = 5;    // the typical height, for bleed-through
constexpr int32_t TYPICAL_RANK = 4;   // of the unshadowed peaks by height

int32_t other_signal(const ComputedPeak& p, int32_t dye, const DyeTraces& t) {
    int32_t highest = INT32_MIN;
    for (int32_t e = 0; e < t.dyes; ++e) {
        auto n = static_cast<int32_t>(t.trace[e].size());
        if (e == dye || n == 0) {
            continue;
        }
        int32_t from = std::clamp(p.position - NEAR_SCANS, 0, n - 1);
        int32_t to = std::clamp(p.position + NEAR_SCANS, 0, n - 1);
        for (int32_t x = from; x <= to; ++x) {
            highest = std::max(highest, t.trace[e][static_cast<size_t>(x)] - t.baseline[e]);
        }
    }
    return highest;
}

bool shadowed(int64_t height, int64_t signal) {
    return signal * SHADOW_PART >= height;
}

// The typical height of the standard's fragments: the TYPICAL_RANK-th tallest of the
// unshadowed peaks (0 when there are fewer). Not their median: where sample peaks
// shadow many fragments, the unshadowed ones are mostly low artefacts.
int64_t unshadowed_typical(std::span<const ComputedPeak> peaks, std::span<const int32_t> signals) {
    int32_t tallest[TYPICAL_RANK] = {};  // falling
    for (size_t k = 0; k < peaks.size(); ++k) {
        int32_t h = peaks[k].height;
        if (shadowed(h, signals[k]) || h <= tallest[TYPICAL_RANK - 1]) {
            continue;
        }
        int32_t at = TYPICAL_RANK - 1;
        for (; at > 0 && tallest[at - 1] < h; --at) {
            tallest[at] = tallest[at - 1];
        }
        tallest[at] = h;
    }
    return tallest[TYPICAL_RANK - 1];
}

bool pulled_up(const ComputedPeak& p, int64_t signal, int64_t typical) {
    const int64_t h = p.height;
    return h * LOW_PART < typical && (signal >= PULL_UP_TIMES * h || (p.off_scale && signal >= h));
}

bool bled_through(const ComputedPeak& p, int64_t signal, int64_t typical) {
    return typical > 0 && p.height >= BLEED_TIMES * typical && shadowed(p.height, signal);
}

}  // namespace

void mark_pull_up(std::span<const ComputedPeak> peaks, int32_t dye, const DyeTraces& traces,
                  std::span<int32_t> signals, const PullUpMarks& marks) {
    const size_t n =
        std::min({peaks.size(), signals.size(), marks.pulled.size(), marks.excluded.size()});
    for (size_t k = 0; k < n; ++k) {
        signals[k] = other_signal(peaks[k], dye, traces);
    }
    int64_t typical = unshadowed_typical(peaks.first(n), signals.first(n));
    for (size_t k = 0; k < n; ++k) {
        bool pulled = pulled_up(peaks[k], signals[k], typical);
        marks.pulled[k] = pulled ? 1 : 0;
        marks.excluded[k] = pulled || bled_through(peaks[k], signals[k], typical) ? 1 : 0;
    }
}

}  // namespace capsift
