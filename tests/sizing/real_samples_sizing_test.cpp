// SPDX-License-Identifier: MIT
// Sizing on the real sample files below the folder named by CAPSIFT_REAL_SAMPLES,
// against what the instrument itself found where the files hold it: the standard
// fragments that it matched (the SdPk entry of the standard dye: 8-byte records of a
// 16-bit size in base pairs, a 16-bit zero, a 16-bit scan and a 16-bit height) and its
// peak table with the size of every peak (PEAK, positions indexes into the analysed
// trace, that is scans less analStartPt), and on the whole runs of STR kits below the
// folder named by CAPSIFT_REAL_RUNS. The figures measured are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "sizing/local_southern.h"
#include "sizing/sizing_fixture.h"
#include "support/program_run.h"
#include "support/real_sample_files.h"
#include "support_tests/image_reading.h"

namespace {

namespace fs = std::filesystem;
using namespace capsift;
using support_test::Bytes;

struct Fragment {
    double size;
    double position;  // index into the analysed trace
};

// The instrument's matched standard fragments: SdPk of the standard dye.
std::vector<Fragment> instrument_standard(const Bytes& bytes, int32_t dye_number, int32_t start) {
    std::vector<Fragment> fragments;
    auto entry = support_test::find_entry(bytes, "SdPk", dye_number);
    if (!entry) {
        return fragments;
    }
    Bytes data = support_test::entry_data(bytes, *entry);
    for (size_t at = 0; at + 8 <= data.size(); at += 8) {
        auto size = static_cast<int16_t>(support_test::be16(data, at));
        EXPECT_EQ(support_test::be16(data, at + 2), 0);
        auto scan = static_cast<int16_t>(support_test::be16(data, at + 4));
        fragments.push_back({static_cast<double>(size), static_cast<double>(scan - start)});
    }
    return fragments;
}

std::vector<fs::path> real_files() {
    return support::real_sample_files(CAPSIFT_REAL_SAMPLES);
}

bool reference_file(const fs::path& file) {
    return file.parent_path().filename() == "ncbi__osiris" && file.extension() == ".fsa";
}

// The instrument's standard, read from the file.
struct Instrument {
    std::vector<Fragment> standard;
    int32_t dye = -1;  // row of the standard dye
};

Instrument instrument_of(const Fsa& f, const Bytes& bytes) {
    Instrument in;
    if (f.stat.size == 0 || f.stat.data[0].dyeStdNum <= 0) {
        return in;
    }
    in.dye = f.stat.data[0].dyeStdNum - 1;
    in.standard = instrument_standard(bytes, f.stat.data[0].dyeStdNum, f.stat.data[0].analStartPt);
    return in;
}

Bytes file_bytes(const fs::path& file) {
    std::string content = capsift_test::read_file(file);
    return Bytes(content.begin(), content.end());
}

#define SKIP_WITHOUT_REAL_SAMPLES()                                           \
    if (real_files().empty()) {                                               \
        GTEST_SKIP() << "no real sample files below " << CAPSIFT_REAL_SAMPLES \
                     << " (set the CMake variable CAPSIFT_REAL_SAMPLES)";     \
    }

// The curve of the instrument's own standard fragments gives its own sizes.
TEST(RealSamplesSizing, CurveOfTheInstrumentsStandardGivesItsSizes) {
    SKIP_WITHOUT_REAL_SAMPLES();
    int32_t files = 0;
    int32_t peaks = 0;
    double worst = 0;
    for (const fs::path& file : real_files()) {
        if (!reference_file(file)) {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr);
        Instrument in = instrument_of(*f, file_bytes(file));
        ASSERT_FALSE(in.standard.empty());
        std::vector<double> positions;
        std::vector<double> sizes;
        for (const Fragment& s : in.standard) {
            positions.push_back(s.position);
            sizes.push_back(s.size);
        }
        auto curve = std::make_unique<SizingCurve>();
        ASSERT_EQ(build_sizing_curve(positions, sizes, *curve), 0);
        for (int32_t d = 0; d < f->colorn; ++d) {
            for (int32_t k = 0; k < f->abi_peaks.sizes[d]; ++k) {
                const ABIPeakUnit& p = f->abi_peaks.data[d][k];
                double size = 0;
                ASSERT_TRUE(size_at(*curve, p.position, size)) << "dye " << d << " peak " << k;
                EXPECT_NEAR(size, p.fragSize, 0.001) << "dye " << d << " peak " << k;
                worst = std::max(worst, std::fabs(size - p.fragSize));
                ++peaks;
            }
        }
        ++files;
    }
    EXPECT_EQ(files, 4);
    std::printf("instrument's curve: %d peaks of %d files, largest difference %.6f bp\n", peaks,
                files, worst);
}

// capsift finds every fragment that the instrument matched, within a scan.
TEST(RealSamplesSizing, MatchesEveryFragmentThatTheInstrumentMatched) {
    SKIP_WITHOUT_REAL_SAMPLES();
    auto s = sizing_test::make_sizing();
    int32_t fragments = 0;
    int32_t worst = 0;
    for (const fs::path& file : real_files()) {
        auto f = sizing_test::read_sample(file);
        if (f == nullptr) {
            continue;
        }
        Instrument in = instrument_of(*f, file_bytes(file));
        if (in.standard.empty()) {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        size_sample(*f, sizing_test::automatic(), *s);
        ASSERT_EQ(f->computed_peaks.outcome, SizingOutcome::sized);
        ASSERT_EQ(f->computed_peaks.standard_dye, in.dye);
        for (const Fragment& fragment : in.standard) {
            const ComputedPeak* row = f->computed_peaks.rows[in.dye];
            const ComputedPeak* end = row + f->computed_peaks.counts[in.dye];
            const ComputedPeak* match = std::find_if(
                row, end, [&](const ComputedPeak& p) { return p.standard_size == fragment.size; });
            ASSERT_NE(match, end) << fragment.size << " bp";
            int32_t off = std::abs(match->position - static_cast<int32_t>(fragment.position));
            EXPECT_LE(off, 1) << fragment.size << " bp";
            worst = std::max(worst, off);
            ++fragments;
        }
    }
    std::printf("instrument's fragments: %d matched, largest distance %d scans\n", fragments,
                worst);
}

struct PeakFigures {
    int32_t instrument = 0;  // the instrument's peaks
    int32_t found = 0;       // of them with a capsift peak within 2 scans
    int32_t within_01 = 0;   // of those sized within 0.1 bp of the instrument
    int32_t within_025 = 0;
    int32_t called = 0;  // capsift peaks at least as high as the instrument's lowest
    double worst = 0;
};

void count_dye(const Fsa& f, int32_t d, PeakFigures& fig) {
    const ABIPeakUnit* theirs = f.abi_peaks.data[d];
    int32_t n = f.abi_peaks.sizes[d];
    if (n == 0) {
        return;
    }
    int32_t lowest = theirs[0].height;
    for (int32_t k = 0; k < n; ++k) {
        lowest = std::min<int32_t>(lowest, theirs[k].height);
    }
    const ComputedPeak* ours = f.computed_peaks.rows[d];
    for (int32_t k = 0; k < f.computed_peaks.counts[d]; ++k) {
        fig.called += ours[k].height >= lowest ? 1 : 0;
    }
    for (int32_t k = 0; k < n; ++k) {
        ++fig.instrument;
        const ComputedPeak* near = nullptr;
        for (int32_t j = 0; j < f.computed_peaks.counts[d]; ++j) {
            int32_t off = std::abs(ours[j].position - theirs[k].position);
            if (off <= 2 &&
                (near == nullptr || off < std::abs(near->position - theirs[k].position))) {
                near = &ours[j];
            }
        }
        if (near == nullptr) {
            continue;
        }
        ++fig.found;
        double diff = near->size == NO_SIZE ? 1e9 : std::fabs(near->size - theirs[k].fragSize);
        fig.within_01 += diff <= 0.1 ? 1 : 0;
        fig.within_025 += diff <= 0.25 ? 1 : 0;
        fig.worst = std::max(fig.worst, diff);
    }
}

// capsift's peaks against the instrument's peak tables.
TEST(RealSamplesSizing, PeaksAgreeWithTheInstrumentsPeakTables) {
    SKIP_WITHOUT_REAL_SAMPLES();
    auto s = sizing_test::make_sizing();
    PeakFigures fig;
    for (const fs::path& file : real_files()) {
        if (!reference_file(file)) {
            continue;
        }
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr);
        size_sample(*f, sizing_test::automatic(), *s);
        ASSERT_EQ(f->computed_peaks.outcome, SizingOutcome::sized) << file.filename();
        for (int32_t d = 0; d < f->colorn; ++d) {
            count_dye(*f, d, fig);
        }
    }
    ASSERT_GT(fig.instrument, 0);
    double found = 1.0 * fig.found / fig.instrument;
    double within = 1.0 * fig.within_01 / fig.found;
    double called = 1.0 * fig.called / fig.instrument;
    std::printf(
        "peaks: %d of the instrument's %d found (%.3f); %.4f of them within 0.1 bp, %d "
        "within 0.25 bp, largest %.4f bp; %d called (%.3f times)\n",
        fig.found, fig.instrument, found, within, fig.within_025, fig.worst, fig.called, called);
    EXPECT_GE(found, 0.90);
    EXPECT_GE(within, 0.99);
    EXPECT_EQ(fig.within_025, fig.found);
    EXPECT_LE(called, 1.5);
}

// In traces that the instrument did not smooth (its STAT record says smoothing 0), the
// noise ripples the top of a peak into several maxima; they are one peak. capsift's
// sized peaks against the instrument's peak table, which holds the peaks it sized, in
// every dye of the real runs and of the reference files.
TEST(RealSamplesSizing, UnsmoothedTracesHaveNoSplitPeaks) {
    std::vector<fs::path> files = support::real_sample_files(CAPSIFT_REAL_RUNS);
    if (files.empty()) {
        GTEST_SKIP() << "no real runs below " << CAPSIFT_REAL_RUNS
                     << " (set the CMake variable CAPSIFT_REAL_RUNS)";
    }
    std::vector<fs::path> references = real_files();
    std::copy_if(references.begin(), references.end(), std::back_inserter(files), reference_file);
    auto s = sizing_test::make_sizing();
    int32_t dyes = 0;
    int32_t ours = 0;
    int32_t theirs = 0;
    double worst = 0;
    for (const fs::path& file : files) {
        auto f = sizing_test::read_sample(file);
        ASSERT_NE(f, nullptr) << file.filename();
        if (f->stat.size == 0 || f->stat.data[0].smmothValue != 0) {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        size_sample(*f, sizing_test::automatic(), *s);
        ASSERT_EQ(f->computed_peaks.outcome, SizingOutcome::sized);
        for (int32_t d = 0; d < f->colorn; ++d) {
            const ComputedPeak* row = f->computed_peaks.rows[d];
            auto sized = static_cast<int32_t>(
                std::count_if(row, row + f->computed_peaks.counts[d],
                              [](const ComputedPeak& p) { return p.size != NO_SIZE; }));
            int32_t instrument = f->abi_peaks.sizes[d];
            EXPECT_LE(sized, 1.3 * instrument) << "dye " << d;
            worst = std::max(worst, sized / std::max(1.0, 1.0 * instrument));
            ours += sized;
            theirs += instrument;
            ++dyes;
        }
    }
    EXPECT_GT(dyes, 0);
    std::printf(
        "unsmoothed traces: %d sized peaks against the instrument's %d in %d dyes, at "
        "most %.2f times as many in a dye\n",
        ours, theirs, dyes, worst);
}

// The outcome that every real file must have: sized, or refused with its reason.
SizingOutcome expected_outcome(const fs::path& file, const Fsa& f) {
    std::string folder = file.parent_path().filename().string();
    if (reference_file(file) || folder == "willros__fraggler") {
        return SizingOutcome::sized;
    }
    bool no_trace = f.colorn == 0 || (f.analysed_data.colsize == 0 && f.raw_data.colsize == 0);
    return no_trace ? SizingOutcome::no_trace : SizingOutcome::no_standard;
}

TEST(RealSamplesSizing, EveryFileIsSizedOrRefusedWithItsReason) {
    SKIP_WITHOUT_REAL_SAMPLES();
    auto s = sizing_test::make_sizing();
    for (const fs::path& file : real_files()) {
        auto f = sizing_test::read_sample(file);
        if (f == nullptr) {
            continue;
        }
        size_sample(*f, sizing_test::automatic(), *s);
        auto word = SIZING_WORDS[static_cast<int>(f->computed_peaks.outcome)];
        std::printf("%-58s %-17s %-22s %d/%d fit %.3f bp, standard dye peaks %d\n",
                    file.filename().string().c_str(), std::string(word).c_str(), s->standard.name,
                    s->match.matched, s->standard.count, f->computed_peaks.fit_bp,
                    f->computed_peaks.standard_dye >= 0
                        ? f->computed_peaks.counts[f->computed_peaks.standard_dye]
                        : -1);
        // The others: sequencing files and the .hid file; the fragment files of the
        // seqinr folder name their standard in StdF alone, and their raw traces are sized.
        if (reference_file(file) || file.parent_path().filename() == "willros__fraggler" ||
            file.extension() == ".ab1" || file.extension() == ".hid") {
            EXPECT_EQ(f->computed_peaks.outcome, expected_outcome(file, *f)) << file.filename();
        }
    }
}

}  // namespace
