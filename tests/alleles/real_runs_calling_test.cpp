// SPDX-License-Identifier: MIT
// Calling on the real runs below the folder named by CAPSIFT_REAL_RUNS: each file read and
// sized through the library, the run's ladder assigned, its bins made, and its positive
// control, negative control and case samples called. The positive controls are the control
// DNA 9947A, whose genotype the built-in kits hold; the case samples were typed with two
// kits, whose common loci must agree. The figures are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "alleles/allele_calling.h"
#include "sizing/sizing_fixture.h"
#include "support/real_sample_files.h"

namespace {

namespace fs = std::filesystem;
using namespace capsift;

struct RealRun {
    const char* folder;
    const char* kit;
    // The one definition the whole folder is sized with (its ladder names the standard
    // otherwise than its samples); null: each file's own.
    const char* standard;
};

// CaseSamplesAgreeBetweenTheKits takes these runs by index, so their order must stay: Cofiler
// first, Identifiler second.
const RealRun RUNS[] = {
    {"cofiler-strbase", "Cofiler", nullptr},
    {"identifiler-strbase", "Identifiler", "GS500LIZ-250"},
};

// The kit must be one of the built-in names, as the entry found is read at once. Each call parses
// a new panel, which the caller owns.
std::unique_ptr<Panel> kit_panel(const char* kit) {
    auto panel = std::make_unique<Panel>();
    PanelError error{};
    EXPECT_EQ(parse_panel(find_builtin_kit(kit)->panel_text, *panel, error), 0) << error.reason;
    return panel;
}

// Starts from the automatic request, where each file's own standard is used. A run that names a
// standard turns this off and has the name resolved into the request, which then serves all its
// files.
SizingRequest request_of(const RealRun& run) {
    SizingRequest request = sizing_test::automatic();
    if (run.standard != nullptr) {
        request.automatic = false;
        EXPECT_EQ(resolve_standard_name(run.standard, request.standard), 0);
    }
    return request;
}

struct Sample {
    std::string name;
    reader_test::FsaPtr fsa;
};

// One work area and one request serve all the files in turn. A file that cannot be read fails the
// test and is left out, so the samples returned have data; one that is read but not sized also
// fails the test but stays in the list.
std::vector<Sample> sized_run(const RealRun& run) {
    std::vector<Sample> samples;
    auto work = sizing_test::make_sizing();
    SizingRequest request = request_of(run);
    for (const fs::path& file :
         support::real_sample_files(fs::path(CAPSIFT_REAL_RUNS) / run.folder)) {
        Sample s{file.filename().string(), sizing_test::read_sample(file)};
        EXPECT_NE(s.fsa, nullptr) << s.name;
        if (s.fsa != nullptr) {
            size_sample(*s.fsa, request, *work);
            EXPECT_EQ(s.fsa->computed_peaks.outcome, SizingOutcome::sized) << s.name;
            samples.push_back(std::move(s));
        }
    }
    return samples;
}

// Matches capitals only, anywhere in the file name. Both passes of call_run rely on it to tell the
// ladder from the samples.
bool is_ladder(const std::string& name) {
    return name.find("LADDER") != std::string::npos;
}

// The called alleles of a locus as the genotype table writes them: "14,15".
std::string alleles_text(const LocusCalls& l) {
    std::string text;
    for (int32_t i = 0; i < l.allele_count; ++i) {
        // The alleles are indices into the locus's peaks: with alleles 2 and 5, the designations
        // of peaks 2 and 5 are written.
        text += (i > 0 ? "," : "") + std::string(l.peaks[l.alleles[i]].designation.text);
    }
    return text;
}

// Joined just as in alleles_text, so that the expected and the called genotype can be compared as
// strings.
std::string control_text(const Locus& locus) {
    std::string text;
    for (int32_t i = 0; i < locus.control_count; ++i) {
        text += (i > 0 ? "," : "") + std::string(locus.control[i].text);
    }
    return text;
}

// A run called: the ladder's assignment and the calls of every other sample by locus.
struct CalledRun {
    std::unique_ptr<Panel> panel;
    std::unique_ptr<LadderAssignment> ladder = std::make_unique<LadderAssignment>();
    int32_t ladders = 0;
    std::map<std::string, std::map<std::string, LocusCalls>> calls;  // sample, locus
};

// Works in two passes, because samples are called against bins that are made from the ladder, and
// the ladder may stand anywhere among the files. The first pass assigns it, the bins follow, and
// the second pass calls the remaining samples.
CalledRun call_run(const RealRun& run) {
    CalledRun out;
    out.panel = kit_panel(run.kit);
    const Panel& panel = *out.panel;
    std::vector<Sample> samples = sized_run(run);
    for (const Sample& s : samples) {
        if (is_ladder(s.name)) {
            assign_ladder(panel, s.fsa->computed_peaks, *out.ladder);
            // A second ladder would be assigned into the same object, and the bins are made from
            // one only; the count lets a test insist on exactly one.
            ++out.ladders;
        }
    }
    const LadderAssignment* ladders[] = {out.ladder.get()};
    auto bins = std::make_unique<Bins>();
    make_bins(panel, ladders, 1, *bins);
    auto calls = std::make_unique<SampleCalls>();
    for (const Sample& s : samples) {
        if (is_ladder(s.name)) {
            continue;
        }
        call_sample(panel, *bins, CallSettings{0}, s.fsa->computed_peaks,
                    sample_kind(s.name, SampleGroup::profile), *calls);
        for (int32_t i = 0; i < panel.locus_count; ++i) {
            // Copied out because the next sample's calls go into the same object. The key is the
            // locus name, since the index of a locus is that of its own kit's panel.
            out.calls[s.name][panel.loci[i].name] = calls->loci[i];
        }
    }
    return out;
}

#define SKIP_WITHOUT_REAL_RUNS()                                       \
    if (!fs::is_directory(CAPSIFT_REAL_RUNS)) {                        \
        GTEST_SKIP() << "no real runs at " << CAPSIFT_REAL_RUNS        \
                     << " (set the CMake variable CAPSIFT_REAL_RUNS)"; \
    }

TEST(RealRunsCalling, EveryLadderAlleleIsAssigned) {
    SKIP_WITHOUT_REAL_RUNS();
    for (const RealRun& run : RUNS) {
        SCOPED_TRACE(run.folder);
        CalledRun called = call_run(run);
        ASSERT_EQ(called.ladders, 1);
        EXPECT_FALSE(called.ladder->refused);
        int32_t alleles = 0;
        for (int32_t i = 0; i < called.panel->locus_count; ++i) {
            const LocusAssignment& a = called.ladder->loci[i];
            EXPECT_EQ(a.fault, LadderFault::none) << called.panel->loci[i].name;
            // Equal counts mean that no ladder allele of the panel was left without a peak.
            EXPECT_EQ(a.assigned, called.panel->loci[i].allele_count) << called.panel->loci[i].name;
            alleles += a.assigned;
        }
        std::printf("%s: %d ladder alleles assigned in %d loci\n", run.kit, alleles,
                    called.panel->locus_count);
    }
}

// A positive control must show exactly the genotype the kit holds and carry no mismatch flag,
// though a call marked for review is accepted. For a negative control the alleles are not
// compared; it is enough that no locus has the status called.
TEST(RealRunsCalling, ControlsAreCalledAsTheyAre) {
    SKIP_WITHOUT_REAL_RUNS();
    for (const RealRun& run : RUNS) {
        SCOPED_TRACE(run.folder);
        CalledRun called = call_run(run);
        int32_t positives = 0;
        int32_t negatives = 0;
        for (const auto& [name, loci] : called.calls) {
            SampleKind kind = sample_kind(name, SampleGroup::profile);
            for (int32_t i = 0; i < called.panel->locus_count; ++i) {
                const Locus& locus = called.panel->loci[i];
                const LocusCalls& l = loci.at(locus.name);
                SCOPED_TRACE(name + " " + locus.name);
                if (kind == SampleKind::positive_control) {
                    EXPECT_EQ(alleles_text(l), control_text(locus));
                    EXPECT_EQ(l.flags & FLAG_CONTROL_MISMATCH, 0);
                    EXPECT_TRUE(l.status == LocusStatus::called || l.status == LocusStatus::review);
                    ++positives;
                } else if (kind == SampleKind::negative_control) {
                    EXPECT_NE(l.status, LocusStatus::called);
                    ++negatives;
                }
            }
        }
        // Each run must hold one positive and one negative control, looked at once per locus. If a
        // file name were not recognised as a control, the checks above would never run, and only
        // these counts would show it.
        EXPECT_EQ(positives, called.panel->locus_count);
        EXPECT_EQ(negatives, called.panel->locus_count);
    }
}

// Samples are paired by file name, so a case sample must have the same name in both folders.
// Samples and loci found in one run only are passed over.
TEST(RealRunsCalling, CaseSamplesAgreeBetweenTheKits) {
    SKIP_WITHOUT_REAL_RUNS();
    CalledRun cofiler = call_run(RUNS[0]);
    CalledRun identifiler = call_run(RUNS[1]);
    int32_t compared = 0;
    int32_t review = 0;
    for (const auto& [name, loci] : cofiler.calls) {
        auto other = identifiler.calls.find(name);
        if (sample_kind(name, SampleGroup::profile) != SampleKind::case_sample ||
            other == identifiler.calls.end()) {
            continue;
        }
        for (const auto& [locus, l] : loci) {
            auto same = other->second.find(locus);
            if (same == other->second.end()) {
                continue;
            }
            SCOPED_TRACE(name + " " + locus);
            // Without this, a locus that neither kit could call would pass as agreement between
            // two empty texts.
            EXPECT_NE(l.allele_count, 0);
            EXPECT_EQ(alleles_text(l), alleles_text(same->second));
            // Adds 0, 1 or 2: one for each of the two calls that is to be reviewed.
            review +=
                (l.status == LocusStatus::review) + (same->second.status == LocusStatus::review);
            ++compared;
        }
    }
    // A fixed 21, so that the test cannot pass by comparing too little when names stop matching.
    // The printed line sets the reviews against twice that, 42 calls.
    EXPECT_EQ(compared, 3 * 7);  // three samples in both runs, seven loci in both kits
    std::printf("case samples: %d loci typed by both kits agree, %d of their %d calls to review\n",
                compared, review, 2 * compared);
}

}  // namespace
