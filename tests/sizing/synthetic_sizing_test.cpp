// SPDX-License-Identifier: MIT
// Sizing of synthetic samples built by the ABIF builder: a standard dye whose Gaussian
// peaks lie along a known mobility curve, sample peaks at known sizes in another dye,
// and the odd cases of real runs (noise, a missing first fragment, a primer peak and an
// artefact, a saturated, a very low and a very high fragment, a flat channel, tops split
// into two maxima, a bump beside the first fragment, GeneScan 600 with the first
// fragment beyond the straight line's window where the mobility bends beside the primer
// front, a tall artefact beside a low fragment, bleed-through from an off-scale dye, a
// standard that the file names wrongly or not at all). Each case is read by the reader
// and sized, and every sample peak must come out within the case's tolerance of its true
// size, every matched fragment on its own peak. The cases that must not be sized (a
// wrong standard forced, a file of sizes in no relation to the trace, noise, a dye of
// sample peaks named as the standard's) must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "sizing/sizing_fixture.h"
#include "support/abif_builder.h"
#include "support/program_run.h"
#include "support/synthetic_traces.h"

namespace {

using namespace capsift;

constexpr int SCANS = 11000;
constexpr int DYES = 4;
constexpr int STANDARD_DYE = DYES - 1;
constexpr double SIGMA = 3.0;  // scans, of every peak
const std::vector<double> GS500 = {35,  50,  75,  100, 139, 150, 160, 200,
                                   250, 300, 340, 350, 400, 450, 490, 500};
const std::vector<double> GS600 = {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214,
                                   220, 240, 250, 260, 280, 300, 314, 320, 340, 360, 380, 400,
                                   414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
constexpr double ARTEFACT_AFTER = 200;  // scans, a third of the gap of 300 to 340 bp
const std::vector<double> SAMPLE_SIZES = {62.4, 118.0, 187.5, 263.2, 321.7, 415.0, 477.3};

// The known mobility curve: scan of a fragment of `size` base pairs, steeper for the
// small fragments, as in a capillary.
double scan_of(double size) {
    return 600 + 14.0 * size + 1800.0 * (1.0 - std::exp(-size / 90.0));
}

struct Case {
    const char* name;
    std::string standard_name = "GS500ROX-250";  // StdF; empty for none
    std::vector<double> fragments = GS500;       // of the standard in the trace
    double fragment_height = 1200;
    double first_height = 0;  // of the first fragment, when not the others'
    std::vector<double> sample_sizes = SAMPLE_SIZES;
    const char* forced = nullptr;           // "-size NAME"
    std::vector<double> forced_sizes = {};  // "-size FILE"
    double front_shift = 0;  // scans the first fragment lies before the mobility curve
    // Scans by which the mobility curve bends beside the primer front: the first
    // fragments lie later by this much, falling off over 15 bp, so the slope there is
    // flatter than above them.
    double front_bend = 0;
    double front_bump = 0;  // RFU of a bump just after where the two above foretell the first
    // bp of a fragment at half the others' height, with a peak half again as tall as they
    // are ARTEFACT_AFTER scans after it
    double artefact = 0;
    bool bleed = false;          // off-scale peaks of dye 2 that bleed into the standard dye
    bool noise_only = false;     // the standard dye holds strong noise and nothing else
    bool ladder_sample = false;  // dye 0 holds a ladder of peaks every 4 bp
    int32_t stat_standard_dye = STANDARD_DYE + 1;  // the STAT record's dyeStdNum
    StandardSource from = StandardSource::file;
    int missing_first = 0;  // leading fragments left out of the trace
    bool noise = false;
    bool primer = false;   // a tall broad primer peak and an artefact between fragments
    double saturated = 0;  // the size of a fragment far above the trace's range, or 0
    double low = 0;        // the size of a fragment at a twentieth of the others
    double high = 0;       // the size of a fragment at ten times the others
    bool flat_standard = false;
    bool stat = false;  // a STAT record with the instrument's thresholds and standard
    // Every peak's top cut by a narrow dip into two maxima three scans apart, as the noise
    // of a trace that the STAT record says is unsmoothed does.
    bool split = false;
    SizingOutcome outcome = SizingOutcome::sized;
    // bp; the curve's own error across the 200-300 bp gap (250 left out) is 0.13 bp here.
    double tolerance = 0.15;
};

// The scan of a fragment of `size` base pairs in the case's trace.
double case_scan(const Case& c, double size) {
    return scan_of(size) + c.front_bend * std::exp(-size / 15.0);
}

// The scan of a standard fragment in the case's trace.
double fragment_scan(const Case& c, double size) {
    return case_scan(c, size) - (size == c.fragments.front() ? c.front_shift : 0);
}

// Where a straight line through the second and third fragment foretells the first.
double straight_line_first(const Case& c) {
    const std::vector<double>& f = c.fragments;
    double second = fragment_scan(c, f[1]);
    return second - (f[1] - f[0]) * (fragment_scan(c, f[2]) - second) / (f[2] - f[1]);
}

// Peaks of dye 2 clipped at the top of the scale, in the primer front before the first
// fragment, as many as would make the standard's typical height theirs.
const std::vector<double> BLEED_SIZES = {4, 7, 10, 13, 16, 19, 22, 25, 28, 31};

void add_peak(std::vector<double>& trace, double centre, double height, double sigma) {
    for (int x = 0; x < SCANS; ++x) {
        double u = (x - centre) / sigma;
        if (std::fabs(u) < 8) {
            trace[x] += height * std::exp(-0.5 * u * u);
        }
    }
}

void add_case_peak(const Case& c, std::vector<double>& trace, double centre, double height) {
    add_peak(trace, centre, height, SIGMA);
    if (c.split) {
        add_peak(trace, centre, -0.3 * height, 1.0);
    }
}

std::vector<double> standard_trace(const Case& c) {
    std::vector<double> trace(SCANS, 0.0);
    if (c.flat_standard || c.noise_only) {
        return trace;
    }
    for (size_t i = static_cast<size_t>(c.missing_first); i < c.fragments.size(); ++i) {
        double size = c.fragments[i];
        double height = i == 0 && c.first_height > 0 ? c.first_height : c.fragment_height;
        height = size == c.low ? 60 : size == c.high ? 12000 : height;
        height = size == c.saturated ? 90000 : size == c.artefact ? height / 2 : height;
        add_case_peak(c, trace, fragment_scan(c, size), height);
    }
    if (c.front_bump > 0) {
        add_peak(trace, straight_line_first(c) + 10, c.front_bump, SIGMA);
    }
    if (c.artefact > 0) {
        add_peak(trace, case_scan(c, c.artefact) + ARTEFACT_AFTER, 1.5 * c.fragment_height, SIGMA);
    }
    for (double size : c.bleed ? BLEED_SIZES : std::vector<double>{}) {
        add_peak(trace, scan_of(size), 7000, SIGMA + 1);
    }
    if (c.primer) {
        add_peak(trace, scan_of(20), 9000, 25);
        add_peak(trace, (scan_of(150) + scan_of(160)) / 2 + 11, 400, SIGMA);
    }
    return trace;
}

std::vector<double> sample_trace(const Case& c) {
    std::vector<double> trace(SCANS, 0.0);
    for (double size : c.sample_sizes) {
        add_case_peak(c, trace, case_scan(c, size), 800);
    }
    for (double size = 100; c.ladder_sample && size <= 340; size += 4) {
        bool between_loci = (size > 140 && size < 160) || (size > 220 && size < 240);
        if (!between_loci) {
            add_peak(trace, scan_of(size), 1000, SIGMA);
        }
    }
    return trace;
}

std::vector<double> bleed_source() {
    std::vector<double> trace(SCANS, 0.0);
    for (double size : BLEED_SIZES) {
        add_peak(trace, scan_of(size), 60000, SIGMA + 1);
    }
    return trace;
}

std::vector<int16_t> quantised(const std::vector<double>& trace, int noise, support::Rng& rng) {
    std::vector<int16_t> out;
    for (double v : trace) {
        double n = noise > 0 ? support::random_between(rng, -noise, noise) : 0;
        out.push_back(static_cast<int16_t>(std::clamp(std::lround(v + n), -32768L, 32767L)));
    }
    return out;
}

support::Image case_image(const Case& c) {
    support::Image image;
    image.entries.push_back(support::short_value("Dye#", 1, DYES));
    support::Rng rng{7};
    const int numbers[DYES] = {9, 10, 11, 12};
    for (int d = 0; d < DYES; ++d) {
        std::vector<double> trace(SCANS, 0.0);
        trace = d == 0 ? sample_trace(c) : d == STANDARD_DYE ? standard_trace(c) : trace;
        trace = d == 2 && c.bleed ? bleed_source() : trace;
        // Dye 1 stays flat, and so does dye 2 but for bleeding: a flat channel has no peak.
        int noise = c.noise && d != 1 ? 12 : 0;
        noise = c.noise_only && d == STANDARD_DYE ? 400 : noise;
        image.entries.push_back(
            support::short_array("DATA", numbers[d], quantised(trace, noise, rng)));
        image.entries.push_back(support::short_array("DATA", d + 1, quantised(trace, 0, rng)));
        if (c.bleed) {
            std::vector<support::OffScaleRegion> regions;
            for (double size : BLEED_SIZES) {
                auto at = static_cast<int32_t>(std::lround(scan_of(size)));
                regions.push_back({at - 4, at + 4});
            }
            image.entries.push_back(support::off_scale("OffS", d + 1, regions));
        }
        if (c.stat) {
            support::StatRecord stat;
            stat.stdName = c.standard_name;
            stat.dyeStdNum = static_cast<int16_t>(c.stat_standard_dye);
            stat.pkThresholds.fill(50);
            stat.minPeakWith = 2;
            stat.smmothValue = c.split ? 0 : 1;
            image.entries.push_back(support::stat_entry("STAT", d + 1, stat));
        }
    }
    if (!c.standard_name.empty() && !c.stat) {
        image.entries.push_back(support::p_string("StdF", 1, c.standard_name));
    }
    return image;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

SizingRequest request_of(const Case& c) {
    SizingRequest request = sizing_test::automatic();
    if (c.forced != nullptr) {
        request.automatic = false;
        EXPECT_EQ(resolve_standard_name(c.forced, request.standard), 0);
    } else if (!c.forced_sizes.empty()) {
        request.automatic = false;
        request.standard = {};
        std::copy(c.forced_sizes.begin(), c.forced_sizes.end(), request.standard.sizes);
        request.standard.count = static_cast<int32_t>(c.forced_sizes.size());
    }
    return request;
}

class SyntheticSizing : public ::testing::TestWithParam<Case> {};

TEST_P(SyntheticSizing, SizesEverySamplePeakWithinTheTolerance) {
    const Case& c = GetParam();
    capsift_test::TempDir dir;
    std::filesystem::path file = dir.path() / "sample.fsa";
    ASSERT_EQ(support::write_file(file, support::build(case_image(c))), 0);
    auto f = sizing_test::read_sample(file);
    ASSERT_NE(f, nullptr);
    auto s = sizing_test::make_sizing();
    size_sample(*f, request_of(c), *s);
    ASSERT_EQ(f->computed_peaks.outcome, c.outcome)
        << SIZING_WORDS[static_cast<int>(f->computed_peaks.outcome)] << " "
        << MATCH_FAULT_TEXTS[static_cast<int>(f->computed_peaks.fault)];
    EXPECT_EQ(f->computed_peaks.counts[1], 0) << "the flat channel";
    if (c.outcome != SizingOutcome::sized) {
        return;
    }
    EXPECT_EQ(f->computed_peaks.standard_from, c.from);
    EXPECT_EQ(f->computed_peaks.standard_dye, STANDARD_DYE);
    EXPECT_EQ(s->match.matched, s->standard.count - c.missing_first);
    ASSERT_EQ(f->computed_peaks.counts[0], static_cast<int32_t>(c.sample_sizes.size()));
    // No extrapolation: a peak below the first matched fragment has no size.
    double first = s->curve.sizes[0];
    for (size_t k = 0; k < c.sample_sizes.size(); ++k) {
        double expected = c.sample_sizes[k] < first ? NO_SIZE : c.sample_sizes[k];
        EXPECT_NEAR(f->computed_peaks.rows[0][k].size, expected, c.tolerance) << "peak " << k;
        EXPECT_EQ(f->computed_peaks.rows[0][k].standard_size, NO_SIZE);
    }
    // The matched fragments are the standard's, on their own peaks, at their own sizes.
    for (int32_t k = 0; k < s->standard.count; ++k) {
        int32_t j = s->match.peak_of[k];
        if (j != UNMATCHED) {
            const ComputedPeak& p = f->computed_peaks.rows[STANDARD_DYE][j];
            EXPECT_EQ(p.standard_size, s->standard.sizes[k]);
            EXPECT_NEAR(p.size, s->standard.sizes[k], 1e-9);
            EXPECT_NEAR(p.position, fragment_scan(c, s->standard.sizes[k]), 3)
                << s->standard.sizes[k] << " bp";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyntheticSizing,
    ::testing::Values(
        Case{.name = "clean"}, Case{.name = "noise", .noise = true, .tolerance = 0.2},
        Case{.name = "missing_first", .missing_first = 1},
        Case{.name = "missing_two_first", .missing_first = 2},
        Case{.name = "primer_and_artefact", .primer = true},
        Case{.name = "saturated", .saturated = 300}, Case{.name = "very_low", .low = 160},
        Case{.name = "very_high", .high = 400},
        Case{.name = "all_at_once",
             .missing_first = 1,
             .noise = true,
             .primer = true,
             .saturated = 200,
             .low = 450,
             .tolerance = 0.2},
        Case{.name = "stat_record", .stat = true},
        // A merged peak lies at its highest maximum, as in the instrument's peak tables:
        // here up to two scans from the middle of the peak, the standard's fragments alike.
        Case{.name = "split_maxima", .stat = true, .split = true, .tolerance = 0.3},
        Case{.name = "flat_standard", .flat_standard = true, .outcome = SizingOutcome::not_matched},
        Case{.name = "no_standard_named",
             .standard_name = "",
             .from = StandardSource::detected,
             .tolerance = 0.15},
        Case{.name = "unknown_standard_named",
             .standard_name = "LadderX",
             .from = StandardSource::detected},
        Case{.name = "standard_named_wrongly",
             .standard_name = "GS600LIZ",
             .from = StandardSource::detected},
        Case{.name = "bump_before_the_first_fragment",
             .front_shift = 50,
             .front_bump = 130,
             .tolerance = 0.6},
        // As a 3730 run of GeneScan 600: the slope flattens beside the primer front (the
        // gap of 20 to 40 bp four fifths of that of 40 to 60 bp, as on the real 3500 runs),
        // so the 20 bp fragment (949 RFU) lies two scans beyond the window that the straight
        // line through 40 and 60 bp foretells, and a bump of 130 RFU, a quarter of the
        // other fragments' height, stands inside it. Matched to the bump, the peaks between
        // 20 and 40 bp come out up to 3 bp too large; the curve's own error beside the bend
        // is 0.9 bp here.
        Case{.name = "first_fragment_beside_the_primer_front",
             .standard_name = "GS600LIZ",
             .fragments = GS600,
             .fragment_height = 500,
             .first_height = 949,
             .sample_sizes = {22.0, 30.0, 62.4, 118.0, 187.5, 263.2, 321.7, 415.0, 477.3},
             .front_bend = 1066,
             .front_bump = 130,
             .tolerance = 1.0},
        // Between 300 and 340 bp, an artefact three times as tall as the fragment of 300 bp,
        // inside the window that growth from 160 and 200 bp foretells 300 bp in but a third
        // of the gap away from where the fragments around it place it: height must not
        // win over the pattern there.
        Case{.name = "tall_artefact_beside_a_low_fragment", .artefact = 300},
        Case{.name = "bleed_through_from_an_off_scale_dye", .bleed = true},
        Case{.name = "the_standard_given", .forced = "GS500ROX-250", .from = StandardSource::given},
        Case{.name = "wrong_standard_forced_gs600",
             .forced = "GS600LIZ",
             .outcome = SizingOutcome::not_matched},
        Case{.name = "wrong_standard_forced_gs120",
             .forced = "GS120LIZ",
             .outcome = SizingOutcome::poor_fit},
        Case{.name = "wrong_standard_forced_ils500",
             .forced = "ILS500",
             .outcome = SizingOutcome::not_matched},
        Case{.name = "sizes_in_no_relation_to_the_trace",
             .forced_sizes = {999997, 999998, 999999, 1000000},
             .outcome = SizingOutcome::implausible},
        // Sizes whose gaps a run of the trace's fragments (350-490 bp) shares, the rest
        // of the standard standing before the run.
        Case{.name = "sizes_of_a_run_of_the_last_fragments",
             .forced_sizes = {100, 200, 300, 400},
             .outcome = SizingOutcome::implausible},
        Case{.name = "noise_forced",
             .forced = "GS500ROX-250",
             .noise_only = true,
             .stat = true,
             .outcome = SizingOutcome::implausible},
        Case{.name = "stat_names_a_dye_of_sample_peaks",
             .ladder_sample = true,
             .stat_standard_dye = 1,
             .stat = true,
             .outcome = SizingOutcome::implausible}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
