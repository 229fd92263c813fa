// SPDX-License-Identifier: MIT
// The ladders of a run folder that calls alleles ("-alleles"): each ladder sample, which
// the folder processes before its other samples, leaves its assignment and its instrument
// run in a slot of its own (a worker of a parallel run writes only its sample's slot); once
// they are all in, the bins of each instrument run among the folder's files are made from
// that run's accepted ladders, and are only read afterwards, by every worker, until the
// next folder begins. A sample is called against the bins of its own run; where its run
// has no usable ladder, against those of the folder's run nearest in time, with
// `other_run_ladder`; where the folder has none at all, it gets `no_ladder`.
#pragma once

#include <cstdint>
#include <string_view>

#include "alleles/allele_calling.h"
#include "batch/sample_groups.h"
#include "record/fsa.h"

namespace capsift {

// The ladders of a folder that go into its bins, and the instrument runs told apart; a
// ladder beyond them is still called as a ladder sample, but makes no bins.
inline constexpr int32_t MAX_FOLDER_LADDERS = 24;
inline constexpr int32_t MAX_FOLDER_RUNS = 8;

// An instrument run: the instrument's name and the start of its run (RUND/RUNT).
struct InstrumentRun {
    char instrument[16];
    int64_t start;  // seconds since year 0, as far as the dates compare; 0 when undated
};

struct LadderRun {
    InstrumentRun run;
    int32_t ladders;  // ladder samples of the run assigned
    Bins bins;        // of its accepted ladders; bins.ladders 0 when none was accepted
};

struct FolderLadders {
    int32_t count;  // slots given to ladder samples, at most MAX_FOLDER_LADDERS
    LadderAssignment assignments[MAX_FOLDER_LADDERS];
    InstrumentRun ladder_runs[MAX_FOLDER_LADDERS];  // the run of each slot's ladder
    bool assigned[MAX_FOLDER_LADDERS];              // the slot's ladder was read and assigned
    int32_t run_of[MAX_FOLDER_LADDERS];             // the run of each assigned slot, or -1
    int32_t run_count;
    LadderRun runs[MAX_FOLDER_RUNS];
};

// Whether calling takes a sample for an allelic ladder: a sample of the ladder group, or
// one whose name holds "ladder" in any case as a word of its own, as real runs name them
// ("COfiler_LADDER", "Identifiler LADDER", "CofilerLadder"; not "bladder").
bool calls_as_ladder(std::string_view name, SampleGroup group);

// The instrument run of a sample as the record holds it.
InstrumentRun instrument_run(const Fsa& fsa);

// Empties the folder's ladders for the next run folder.
void start_folder(FolderLadders& folder);

// The slot of the folder's next ladder sample, or -1 when the folder holds as many
// ladders as it can.
int32_t take_ladder_slot(FolderLadders& folder);

// Groups the slots' ladders by their instrument runs (a ladder of a run beyond
// MAX_FOLDER_RUNS makes no bins) and makes the bins of each run from its accepted
// ladders, once the folder's ladders are all in.
void make_folder_bins(const Panel& panel, FolderLadders& folder);

// The bins that a sample of `run` is called against: its run's, else those of the folder's
// run nearest in time, else `given` (those of "-ladder", or null); null when there are
// none. `flags` gets FLAG_OTHER_RUN_LADDER when they are not its own run's, and
// FLAG_LADDER_REFUSED when a ladder of its own run, or every ladder of the folder, was
// refused.
const Bins* bins_for(const FolderLadders& folder, const InstrumentRun& run, const Bins* given,
                     uint16_t& flags);

}  // namespace capsift
