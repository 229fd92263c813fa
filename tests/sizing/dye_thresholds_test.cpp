// SPDX-License-Identifier: MIT
// The calling threshold of each dye: the peak search of a dye takes the threshold that the
// dye's own STAT record gives for that dye, so that dyes with different thresholds find
// different peaks in the same trace. Every other threshold of the records is far above the
// trace, so that a search that took another record, or another dye's entry, finds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "sizing/sizing_fixture.h"
#include "support/abif_builder.h"
#include "support/program_run.h"

namespace {

using namespace capsift;

constexpr int SCANS = 3000;
constexpr int DYES = 4;
constexpr int16_t OUT_OF_REACH = 30000;
// Four peaks of rising height, the same in every dye.
const double HEIGHTS[] = {100, 300, 600, 1200};
// The threshold of each dye, and the peaks it finds: those that reach it.
const int16_t THRESHOLDS[DYES] = {50, 200, 450, 900};
const int32_t FOUND[DYES] = {4, 3, 2, 1};

std::vector<int16_t> trace_of_four_peaks() {
    std::vector<int16_t> trace(SCANS, 0);
    for (int p = 0; p < 4; ++p) {
        const double centre = 500 + 600 * p;
        for (int x = 0; x < SCANS; ++x) {
            const double z = (x - centre) / 3.0;
            trace[x] =
                static_cast<int16_t>(trace[x] + std::lround(HEIGHTS[p] * std::exp(-z * z / 2)));
        }
    }
    return trace;
}

support::Image image_with_thresholds() {
    support::Image image;
    image.entries.push_back(support::short_value("Dye#", 1, DYES));
    const std::vector<int16_t> trace = trace_of_four_peaks();
    for (int d = 0; d < DYES; ++d) {
        image.entries.push_back(support::short_array("DATA", d + 1, trace));
        image.entries.push_back(support::short_array("DATA", d + 9, trace));
        support::StatRecord stat;
        stat.pkThresholds.fill(OUT_OF_REACH);
        stat.pkThresholds[d] = THRESHOLDS[d];
        stat.minPeakWith = 2;
        stat.smmothValue = 1;
        image.entries.push_back(support::stat_entry("STAT", d + 1, stat));
    }
    return image;
}

TEST(DyeThresholds, EachDyeFindsThePeaksThatReachItsOwnThreshold) {
    capsift_test::TempDir dir;
    const std::filesystem::path file = dir.path() / "sample.fsa";
    ASSERT_EQ(support::write_file(file, support::build(image_with_thresholds())), 0);
    auto f = sizing_test::read_sample(file);
    ASSERT_NE(f, nullptr);
    auto s = sizing_test::make_sizing();
    size_sample(*f, sizing_test::automatic(), *s);
    for (int d = 0; d < DYES; ++d) {
        EXPECT_EQ(f->computed_peaks.counts[d], FOUND[d]) << "dye " << d;
    }
}

}  // namespace
