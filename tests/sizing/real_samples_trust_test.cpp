// SPDX-License-Identifier: MIT
// Whether a lab can trust what sizing says on the real files below CAPSIFT_REAL_SAMPLES
// and CAPSIFT_REAL_RUNS: every built-in standard forced on every fragment file either
// sizes every fragment of the file's own standard within 1 bp of its size or is
// refused; "-size auto" sizes every file that holds a standard, also those that name
// none; and the curves of GeneScan 600 size the inner fragments within 0.5 bp of their
// sizes when each is left out. The file's own standard is the one that it was run
// with, without the fragments that migrate anomalously (250 and 340 bp of GeneScan 500),
// whose true sizes are not their nominal ones. The figures measured are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sizing/local_southern.h"
#include "sizing/sizing_fixture.h"
#include "support/real_sample_files.h"

namespace {

namespace fs = std::filesystem;
using namespace capsift;

std::vector<fs::path> fragment_files() {
    std::vector<fs::path> files;
    for (const char* folder : {CAPSIFT_REAL_SAMPLES, CAPSIFT_REAL_RUNS}) {
        for (const fs::path& file : support::real_sample_files(folder)) {
            if (file.extension() == ".fsa") {
                files.push_back(file);
            }
        }
    }
    return files;
}

#define SKIP_WITHOUT_REAL_FILES()                                                         \
    if (fragment_files().empty()) {                                                       \
        GTEST_SKIP() << "no real fragment files below " << CAPSIFT_REAL_SAMPLES << " or " \
                     << CAPSIFT_REAL_RUNS                                                 \
                     << " (set the CMake variables CAPSIFT_REAL_SAMPLES and _RUNS)";      \
    }

// The standard that a file was run with, as the folders' READMEs and traces show it.
std::string own_standard(const fs::path& file) {
    std::string folder = file.parent_path().filename().string();
    std::string name = file.filename().string();
    if (folder == "willros__fraggler") {
        return "GS600LIZ";
    }
    if (name == "test.fsa" || name == "samplefsa2ps.fsa" || folder == "cofiler-strbase" ||
        name == "COfiler_LADDER.fsa" || name == "negative_control.fsa") {
        return "GS500ROX-250-340";
    }
    if (folder == "cran__seqinr") {
        return "GS500LIZ-250-340(75-450)";  // as the files name it: bleed-through below 75 bp
    }
    return "GS500LIZ-250-340";
}

SizingRequest given(const std::string& name) {
    SizingRequest request{};
    request.automatic = false;
    EXPECT_EQ(resolve_standard_name(name, request.standard), 0) << name;
    return request;
}

// The size of every peak of the standard dye that is a fragment of the file's own
// standard, else NO_SIZE.
std::vector<double> own_fragments(Fsa& f, SizingWork& s, const fs::path& file) {
    size_sample(f, given(own_standard(file)), s);
    const ComputedPeaks& c = f.computed_peaks;
    EXPECT_EQ(c.outcome, SizingOutcome::sized) << own_standard(file);
    std::vector<double> sizes;
    for (int32_t k = 0; c.standard_dye >= 0 && k < c.counts[c.standard_dye]; ++k) {
        sizes.push_back(c.rows[c.standard_dye][k].standard_size);
    }
    return sizes;
}

TEST(RealSamplesTrust, EveryStandardForcedSizesRightOrIsRefused) {
    SKIP_WITHOUT_REAL_FILES();
    auto s = sizing_test::make_sizing();
    int32_t sized = 0;
    int32_t refused = 0;
    for (const fs::path& file : fragment_files()) {
        SCOPED_TRACE(file.filename().string());
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr);
        std::vector<double> own = own_fragments(*f, *s, file);
        for (const BuiltInStandard& standard : built_in_standards()) {
            SCOPED_TRACE(std::string(standard.name));
            size_sample(*f, given(std::string(standard.name)), *s);
            const ComputedPeaks& c = f->computed_peaks;
            if (c.outcome != SizingOutcome::sized) {
                ++refused;
                continue;
            }
            ++sized;
            for (size_t k = 0; k < own.size(); ++k) {
                double size = c.rows[c.standard_dye][k].size;
                if (own[k] != NO_SIZE && size != NO_SIZE) {
                    EXPECT_NEAR(size, own[k], 1.0) << "the fragment of " << own[k] << " bp";
                }
            }
        }
    }
    std::printf("every built-in standard forced: %d sized within 1 bp, %d refused\n", sized,
                refused);
}

