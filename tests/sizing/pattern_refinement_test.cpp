// SPDX-License-Identifier: MIT
// The second look at a grown match, from tables of peaks along a straight mobility
// line (10 scans a base pair) and a typical height of 1000: a bump that growth took
// beside the primer front gives way to the tall peak where the line points, a peak
// taken off the place that the fragments on both sides foretell gives way to the
// peak of a fragment's height in place, and where the present peak is in place it
// stays, however tall the other is; spikes far above the typical height are no
// fragment.
#include "sizing/pattern_refinement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using namespace capsift;

constexpr double TYPICAL = 1000;

struct Case {
    const char* name;
    std::vector<double> sizes;
    std::vector<CandidatePeak> peaks;  // position order
    std::vector<int32_t> grown;        // the peak of each fragment, as growth left it
    std::vector<int32_t> refined;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

StandardFragments standard_of(const std::vector<double>& sizes) {
    StandardFragments standard{};
    standard.count = static_cast<int32_t>(sizes.size());
    std::copy(sizes.begin(), sizes.end(), standard.sizes);
    return standard;
}

class PatternRefinement : public ::testing::TestWithParam<Case> {};

TEST_P(PatternRefinement, ChoosesThePeakThatThePatternPointsTo) {
    const Case& c = GetParam();
    StandardFragments standard = standard_of(c.sizes);
    std::vector<int32_t> peak_of = c.grown;
    refine_by_pattern(c.peaks, standard, TYPICAL, peak_of.data());
    EXPECT_EQ(peak_of, c.refined);
}

const std::vector<double> FRONT = {20, 40, 60, 80, 100};
const std::vector<double> HUNDREDS = {100, 200, 300, 400, 500};

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternRefinement,
    ::testing::Values(
        // 40 and 60 bp foretell 20 bp at 1200; the fragment lies a fifth of the gap later.
        Case{"a_bump_beside_the_front_gives_way",
             FRONT,
             {{1200, 300}, {1240, 900}, {1400, 1000}, {1600, 1000}, {1800, 1000}, {2000, 1000}},
             {0, 2, 3, 4, 5},
             {1, 2, 3, 4, 5}},
        Case{"a_fragment_low_but_not_a_bump_stays",
             FRONT,
             {{1200, 400}, {1240, 900}, {1400, 1000}, {1600, 1000}, {1800, 1000}, {2000, 1000}},
             {0, 2, 3, 4, 5},
             {0, 2, 3, 4, 5}},
        Case{"a_spike_is_no_fragment",
             FRONT,
             {{1200, 300}, {1240, 5000}, {1400, 1000}, {1600, 1000}, {1800, 1000}, {2000, 1000}},
             {0, 2, 3, 4, 5},
             {0, 2, 3, 4, 5}},
        // The fragments around 300 bp foretell it at 4000; growth took an artefact three
        // tenths of the gap away.
        Case{"a_peak_off_the_pattern_gives_way",
             HUNDREDS,
             {{2000, 1000}, {3000, 1000}, {4000, 400}, {4300, 1000}, {5000, 1000}, {6000, 1000}},
             {0, 1, 3, 4, 5},
             {0, 1, 2, 4, 5}},
        Case{"a_taller_peak_near_a_fragment_in_place_does_not_win",
             HUNDREDS,
             {{2000, 1000}, {3000, 1000}, {4000, 400}, {4150, 1500}, {5000, 1000}, {6000, 1000}},
             {0, 1, 2, 4, 5},
             {0, 1, 2, 4, 5}},
        Case{"an_unmatched_fragment_stays_unmatched",
             HUNDREDS,
             {{2000, 1000}, {3000, 1000}, {4000, 1000}, {5000, 1000}, {6000, 1000}},
             {0, 1, UNMATCHED, 3, 4},
             {0, 1, UNMATCHED, 3, 4}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
