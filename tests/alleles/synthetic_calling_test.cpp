// SPDX-License-Identifier: MIT
// Calling on synthetic computed peaks (synthetic_peaks.h): a small panel, a ladder made from
// it at a shift from its approximate sizes, and a table of samples with known alleles and
// the artefacts of real runs (stutter, -A, pull-up, a spike, a microvariant, off-ladder
// alleles, a homozygote, a drop-out below the threshold, a mixture, the controls).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alleles/allele_calling.h"
#include "alleles/synthetic_peaks.h"

namespace {

using namespace capsift;

using alleles_test::ladder_peaks;
using alleles_test::Peak;
using alleles_test::PeaksPtr;
using alleles_test::sample_of;
using alleles_test::SHIFT;
using alleles_test::synthetic_panel;

// Runs the allele caller on peaks held in memory: a ladder's peaks are assigned to the panel's
// alleles, bins are made from that assignment, and samples are called against the bins. The ladder
// tests stop at the assignment and at what a refusal does to the bins. The calling tests share a
// fixture that prepares panel and bins once and reuses one result buffer, and they compare
// alleles, status, flags and the decision on single peaks with tables. The last tests check
// designation by size and the kind of a sample by its name. Loci are indexed in panel order: 0
// AMEL, 1 TH01, 2 D5.
TEST(SyntheticLadder, IsAssignedByPatternAtAnyShift) {
    auto panel = synthetic_panel();
    // At 11.6 bp, nearly three 4 bp repeats, the nearest approximate size belongs to the wrong
    // allele: TH01's 6 moves from 150 to 161.6, beside the 9 at 162. Only the spacing of the peaks
    // can tell them apart.
    for (double shift : {-11.6, -3.0, 0.0, 4.2, 11.6}) {
        SCOPED_TRACE(shift);
        PeaksPtr peaks = sample_of(ladder_peaks(*panel, shift));
        auto ladder = std::make_unique<LadderAssignment>();
        assign_ladder(*panel, *peaks, *ladder);
        EXPECT_FALSE(ladder->refused);
        for (int32_t i = 0; i < panel->locus_count; ++i) {
            const Locus& locus = panel->loci[i];
            ASSERT_EQ(ladder->loci[i].assigned, locus.allele_count) << locus.name;
            for (int32_t j = 0; j < locus.allele_count; ++j) {
                // The assigned size is that of the peak found, not the panel's approximate one.
                // The peak was built from the same sum, so the tolerance has only floating-point
                // rounding to cover.
                EXPECT_NEAR(ladder->loci[i].alleles[j].size, locus.alleles[j].nominal_bp + shift,
                            1e-9);
            }
        }
    }
}

// Each built-in kit's ladder at its approximate sizes, shifted as far as real ladders are,
// with its stutter and -A peaks: neighbouring loci of a dye (9 bp apart in some kits) must
// not take each other's peaks.
TEST(SyntheticLadder, OfEveryBuiltinKitIsAssigned) {
    for (const BuiltinKit& kit : BUILTIN_KITS) {
        auto panel = std::make_unique<Panel>();
        PanelError error{};
        ASSERT_EQ(parse_panel(kit.panel_text, *panel, error), 0);
        for (double shift : {-11.6, 0.4, 11.6}) {
            SCOPED_TRACE(std::string(kit.name) + " " + std::to_string(shift));
            // The standard takes the last dye, so the full number of dyes keeps its fragments out
            // of the rows of a kit with more than two dyes, which the default of three would not.
            PeaksPtr peaks = sample_of(ladder_peaks(*panel, shift), MAX_COLOR_NUMBER);
            auto ladder = std::make_unique<LadderAssignment>();
            assign_ladder(*panel, *peaks, *ladder);
            EXPECT_FALSE(ladder->refused);
            for (int32_t i = 0; i < panel->locus_count; ++i) {
                EXPECT_EQ(ladder->loci[i].assigned, panel->loci[i].allele_count)
                    << panel->loci[i].name;
                // The count alone would not show a pattern that slid along the locus; the first
                // allele's size does, since it would then be a neighbour's.
                EXPECT_NEAR(ladder->loci[i].alleles[0].size,
                            panel->loci[i].alleles[0].nominal_bp + shift, 1e-9);
            }
        }
    }
}

// One bad locus refuses the whole ladder: the fault is recorded at that locus, the other loci keep
// their assignments, and the bins take nothing from the ladder.
TEST(SyntheticLadder, IsRefusedWhenAnAlleleIsMissingOrAStrongPeakUnexplained) {
    auto panel = synthetic_panel();
    std::vector<Peak> missing = ladder_peaks(*panel, SHIFT);
    // Takes out D5's 12, the one dye 1 peak at 164; the nearest other is the -A peak at 162.95.
    // The panel must keep an allele there, as erasing the end iterator is undefined.
    missing.erase(std::find_if(missing.begin(), missing.end(), [](const Peak& p) {
        return p.dye == 1 && std::fabs(p.size - (164 + SHIFT)) < 0.01;
    }));
    std::vector<Peak> extra = ladder_peaks(*panel, SHIFT);
    // At 1100 it stands nearly as high as the ladder's alleles, which are 1200 to 1500, while the
    // stutter and -A peaks built beside them are at most a twelfth of their allele. Appending is
    // enough, as sample_of sorts by size.
    extra.push_back({0, 160 + SHIFT, 1100});  // no allele of TH01 at 160
    struct Case {
        std::vector<Peak> peaks;
        // Index in the panel's order: 2 is D5, which lost its 12, and 1 is TH01, which got the
        // extra peak.
        int32_t locus;
        LadderFault fault;
    } cases[] = {{missing, 2, LadderFault::allele_missing}, {extra, 1, LadderFault::unexplained}};
    for (const Case& c : cases) {
        PeaksPtr peaks = sample_of(c.peaks);
        auto ladder = std::make_unique<LadderAssignment>();
        assign_ladder(*panel, *peaks, *ladder);
        EXPECT_TRUE(ladder->refused);
        EXPECT_EQ(ladder->loci[c.locus].fault, c.fault);
        auto calls = std::make_unique<SampleCalls>();
        ladder_calls(*panel, *ladder, *calls);
        for (int32_t i = 0; i < panel->locus_count; ++i) {
            EXPECT_EQ(calls->loci[i].status, LocusStatus::ladder);
            // All loci have the ladder status even on a refused ladder; the flag alone points to
            // the locus at fault.
            EXPECT_EQ(calls->loci[i].flags, i == c.locus ? FLAG_LADDER_REFUSED : 0);
            EXPECT_EQ(calls->loci[i].allele_count, ladder->loci[i].assigned);
        }
        const LadderAssignment* ladders[] = {ladder.get()};
        auto bins = std::make_unique<Bins>();
        make_bins(*panel, ladders, 1, *bins);
        // The refused ladder is counted apart and not among the ladders used, though two of its
        // three loci were assigned without a fault.
        EXPECT_EQ(bins->ladders, 0);
        EXPECT_EQ(bins->refused, 1);
    }
}

// A locus's expected calls: its alleles as the genotype table writes them, status, flags.
struct Expected {
    const char* locus;
    // Joined by commas in the order of the calls, as alleles_text writes them; empty when no
    // allele is called.
    const char* alleles;
    LocusStatus status;
    // Compared as a whole, so a flag that is set but not listed fails the case too.
    uint16_t flags;
};

struct SampleCase {
    // Also the key by which the test of single decisions finds the case, from the start of the
    // name.
    const char* name;
    SampleKind kind;
    std::vector<Peak> peaks;  // sizes from the panel's, SHIFT added
    // A locus left out is not checked: the pull-up cases, for instance, say nothing of AMEL.
    std::vector<Expected> loci;
};

const LocusStatus CALLED = LocusStatus::called;
const LocusStatus REVIEW = LocusStatus::review;
const LocusStatus NO_CALL = LocusStatus::no_call;
const SampleKind CASE = SampleKind::case_sample;

// Rows are dye, size, height and off-scale mark; AMEL and TH01 share dye 0, D5 has dye 1. Many
// cases come in pairs around a limit. A peak one repeat below an allele is stutter at 200 beside
// 2000 (10%), but an allele at 400 beside 2000 (20%), then flagged for imbalance. A D5 peak at 158
// under a TH01 peak of the same size is pull-up at 400 against 4000, but at 400 against 1000 it
// stays and reads 10.2, two base pairs above the 10 at 156.
const SampleCase SAMPLES[] = {
    {"heterozygotes with stutter and -A",
     CASE,
     {{0, 100, 900},
      {0, 154, 90},
      {0, 157, 150},
      {0, 158, 1000},
      {0, 165, 800},
      {1, 156, 120},
      {1, 160, 1500},
      {1, 164, 1300},
      {1, 165, 300}},
     {{"AMEL", "X", CALLED, 0}, {"TH01", "8,9.3", CALLED, 0}, {"D5", "11,12", CALLED, 0}}},
    {"a homozygote with its stutter, and a stutter above the ratio taken for an allele",
     CASE,
     {{0, 100, 900}, {0, 106, 850}, {0, 162, 2000}, {0, 158, 200}, {1, 164, 2000}, {1, 160, 400}},
     {{"AMEL", "X,Y", CALLED, 0},
      {"TH01", "9", CALLED, 0},
      {"D5", "11,12", CALLED, FLAG_IMBALANCE}}},
    {"a drop-out below the threshold, and a minor peak",
     CASE,
     {{0, 158, 40}, {0, 166, 1000}, {1, 156, 1000}, {1, 168, 150}},
     {{"AMEL", "", NO_CALL, 0}, {"TH01", "10", CALLED, 0}, {"D5", "10", CALLED, 0}}},
    {"pull-up, from a far higher peak and from a higher off-scale one",
     CASE,
     {{0, 158, 4000}, {1, 158, 400}, {0, 166, 1000, true}, {1, 166, 450}, {1, 164, 900}},
     {{"TH01", "8,10", REVIEW, FLAG_OFF_SCALE | FLAG_IMBALANCE}, {"D5", "12", CALLED, 0}}},
    {"a pull-up too low against its source is called off the ladder",
     CASE,
     {{0, 158, 1000}, {1, 158, 400}, {1, 164, 700}},
     {{"TH01", "8", CALLED, 0}, {"D5", "10.2,12", REVIEW, FLAG_OFF_LADDER}}},
    {"a spike in every dye",
     CASE,
     {{0, 161, 700}, {1, 161, 650}, {2, 161, 600}, {0, 170, 900}, {1, 152, 800}},
     {{"TH01", "11", CALLED, 0}, {"D5", "9", CALLED, 0}}},
    {"off-ladder alleles between bins and below the ladder",
     CASE,
     {{0, 160, 900}, {0, 146, 800}, {1, 161.2, 1000}},
     {{"TH01", "5,8.2", REVIEW, FLAG_OFF_LADDER}, {"D5", "11.1", REVIEW, FLAG_OFF_LADDER}}},
    {"an Amelogenin peak outside its bins",
     CASE,
     {{0, 100, 900}, {0, 103, 800}},
     {{"AMEL", "X", REVIEW, FLAG_OFF_LADDER}}},
    {"an Amelogenin peak outside its bins alone",
     CASE,
     {{0, 103, 800}},
     {{"AMEL", "", REVIEW, FLAG_OFF_LADDER}}},
    {"a mixture of three alleles",
     CASE,
     {{0, 150, 700}, {0, 158, 900}, {0, 166, 800}},
     {{"TH01", "6,8,10", REVIEW, FLAG_OVER_TWO}}},
    {"a positive control as the control DNA",
     SampleKind::positive_control,
     {{0, 100, 900}, {0, 158, 1000}, {0, 165, 900}, {1, 160, 1000}, {1, 164, 1000}},
     {{"AMEL", "X", CALLED, 0}, {"TH01", "8,9.3", CALLED, 0}, {"D5", "11,12", CALLED, 0}}},
    {"a positive control that is another DNA",
     SampleKind::positive_control,
     {{0, 100, 900}, {0, 158, 1000}, {1, 160, 1000}},
     {{"AMEL", "X", CALLED, 0},
      {"TH01", "8", REVIEW, FLAG_CONTROL_MISMATCH},
      {"D5", "11", REVIEW, FLAG_CONTROL_MISMATCH}}},
    {"a negative control with peaks",
     SampleKind::negative_control,
     {{0, 158, 300}, {1, 150, 30}, {0, 103, 200}},
     {{"AMEL", "", REVIEW, FLAG_OFF_LADDER | FLAG_PEAKS_IN_NEGATIVE},
      {"TH01", "8", REVIEW, FLAG_PEAKS_IN_NEGATIVE},
      {"D5", "", NO_CALL, 0}}},
    {"a clean negative control",
     SampleKind::negative_control,
     {{1, 150, 30}},
     {{"AMEL", "", NO_CALL, 0}, {"TH01", "", NO_CALL, 0}, {"D5", "", NO_CALL, 0}}},
    {"the -A shadow of a pull-up",
     CASE,
     {{0, 158, 8000, true}, {0, 157, 600}, {1, 158, 2000}, {1, 157, 500}, {1, 164, 900}},
     {{"TH01", "8", REVIEW, FLAG_OFF_SCALE}, {"D5", "12", CALLED, 0}}},
};

// The calls hold indexes into the locus's list of peaks, where the designation is kept, so each
// allele is looked up there. No alleles give an empty text.
std::string alleles_text(const LocusCalls& l) {
    std::string text;
    for (int32_t i = 0; i < l.allele_count; ++i) {
        text += (i > 0 ? "," : "") + std::string(l.peaks[l.alleles[i]].designation.text);
    }
    return text;
}

// What the calling tests share: a panel, the bins of one good ladder at SHIFT, and a result buffer
// that each call writes anew.
struct Called {
    std::unique_ptr<Panel> panel = synthetic_panel();
    std::unique_ptr<Bins> bins = std::make_unique<Bins>();
    std::unique_ptr<SampleCalls> calls = std::make_unique<SampleCalls>();

