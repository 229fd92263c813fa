// SPDX-License-Identifier: MIT
// Peak finding on traces built as spans: Gaussian peaks are found at their maxima, a
// flat trace and flat or saturated noise give none, a saturated (flat-topped) peak is
// found at the middle of its top, lesser maxima within a peak merge into it, a narrow
// spike is no peak, and more peaks than the capacity keep the first ones and say so.
#include "sizing/peak_finding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "support/synthetic_traces.h"

namespace {

using namespace capsift;

constexpr int32_t N = 4000;

struct Work {
    PeakWork work{};
    Work() { EXPECT_EQ(make_peak_work(work, N), 0); }
    ~Work() { free_peak_work(work); }
};

std::vector<int32_t> flat(int32_t level) {
    return std::vector<int32_t>(N, level);
}

void add_gaussian(std::vector<int32_t>& t, double centre, double height, double sigma) {
    for (int32_t x = 0; x < N; ++x) {
        double u = (x - centre) / sigma;
        t[x] += static_cast<int32_t>(std::lround(height * std::exp(-0.5 * u * u)));
    }
}

std::vector<int32_t> noise(int32_t level, int32_t spread, uint64_t seed) {
    support::Rng rng{seed};
    std::vector<int32_t> t(N);
    for (int32_t& v : t) {
        v = level + support::random_between(rng, -spread, spread);
    }
    return t;
}

struct Case {
    const char* name;
    std::vector<int32_t> trace;
    PeakSettings settings;
    std::vector<int32_t> positions;  // expected, within a scan
};

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"flat", flat(0), {0, 1, 2}, {}});
    c.push_back({"flat_high", flat(20000), {50, 0, 2}, {}});
    c.push_back({"flat_noise", noise(40, 8, 1), {0, 1, 2}, {}});
    c.push_back({"flat_noise_under_threshold", noise(10, 8, 2), {50, 0, 2}, {}});
    c.push_back({"saturated_noise", noise(32000, 767, 3), {0, 1, 2}, {}});
    std::vector<int32_t> three = noise(0, 5, 4);
    add_gaussian(three, 500, 1000, 3);
    add_gaussian(three, 1500, 120, 4);
    add_gaussian(three, 3000, 30000, 3);
    c.push_back({"three_peaks", three, {0, 1, 2}, {500, 1500, 3000}});
    c.push_back({"three_peaks_stat", three, {50, 2, 2}, {500, 1500, 3000}});
    std::vector<int32_t> clipped = flat(0);
    add_gaussian(clipped, 2000, 90000, 4);
    for (int32_t& v : clipped) {
        v = std::min(v, 32767);
    }
    c.push_back({"saturated_peak", clipped, {0, 1, 2}, {2000}});
    std::vector<int32_t> shoulder = flat(0);
    add_gaussian(shoulder, 1000, 1000, 6);
    shoulder[1004] += 3;  // a ripple on its flank
    c.push_back({"ripple_merges", shoulder, {50, 0, 2}, {1000}});
    std::vector<int32_t> spike = flat(0);
    add_gaussian(spike, 700, 500, 4);
    spike[2500] = 400;
    c.push_back({"spike_is_no_peak", spike, {50, 0, 2}, {700}});
    return c;
}

TEST(PeakFinding, FindsThePeaksOfSyntheticTraces) {
    Work w;
    std::vector<ComputedPeak> out(100);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        bool truncated = true;
        int32_t n = find_peaks(c.trace, c.settings, w.work, out, truncated);
        EXPECT_FALSE(truncated);
        ASSERT_EQ(n, static_cast<int32_t>(c.positions.size()));
        for (int32_t k = 0; k < n; ++k) {
            const ComputedPeak& p = out[k];
            EXPECT_NEAR(p.position, c.positions[k], 1) << k;
            EXPECT_EQ(p.height, c.trace[p.position]);
            EXPECT_LT(p.begin, p.position);
            EXPECT_GT(p.end, p.position);
            EXPECT_GT(p.area, 0);
            EXPECT_EQ(p.size, NO_SIZE);
            EXPECT_EQ(p.standard_size, NO_SIZE);
        }
    }
}

// The area is the trace over begin..end above the line joining its two ends; for a lone
// Gaussian peak, whose ends lie at a twentieth of its height, most of its integral.
TEST(PeakFinding, AreaAboveTheLineJoiningTheEnds) {
    Work w;
    std::vector<int32_t> t = flat(0);
    add_gaussian(t, 1000, 1000, 5);
    std::vector<ComputedPeak> out(4);
    bool truncated = false;
    ASSERT_EQ(find_peaks(t, {50, 0, 2}, w.work, out, truncated), 1);
    const ComputedPeak& p = out[0];
    double sum = 0;
    for (int32_t x = p.begin; x <= p.end; ++x) {
        double line = t[p.begin] + (t[p.end] - t[p.begin]) * (x - p.begin) /
                                       static_cast<double>(p.end - p.begin);
        sum += std::max(0.0, t[x] - line);
    }
    EXPECT_EQ(p.area, std::lround(sum));
    double integral = 1000 * 5 * std::sqrt(2 * std::numbers::pi);
    EXPECT_NEAR(static_cast<double>(p.area), integral, 0.15 * integral);
}

TEST(PeakFinding, MorePeaksThanTheCapacityKeepTheFirst) {
    Work w;
    std::vector<int32_t> t = flat(0);
    for (int32_t k = 0; k < 20; ++k) {
        add_gaussian(t, 100 + 150 * k, 500, 3);
    }
    std::vector<ComputedPeak> out(5);
    bool truncated = false;
    ASSERT_EQ(find_peaks(t, {50, 0, 2}, w.work, out, truncated), 5);
    EXPECT_TRUE(truncated);
    EXPECT_NEAR(out[4].position, 700, 1);
}

}  // namespace
