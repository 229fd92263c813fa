// SPDX-License-Identifier: MIT
// Peak finding on traces built as spans: Gaussian peaks are found at their maxima, a
// flat trace and flat or saturated noise give none, a saturated (flat-topped) peak is
// found at the middle of its top, lesser maxima within a peak merge into it (a ripple, a
// top split by a shallow valley or closer than the separation), a narrow spike is no
// peak, and more peaks than the capacity keep the first ones and say so; the noise is
// the standard deviation of Gaussian noise, the separation two of a peak's; and the peaks
// are those of the plain search that looks at every value.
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

// A trace of Gaussian noise of standard deviation `sigma` about `level`.
std::vector<int32_t> gaussian_noise(int32_t level, double sigma, uint64_t seed) {
    support::Rng rng{seed};
    std::vector<int32_t> t(N);
    for (int32_t& v : t) {
        double u1 = (support::random_between(rng, 0, 1 << 30) + 1.0) / ((1 << 30) + 2.0);
        double u2 = support::random_between(rng, 0, 1 << 30) / static_cast<double>(1 << 30);
        double z = std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
        v = level + static_cast<int32_t>(std::lround(sigma * z));
    }
    return t;
}

// One peak whose top is cut by a narrow dip of `depth` (a part of its height) into two
// maxima, as the noise of an unsmoothed trace does.
std::vector<int32_t> split_peak(double depth) {
    std::vector<int32_t> t = flat(0);
    add_gaussian(t, 1000, 1000, 5);
    add_gaussian(t, 1000, -depth * 1000, 1.2);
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
    // Maxima with a shallow valley between them are one peak; with a deeper one, two,
    // unless they lie closer than the separation (the first of two equal ones stays).
    c.push_back({"split_top_shallow_valley", split_peak(0.1), {50, 0, 2}, {1000}});
    c.push_back({"split_top_deeper_valley", split_peak(0.3), {50, 0, 2}, {998, 1002}});
    c.push_back({"split_top_closer_than_the_separation", split_peak(0.3), {50, 0, 2, 8}, {998}});
    std::vector<int32_t> pair = flat(0);
    add_gaussian(pair, 1000, 1000, 3);
    add_gaussian(pair, 1010, 800, 3);
    c.push_back({"close_pair_at_the_separation", pair, {50, 0, 2, 10}, {1000, 1010}});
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

// The noise is the standard deviation of the trace's values, which its steps measure.
TEST(PeakFinding, NoiseIsTheStandardDeviationOfGaussianNoise) {
    Work w;
    for (double sigma : {3.0, 10.0, 40.0}) {
        TraceLevels levels = trace_levels(gaussian_noise(500, sigma, 5), w.work);
        EXPECT_NEAR(levels.noise, sigma, 0.08 * sigma) << sigma;
        EXPECT_NEAR(levels.baseline, 500, 0.1 * sigma) << sigma;
    }
}

// The separation is two standard deviations of the narrow peaks, measured over the
// ripples that split a top.
TEST(PeakFinding, SeparationIsTwoStandardDeviationsOfTheNarrowPeaks) {
    Work w;
    std::vector<ComputedPeak> out(20);
    for (double sigma : {1.5, 3.0, 6.0}) {
        std::vector<int32_t> t = flat(0);
        for (int32_t k = 0; k < 8; ++k) {
            add_gaussian(t, 200 + 400 * k, 1000 + 300 * k, k < 6 ? sigma : 3 * sigma);
            add_gaussian(t, 200 + 400 * k, -100, 1.0);
        }
        bool truncated = false;
        int32_t n = find_peaks(t, {50, 0, 1}, w.work, out, truncated);
        ASSERT_EQ(n, 8) << sigma;
        EXPECT_NEAR(peak_separation(t, {out.data(), static_cast<size_t>(n)}, w.work), 2 * sigma, 1)
            << sigma;
    }
    std::vector<int32_t> t = flat(0);
    add_gaussian(t, 1000, 1000, 3);
    std::vector<ComputedPeak> one(1);
    bool truncated = false;
    ASSERT_EQ(find_peaks(t, {50, 0, 1}, w.work, one, truncated), 1);
    EXPECT_EQ(peak_separation(t, one, w.work), 0) << "too few peaks to measure";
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

// The trace before the first position is not looked at: a primer front there gives no
// peak, and the peaks after it are those of the whole trace, at their own positions.
TEST(PeakFinding, NoPeakBeforeTheFirstPosition) {
    Work w;
    std::vector<int32_t> t = flat(0);
    add_gaussian(t, 150, 9000, 25);
    for (int32_t k = 0; k < 6; ++k) {
        add_gaussian(t, 600 + 500 * k, 700, 3);
    }
    std::vector<ComputedPeak> whole(20);
    std::vector<ComputedPeak> after(20);
    bool truncated = false;
    ASSERT_EQ(find_peaks(t, {50, 1, 2}, w.work, whole, truncated), 7);
    PeakSettings settings{50, 1, 2};
    settings.first = 400;
    ASSERT_EQ(find_peaks(t, settings, w.work, after, truncated), 6);
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(after[k].position, whole[k + 1].position) << k;
        EXPECT_EQ(after[k].begin, whole[k + 1].begin) << k;
        EXPECT_EQ(after[k].end, whole[k + 1].end) << k;
        EXPECT_EQ(after[k].area, whole[k + 1].area) << k;
    }
    settings.first = N + 10;
    EXPECT_EQ(find_peaks(t, settings, w.work, after, truncated), 0) << "past the trace";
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

// The peaks of the plain search, which looks at every value in turn and keeps the lowest
// value since the last maximum as it goes: find_peaks gives the same, position, begin
// and end, on traces of close and lone, narrow and wide, flat-topped and tiny peaks,
// unsmoothed ones whose noise ripples the tops among them, with and without a separation.
// With the instrument's threshold, whose levels the test knows.
struct PlainSearch {
    std::vector<int64_t> s;
    int64_t threshold;
    int64_t prominence;
    int32_t separation;
    std::vector<int32_t> kept, valleys, valley_at;
    int64_t carry = INT64_MAX, low = INT64_MAX;
    int32_t carry_at = 0, low_at = 0;

    // Far enough apart, and the lower rises above the valley by the prominence and by an
    // eighth of its height.
    bool two_peaks(int32_t left, int32_t right, int64_t valley) const {
        int64_t lower = std::min(s[left], s[right]);
        return right - left >= separation && lower - valley >= prominence &&
               8 * (lower - valley) >= lower;
    }

    void take(int32_t top) {
        int64_t valley = std::min(carry, low);
        int32_t at = carry < low ? carry_at : low_at;
        bool absorbed = false;
        while (!kept.empty() && !two_peaks(kept.back(), top, valley)) {
            if (s[top] <= s[kept.back()]) {
                absorbed = true;
                break;
            }
            if (valleys.back() < valley) {
                valley = valleys.back();
                at = valley_at.back();
            }
            kept.pop_back();
            valleys.pop_back();
            valley_at.pop_back();
        }
        if (absorbed) {
            carry = valley;
            carry_at = at;
        } else {
            kept.push_back(top);
            valleys.push_back(static_cast<int32_t>(valley));
            valley_at.push_back(at);
            carry = INT64_MAX;
        }
        low = INT64_MAX;
    }

    int32_t walk(int32_t x, int32_t step, int32_t stop, int64_t level) const {
        while (x != stop && s[x + step] > level) {
            x += step;
        }
        return x;
    }
};

std::vector<ComputedPeak> plain_peaks(const std::vector<int32_t>& t, const PeakSettings& settings) {
    auto n = static_cast<int32_t>(t.size());
    PlainSearch p{std::vector<int64_t>(t.begin(), t.end()), 0, 0, settings.separation, {}, {}, {}};
    for (int16_t pass = 0; pass < settings.smoothing; ++pass) {
        std::vector<int64_t> next(p.s.size());
        for (int32_t i = 0; i < n; ++i) {
            next[i] = i == 0 || i == n - 1 ? 4 * p.s[i] : p.s[i - 1] + 2 * p.s[i] + p.s[i + 1];
        }
        p.s = next;
    }
    int64_t scale = int64_t{1} << (2 * settings.smoothing);
    p.threshold = settings.threshold * scale;
    p.prominence = std::max(settings.threshold / 4, 1) * scale;
    for (int32_t i = 1; i + 1 < n;) {
        if (p.s[i] < p.low) {
            p.low = p.s[i];
            p.low_at = i;
        }
        if (p.s[i] < p.threshold || p.s[i] <= p.s[i - 1]) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j + 1 < n && p.s[j + 1] == p.s[i]) {
            ++j;
        }
        if (j + 1 < n && p.s[j + 1] < p.s[i]) {
            p.take((i + j) / 2);
        }
        i = j + 1;
    }
    std::vector<ComputedPeak> peaks;
    auto kept = static_cast<int32_t>(p.kept.size());
    for (int32_t k = 0; k < kept; ++k) {
        int32_t top = p.kept[k];
        int32_t left = k > 0 ? std::min(p.valley_at[k], top) : 0;
        int32_t right = k + 1 < kept ? std::max(p.valley_at[k + 1], top) : n - 1;
        int64_t above = p.s[top];
        int32_t half_width = std::max(top - p.walk(top, -1, left, above / 2),
                                      p.walk(top, 1, right, above / 2) - top);
        if (half_width + 1 >= settings.min_width) {
            peaks.push_back({top, t[top], p.walk(top, -1, left, above / 20),
                             p.walk(top, 1, right, above / 20), 0, NO_SIZE, NO_SIZE, false});
        }
    }
    return peaks;
}

// Peaks of every kind on a noisy baseline; some pairs close enough that the trace does
// not fall far between them, some cut flat at a saturation level.
std::vector<int32_t> busy_trace(int32_t length, uint64_t seed) {
    support::Rng rng{seed};
    std::vector<int32_t> t = noise(0, 6, seed);
    for (int32_t k = 0; k < 60; ++k) {
        double centre = support::random_between(rng, 0, N - 1);
        double height = support::random_between(rng, 5, 4000);
        double sigma = support::random_between(rng, 5, 60) / 10.0;
        add_gaussian(t, centre, height, sigma);
        if (k % 3 == 0) {
            add_gaussian(t, centre + support::random_between(rng, 3, 12), height * 0.7, sigma);
        }
    }
    int32_t saturation = support::random_between(rng, 1500, 6000);
    for (int32_t& v : t) {
        v = std::min(v, saturation);
    }
    t.resize(static_cast<size_t>(length));
    return t;
}

TEST(PeakFinding, TheSameAsThePlainSearchThatLooksAtEveryValue) {
    Work w;
    std::vector<ComputedPeak> out(PEAK_DATA_LENGTH);
    const int32_t lengths[] = {N, N - 5, 37, 18, 17, 3};
    const PeakSettings settings[] = {{150, 1, 2, 0}, {50, 0, 2, 9}, {50, 0, 2, 0},
                                     {20, 2, 1, 4},  {1, 3, 0, 0},  {400, 1, 3, 3}};
    uint64_t seed = 10;
    for (int32_t length : lengths) {
        for (const PeakSettings& s : settings) {
            std::vector<int32_t> t = busy_trace(length, ++seed);
            SCOPED_TRACE(testing::Message()
                         << "length " << length << ", threshold " << s.threshold << ", smoothing "
                         << s.smoothing << ", separation " << s.separation);
            bool truncated = true;
            int32_t n = find_peaks(t, s, w.work, out, truncated);
            std::vector<ComputedPeak> expected = plain_peaks(t, s);
            EXPECT_FALSE(truncated);
            ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
            for (int32_t k = 0; k < n; ++k) {
                EXPECT_EQ(out[k].position, expected[k].position) << k;
                EXPECT_EQ(out[k].height, expected[k].height) << k;
                EXPECT_EQ(out[k].begin, expected[k].begin) << k;
                EXPECT_EQ(out[k].end, expected[k].end) << k;
            }
        }
    }
}

// A search with a separation no larger than the least distance of the maxima that a
// search without one kept apart gives the same peaks; one a scan larger parts fewer.
TEST(PeakFinding, ASeparationUpToTheClosestPartedMaximaChangesNothing) {
    Work w;
    std::vector<ComputedPeak> without(PEAK_DATA_LENGTH);
    std::vector<ComputedPeak> with(PEAK_DATA_LENGTH);
    int32_t changed = 0;
    for (uint64_t seed = 40; seed < 60; ++seed) {
        std::vector<int32_t> t = busy_trace(N, seed);
        PeakSettings s{50, 0, 2};
        bool truncated = false;
        int32_t n = find_peaks(t, s, w.work, without, truncated);
        const int32_t closest = w.work.closest_parted;
        ASSERT_LT(closest, INT32_MAX) << seed;
        s.separation = static_cast<int16_t>(closest);
        ASSERT_EQ(find_peaks(t, s, w.work, with, truncated), n) << seed;
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_EQ(with[k].position, without[k].position) << seed << " " << k;
            EXPECT_EQ(with[k].begin, without[k].begin) << seed << " " << k;
            EXPECT_EQ(with[k].end, without[k].end) << seed << " " << k;
        }
        s.separation = static_cast<int16_t>(closest + 1);
        int32_t fewer = find_peaks(t, s, w.work, with, truncated);
        changed += fewer != n || !std::equal(with.begin(), with.begin() + n, without.begin(),
                                             [](const ComputedPeak& a, const ComputedPeak& b) {
                                                 return a.position == b.position &&
                                                        a.begin == b.begin && a.end == b.end;
                                             });
    }
    EXPECT_GT(changed, 0) << "a separation beyond the closest pair changes some trace's peaks";
}

}  // namespace