    // The ladder has to be assigned before bins can be made from it. Peaks and assignment are
    // local and end with the constructor; later calls work from the bins alone.
    Called() {
        PeaksPtr peaks = sample_of(ladder_peaks(*panel, SHIFT));
        auto ladder = std::make_unique<LadderAssignment>();
        assign_ladder(*panel, *peaks, *ladder);
        const LadderAssignment* ladders[] = {ladder.get()};
        make_bins(*panel, ladders, 1, *bins);
    }

    // Takes the peaks by value, so shifting them leaves the table as it is and a case can be
    // called again. The reference returned is to the shared buffer: read it before the next call.
    const SampleCalls& call(std::vector<Peak> peaks, SampleKind kind) {
        for (Peak& p : peaks) {
            p.size += SHIFT;
        }
        PeaksPtr c = sample_of(peaks);
        // A setting of 0 leaves the panel's own threshold in force.
        call_sample(*panel, *bins, CallSettings{0}, *c, kind, *calls);
        return *calls;
    }
};

TEST(SyntheticCalling, CallsEachCaseOfTheTable) {
    Called run;
    for (const SampleCase& c : SAMPLES) {
        SCOPED_TRACE(c.name);
        const SampleCalls& calls = run.call(c.peaks, c.kind);
        for (const Expected& e : c.loci) {
            SCOPED_TRACE(e.locus);
            // The index is used unchecked, so a locus named in the table must exist in the panel.
            const LocusCalls& l = calls.loci[find_locus(*run.panel, e.locus)];
            EXPECT_EQ(alleles_text(l), e.alleles);
            EXPECT_EQ(l.status, e.status);
            EXPECT_EQ(l.flags, e.flags);
        }
    }
}

// Each peak's decision in the first cases, by size from the panel's.
TEST(SyntheticCalling, TellsWhyEachPeakWasNotCalled) {
    Called run;
    struct Decided {
        const char* sample;  // the start of the case's name in the table
        const char* locus;
        double size;
        PeakDecision decision;
    } cases[] = {
        {"heterozygotes", "TH01", 154, PeakDecision::stutter},
        {"heterozygotes", "TH01", 157, PeakDecision::minus_a},
        {"heterozygotes", "D5", 165, PeakDecision::minus_a},
        {"a homozygote", "TH01", 158, PeakDecision::stutter},
        {"a drop-out", "TH01", 158, PeakDecision::below_threshold},
        {"a drop-out", "D5", 168, PeakDecision::minor},
        {"pull-up", "D5", 158, PeakDecision::pull_up},
        {"pull-up", "D5", 166, PeakDecision::pull_up},
        {"a spike", "TH01", 161, PeakDecision::spike},
        {"a spike", "D5", 161, PeakDecision::spike},
        {"an Amelogenin peak outside its bins", "AMEL", 103, PeakDecision::no_bin},
        {"the -A shadow of a pull-up", "D5", 158, PeakDecision::pull_up},
        {"the -A shadow of a pull-up", "D5", 157, PeakDecision::minus_a},
    };
    for (const Decided& d : cases) {
        // The first name with this start wins, so the order of the table counts: two cases begin
        // with "an Amelogenin peak outside its bins", and the one that also has the X peak is
        // taken. "pull-up" does not match "a pull-up too low", as the match must be at position 0.
        const SampleCase* c = std::find_if(
            std::begin(SAMPLES), std::end(SAMPLES),
            [&](const SampleCase& s) { return std::string_view(s.name).rfind(d.sample, 0) == 0; });
        // Stops the test here, because the end pointer would be dereferenced just below.
        ASSERT_NE(c, std::end(SAMPLES)) << d.sample;
        SCOPED_TRACE(std::string(c->name) + " " + d.locus);
        const SampleCalls& calls = run.call(c->peaks, c->kind);
        const LocusCalls& l = calls.loci[find_locus(*run.panel, d.locus)];
        // Searches the locus's whole list of peaks, called or not. The tolerance of 0.01 bp
        // absorbs rounding and cannot reach a neighbour, as the closest peaks of a dye in these
        // cases are 1 bp apart.
        const LocusPeak* found = std::find_if(
            l.peaks, l.peaks + l.peak_count,
            [&](const LocusPeak& p) { return std::fabs(p.size - (d.size + SHIFT)) < 0.01; });
        ASSERT_NE(found, l.peaks + l.peak_count) << d.size;
        EXPECT_EQ(found->decision, d.decision) << d.size;
    }
}

TEST(SyntheticCalling, UncalledSamplesGetTheirStatusOnEveryLocus) {
    Called run;
    // SHIFT is added by hand here, since call_sample is used directly and not through the
    // fixture's call.
    PeaksPtr peaks = sample_of({{0, 158 + SHIFT, 1000}});
    // Overrides the sized outcome that sample_of sets; the peaks themselves would give a good
    // call.
    peaks->outcome = SizingOutcome::poor_fit;
    call_sample(*run.panel, *run.bins, CallSettings{0}, *peaks, CASE, *run.calls);
    for (int32_t i = 0; i < run.panel->locus_count; ++i) {
        EXPECT_EQ(run.calls->loci[i].status, LocusStatus::not_sized);
        EXPECT_EQ(run.calls->loci[i].allele_count, 0);
    }
    auto none = std::make_unique<Bins>();
    // No ladders at all: a null array is passed with a count of 0.
    make_bins(*run.panel, nullptr, 0, *none);
    // Back to sized, so that the lack of a ladder is the only reason left for not calling.
    peaks->outcome = SizingOutcome::sized;
    call_sample(*run.panel, *none, CallSettings{0}, *peaks, CASE, *run.calls);
    for (int32_t i = 0; i < run.panel->locus_count; ++i) {
        EXPECT_EQ(run.calls->loci[i].status, LocusStatus::no_ladder);
    }
}

TEST(SyntheticCalling, AThresholdOfTheRunTakesThePlaceOfThePanels) {
    Called run;
    PeaksPtr peaks = sample_of({{0, 158 + SHIFT, 1000}, {0, 166 + SHIFT, 250}});
    // The peak of 250 falls under the run's 300, leaving the 8. With 0 below, the same peak is
    // called as 10, so nothing but the threshold had removed it.
    call_sample(*run.panel, *run.bins, CallSettings{300}, *peaks, CASE, *run.calls);
    EXPECT_EQ(alleles_text(run.calls->loci[1]), "8");
    call_sample(*run.panel, *run.bins, CallSettings{0}, *peaks, CASE, *run.calls);
    EXPECT_EQ(alleles_text(run.calls->loci[1]), "8,10");
}

// Off the ladder, a size gives the designation of the length it implies from the nearest
// bin, rounded to whole base pairs, a half up.
TEST(SyntheticCalling, DesignatesASizeOffTheLadderByItsLength) {
    Called run;
    const Locus& th01 = run.panel->loci[1];
    const LocusBins& bins = run.bins->loci[1];
    struct Place {
        // In the panel's sizes, before SHIFT. 160.49 is nearest the 9 at 162, 1.51 below it, which
        // rounds to 2 below: 8.2. 160.5 is 1.5 below, and the half goes up to 1 below: 8.3. 163.2
        // is nearer to 162 than to the 9.3 at 165, and 1.2 above rounds to 1: 9.1. 158.5 still
        // lies in the bin of 8, while 158.6 has left it and rounds to 8.1.
        double size;
        const char* designation;  // null: outside the locus
        bool off_ladder;
    } places[] = {
        {158.0, "8", false},     {158.5, "8", false},   {158.6, "8.1", true},
        {160.49, "8.2", true},   {160.5, "8.3", true},  {163.2, "9.1", true},
        {165.0, "9.3", false},   {166.0, "10", false},  {146.0, "5", true},
        {141.4, nullptr, false}, {171.9, "11.2", true}, {178.6, nullptr, false},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.size);
        BinPlace place = place_in_locus(th01, bins, run.bins->window, p.size + SHIFT);
        // A null designation doubles as the expectation that the size is out of range; for those
        // rows nothing else is checked.
        EXPECT_EQ(place.in_range, p.designation != nullptr);
        if (p.designation != nullptr) {
            EXPECT_TRUE(place.designated);
            EXPECT_STREQ(place.designation.text, p.designation);
            EXPECT_EQ(place.off_ladder, p.off_ladder);
        }
    }
}

