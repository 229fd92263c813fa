// SPDX-License-Identifier: MIT
// The plausibility check on matches laid out by hand: every fragment of a standard
// matched to a peak on a straight mobility line (ten scans a base pair), and a few more
// peaks of the standard dye where a case puts them. What the check makes of the peaks
// beside a left-out fragment and beyond the matched fragments: a primer front and the
// fragments beyond a range are accounted for; the rest of a longer standard, which a
// few sizes fitted to a run of its fragments leave beside them, is not.
#include "sizing/match_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace capsift;

constexpr int32_t TRACE = 12000;
constexpr int32_t HEIGHT = 1000;
// Artefacts of a quarter of the fragments' height, as generated samples show beside
// their standard: below what counts as strong.
constexpr int32_t FAINT = HEIGHT / 4;

int32_t scan_of(double size) {
    return static_cast<int32_t>(1000 + 10 * size);
}

struct Case {
    const char* name;
    std::vector<double> sizes;                  // of the standard, every one matched
    std::vector<int32_t> matched_at = {};       // the matched peaks' scans, else scan_of
    std::vector<double> left_out = {};          // of the standard's definition
    int32_t above_range = 0;                    // fragments of the definition above a range
    std::vector<int32_t> more_peaks = {};       // unmatched peaks, of more_height
    std::vector<int32_t> matched_heights = {};  // of the matched peaks, else HEIGHT
    int32_t more_height = HEIGHT;               // of the unmatched peaks
    std::vector<int32_t> faint_peaks = {};      // unmatched peaks of FAINT height
    MatchFault fault = MatchFault::none;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

MatchFault check(const Case& c) {
    StandardFragments standard{};
    standard.count = static_cast<int32_t>(c.sizes.size());
    std::copy(c.sizes.begin(), c.sizes.end(), standard.sizes);
    standard.left_out_count = static_cast<int32_t>(c.left_out.size());
    std::copy(c.left_out.begin(), c.left_out.end(), standard.left_out);
    standard.above_range = c.above_range;
    std::vector<ComputedPeak> peaks;
    for (size_t f = 0; f < c.sizes.size(); ++f) {
        int32_t at = c.matched_at.empty() ? scan_of(c.sizes[f]) : c.matched_at[f];
        int32_t height = c.matched_heights.empty() ? HEIGHT : c.matched_heights[f];
        peaks.push_back({at, height, at - 5, at + 5, 0, NO_SIZE, NO_SIZE, false});
    }
    for (int32_t at : c.more_peaks) {
        peaks.push_back({at, c.more_height, at - 5, at + 5, 0, NO_SIZE, NO_SIZE, false});
    }
    for (int32_t at : c.faint_peaks) {
        peaks.push_back({at, FAINT, at - 5, at + 5, 0, NO_SIZE, NO_SIZE, false});
    }
    std::sort(peaks.begin(), peaks.end(),
              [](const ComputedPeak& a, const ComputedPeak& b) { return a.position < b.position; });
    StandardMatch match{};
    match.matched = standard.count;
    for (int32_t f = 0; f < standard.count; ++f) {
        int32_t at = c.matched_at.empty() ? scan_of(c.sizes[f]) : c.matched_at[f];
        for (size_t j = 0; j < peaks.size(); ++j) {
            match.peak_of[f] = peaks[j].position == at ? static_cast<int32_t>(j) : match.peak_of[f];
        }
    }
    std::vector<uint8_t> pulled(peaks.size(), 0);
    return check_match(peaks, pulled, standard, match, TRACE);
}

class MatchCheck : public ::testing::TestWithParam<Case> {};

TEST_P(MatchCheck, RefusesWhatTheStandardDoesNotAccountFor) {
    EXPECT_EQ(check(GetParam()), GetParam().fault);
}

const std::vector<double> SIX = {100, 200, 300, 400, 500, 600};

// 24 fragments, every 20 bp from 100 bp.
std::vector<double> twenty_four() {
    std::vector<double> sizes;
    for (int k = 0; k < 24; ++k) {
        sizes.push_back(100 + 20 * k);
    }
    return sizes;
}
// 7.5 scans a base pair between 300 and 380 bp, ten elsewhere: the 350 bp fragment that
// the standard leaves out is foretold at 4375, and its window reaches past the 380 bp peak.
const std::vector<double> BENT = {100, 200, 300, 380, 480, 580};
const std::vector<int32_t> BENT_AT = {2000, 3000, 4000, 4600, 5600, 6600};

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchCheck,
    ::testing::Values(
        Case{.name = "clean", .sizes = SIX},
        Case{.name = "one_stray_peak_between", .sizes = SIX, .more_peaks = {2500}},
        Case{.name = "a_peak_at_a_left_out_fragment",
             .sizes = BENT,
             .matched_at = BENT_AT,
             .left_out = {350},
             .more_peaks = {2500, 4350}},
        Case{.name = "a_peak_past_the_neighbour_of_a_left_out_fragment",
             .sizes = BENT,
             .matched_at = BENT_AT,
             .left_out = {350},
             .more_peaks = {2500, 4650},
             .fault = MatchFault::unmatched_peaks},
        Case{.name = "a_primer_front_right_before_the_first_fragment",
             .sizes = SIX,
             .more_peaks = {1500, 1800, 1900}},
        Case{.name = "one_peak_at_the_start_of_the_trace", .sizes = SIX, .more_peaks = {100}},
        Case{.name = "the_rest_of_a_standard_before_the_run",
             .sizes = {400, 500, 600, 700},
             .more_peaks = {2000, 3000, 4000},
             .fault = MatchFault::peaks_beyond},
        Case{.name = "the_rest_of_a_standard_after_the_run",
             .sizes = SIX,
             .more_peaks = {8000, 9000, 10000},
             .fault = MatchFault::peaks_beyond},
        Case{.name = "two_peaks_after_a_short_standard",
             .sizes = SIX,
             .more_peaks = {8000, 9000},
             .fault = MatchFault::peaks_beyond},
        Case{.name = "two_peaks_after_a_long_standard",
             .sizes = twenty_four(),
             .more_peaks = {8000, 9000}},
        Case{.name = "the_fragments_beyond_a_range",
             .sizes = SIX,
             .above_range = 3,
             .more_peaks = {8000, 9000, 10000}},
        Case{.name = "faint_artefacts_beside_the_fragments_beyond_a_range",
             .sizes = SIX,
             .above_range = 3,
             .more_peaks = {8000, 9000, 10000},
             .faint_peaks = {7500, 8500, 9500}},
        // A few sizes on three primer-front peaks and one fragment: the fragments left
        // between them are strong against the lower heights, not against the median.
        Case{.name = "primer_peaks_taken_with_a_fragment",
             .sizes = {100, 110, 130, 600},
             .more_peaks = {3000, 4000, 5000, 6000},
             .matched_heights = {6000, 7000, 7200, 1700},
             .more_height = 1200,
             .fault = MatchFault::unmatched_peaks}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
