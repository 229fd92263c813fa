// SPDX-License-Identifier: MIT
// The run folder's ladders: which samples calling takes for allelic ladders, and which
// bins a sample is called against when the folder's files come from several instrument
// runs, some of them without a usable ladder.
#include "batch/folder_ladders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace capsift {
namespace {

// Either the group or the name is enough. A name counts when the word stands by itself, in
// whatever case.
TEST(FolderLadders, ALadderIsTheLadderGroupOrANameWithTheWordLadder) {
    struct Case {
        const char* name;
        SampleGroup group;
        bool ladder;
    };
    // An underscore, a space or a change from small to capital letter, as in CofilerLadder, starts
    // a new word, while the letter before it in bladder and BLADDER does not. The last name stops
    // one letter short of the word.
    const Case cases[] = {
        {"COfiler_LADDER", SampleGroup::profile, true},
        {"Identifiler LADDER", SampleGroup::profile, true},
        {"ladder_01", SampleGroup::positive_control, true},
        {"CofilerLadder", SampleGroup::profile, true},
        {"A01_PPLUSLADDER_Run", SampleGroup::ladder, true},
        {"bladder_tumour", SampleGroup::profile, false},
        {"BLADDER", SampleGroup::profile, false},
        {"B01_case", SampleGroup::profile, false},
        {"ladde", SampleGroup::profile, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calls_as_ladder(c.name, c.group), c.ladder) << c.name;
    }
}

InstrumentRun run_at(const char* instrument, int64_t start) {
    InstrumentRun run{};
    // The run was zeroed above, so copying at most one character less than the field holds keeps
    // the name terminated.
    std::strncpy(run.instrument, instrument, sizeof run.instrument - 1);
    run.start = start;
    return run;
}

// A folder of two runs' ladders, each ladder accepted or refused as asked.
void fill(FolderLadders& folder, const std::vector<std::pair<InstrumentRun, bool>>& ladders) {
    // An empty panel will do, since the test looks at which run's bins are chosen and not at what
    // they contain.
    Panel panel{};
    // Clears what the previous case left behind, as one folder serves all the cases; it has to
    // come before the first slot is taken.
    start_folder(folder);
    for (const auto& [run, accepted] : ladders) {
        const int32_t slot = take_ladder_slot(folder);
        folder.ladder_runs[slot] = run;
        folder.assignments[slot] = LadderAssignment{};
        folder.assignments[slot].refused = !accepted;
        folder.assigned[slot] = true;
    }
    // Comes last, because the bins are made from the slots filled above.
    make_folder_bins(panel, folder);
}

// Bins are compared by address, so a copy with equal content would not pass.
TEST(FolderLadders, ASampleIsCalledAgainstItsOwnRunElseTheNearestElseTheGivenLadder) {
    auto folder = std::make_unique<FolderLadders>();
    const InstrumentRun early = run_at("3100_A", 1000);
    const InstrumentRun late = run_at("3100_A", 9000);
    // Its start of 8000 is 1000 away from the late run and 7000 from the early one, so the late
    // run is chosen although the instrument differs.
    const InstrumentRun other = run_at("3130_B", 8000);
    Bins given{};
    given.ladders = 1;
    struct Case {
        const char* what;
        std::vector<std::pair<InstrumentRun, bool>> ladders;
        InstrumentRun sample;
        const Bins* given;
        int32_t run;  // the folder's run whose bins are taken; -1 none, -2 the given ones
        uint16_t flags;
    };
    // The refused flag appears where the sample's own run had a ladder that was refused, and it is
    // set even if no bins are found. The other-run flag appears where bins are found, but not from
    // the sample's own run; the given ladder counts as such.
    const Case cases[] = {
        {"its own run", {{early, true}, {late, true}}, late, nullptr, 1, 0},
        {"the nearest run in time",
         {{early, true}, {late, true}},
         other,
         nullptr,
         1,
         FLAG_OTHER_RUN_LADDER},
        {"its own run's ladder refused",
         {{early, true}, {late, false}},
         late,
         nullptr,
         0,
         FLAG_OTHER_RUN_LADDER | FLAG_LADDER_REFUSED},
        {"every ladder refused", {{early, false}}, early, nullptr, -1, FLAG_LADDER_REFUSED},
        {"every ladder refused, one given",
         {{early, false}},
         early,
         &given,
         -2,
         FLAG_OTHER_RUN_LADDER | FLAG_LADDER_REFUSED},
        {"no ladder, one given", {}, early, &given, -2, FLAG_OTHER_RUN_LADDER},
        {"no ladder at all", {}, early, nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(*folder, c.ladders);
        uint16_t flags = 0;
        const Bins* bins = bins_for(*folder, c.sample, c.given, flags);
        // Each ladder in a case comes from a different run, so a run's index is the place of its
        // ladder in the list.
        const Bins* expected = c.run == -2   ? c.given
                               : c.run == -1 ? nullptr
                                             : &folder->runs[c.run].bins;
        EXPECT_EQ(bins, expected);
        EXPECT_EQ(flags, c.flags);
    }
}

}  // namespace
}  // namespace capsift