// Files of a few sizes in no relation to the files' standards, each of which fitted the
// gaps of a run of fragments (or of primer-front peaks and fragments) of some real file.
TEST(RealSamplesTrust, FilesOfArbitrarySizesAreRefused) {
    SKIP_WITHOUT_REAL_FILES();
    const std::vector<std::vector<double>> lists = {{1000, 1100, 1210, 1300, 1500},
                                                    {100, 200, 300, 400},
                                                    {120, 160, 230, 290, 350},
                                                    {11.08, 11.8, 22.98, 33.59},
                                                    {60, 80, 90, 100, 120, 140, 160, 180, 200},
                                                    {165.033, 198.036, 199.624, 204.138, 465.302},
                                                    {3.683, 4.154, 5.083, 5.767, 7.119}};
    auto s = sizing_test::make_sizing();
    for (const fs::path& file : fragment_files()) {
        SCOPED_TRACE(file.filename().string());
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr);
        for (const std::vector<double>& sizes : lists) {
            SizingRequest request{};
            std::copy(sizes.begin(), sizes.end(), request.standard.sizes);
            request.standard.count = static_cast<int32_t>(sizes.size());
            size_sample(*f, request, *s);
            EXPECT_NE(f->computed_peaks.outcome, SizingOutcome::sized) << sizes.front() << "...";
        }
    }
}

// Fragments of the standard between the first and the last matched one left unmatched.
int32_t inner_gaps(const StandardMatch& match, int32_t count) {
    int32_t first = 0;
    while (first < count && match.peak_of[first] == UNMATCHED) {
        ++first;
    }
    int32_t last = count - 1;
    while (last > first && match.peak_of[last] == UNMATCHED) {
        --last;
    }
    return last - first + 1 - match.matched;
}

// The lowest matched fragment's height against the median matched one: a bump taken
// for a fragment (the 35 bp fragment of test.fsa once lay on a bump of the tail of a
// spike, at a third of the others) stands far below the rest.
double lowest_matched_part(const ComputedPeaks& c) {
    std::vector<int32_t> heights;
    for (int32_t k = 0; k < c.counts[c.standard_dye]; ++k) {
        const ComputedPeak& p = c.rows[c.standard_dye][k];
        if (p.standard_size != NO_SIZE) {
            heights.push_back(p.height);
        }
    }
    std::sort(heights.begin(), heights.end());
    return heights.empty() ? 0 : 1.0 * heights.front() / heights[heights.size() / 2];
}

TEST(RealSamplesTrust, AutoSizesEveryFileThatHoldsAStandard) {
    SKIP_WITHOUT_REAL_FILES();
    auto s = sizing_test::make_sizing();
    double lowest = 1;
    for (const fs::path& file : fragment_files()) {
        SCOPED_TRACE(file.filename().string());
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr);
        size_sample(*f, sizing_test::automatic(), *s);
        const ComputedPeaks& c = f->computed_peaks;
        std::printf("%-58s %-18s %d/%d %s\n", file.filename().string().c_str(), c.standard_name,
                    c.matched, c.expected,
                    std::string(STANDARD_SOURCE_WORDS[static_cast<int>(c.standard_from)]).c_str());
        ASSERT_EQ(c.outcome, SizingOutcome::sized);
        EXPECT_EQ(inner_gaps(s->match, s->standard.count), 0);
        bool unnamed = file.filename() == "test.fsa" || file.filename() == "samplefsa2ps.fsa";
        EXPECT_EQ(c.standard_from, unnamed ? StandardSource::detected : StandardSource::file);
        if (unnamed || file.parent_path().filename() == "cran__seqinr") {
            EXPECT_EQ(c.matched, c.expected) << "every fragment of its range";
        }
        EXPECT_GT(lowest_matched_part(c), 0.35) << "a bump matched as a fragment";
        lowest = std::min(lowest, lowest_matched_part(c));
    }
    std::printf("the lowest matched fragment: %.2f of the median matched height\n", lowest);
}

// The size of fragment i of the curve by the curve of the others.
double left_out_size(const SizingCurve& curve, int32_t i) {
    std::vector<double> positions;
    std::vector<double> sizes;
    for (int32_t k = 0; k < curve.count; ++k) {
        if (k != i) {
            positions.push_back(curve.positions[k]);
            sizes.push_back(curve.sizes[k]);
        }
    }
    auto others = std::make_unique<SizingCurve>();
    EXPECT_EQ(build_sizing_curve(positions, sizes, *others), 0);
    double size = NO_SIZE;
    EXPECT_TRUE(size_at(*others, curve.positions[i], size));
    return size;
}

TEST(RealSamplesTrust, GeneScan600SizesEachInnerFragmentLeftOutWithinHalfABasePair) {
    SKIP_WITHOUT_REAL_FILES();
    auto s = sizing_test::make_sizing();
    int32_t files = 0;
    double worst = 0;
    for (const fs::path& file : fragment_files()) {
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr);
        size_sample(*f, sizing_test::automatic(), *s);
        if (f->computed_peaks.outcome != SizingOutcome::sized ||
            std::string(s->standard.name).rfind("GS600LIZ", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        ++files;
        for (int32_t i = 1; i + 1 < s->curve.count; ++i) {
            double size = s->curve.sizes[i];
            if (size >= 60 && size <= 500) {
                double off = std::fabs(left_out_size(s->curve, i) - size);
                EXPECT_LE(off, 0.5) << size << " bp";
                worst = std::max(worst, off);
            }
        }
    }
    EXPECT_GT(files, 0);
    std::printf("GeneScan 600: %d files, largest leave-one-out error in 60-500 bp %.3f bp\n", files,
                worst);
}

}  // namespace