// Among profiles the name decides: "positive", "negative" or "blank" may stand anywhere in it and
// in any case, but "posit" is not enough. For the control groups the names carry only a (+) or (-)
// mark, and the kind follows the group. No row sets a name against its group.
TEST(SampleKinds, AControlByItsGroupOrItsName) {
    struct Kind {
        const char* name;
        SampleGroup group;
        SampleKind kind;
    } kinds[] = {
        {"positive_control.fsa", SampleGroup::profile, SampleKind::positive_control},
        {"Positive Control.fsa", SampleGroup::profile, SampleKind::positive_control},
        {"A01_POSITIVE.fsa", SampleGroup::profile, SampleKind::positive_control},
        {"Negative Control.fsa", SampleGroup::profile, SampleKind::negative_control},
        {"blank_3.fsa", SampleGroup::profile, SampleKind::negative_control},
        {"x(+)CNTL.fsa", SampleGroup::positive_control, SampleKind::positive_control},
        {"x(-)CNTL.fsa", SampleGroup::negative_control, SampleKind::negative_control},
        {"MIX05case1_victim.fsa", SampleGroup::profile, SampleKind::case_sample},
        {"posit.fsa", SampleGroup::profile, SampleKind::case_sample},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(sample_kind(k.name, k.group), k.kind) << k.name;
    }
}

}  // namespace
