// SPDX-License-Identifier: MIT
// The run context `CollectedS`: the one sample record of the run, the trace counter
// that numbers the trace lines, the sizing of fragments when "-size" asks for it, and the
// calling of alleles when "-alleles" does.
#pragma once

#include <cstdint>

#include "alleles/allele_calling.h"
#include "record/fsa.h"
#include "sizing/sample_sizing.h"

namespace capsift {

// The sizing of a run: the standard that "-size" asks for, and the work space; made
// by prepare_sizing (batch/sizing_setup.h) only for a run that sizes fragments.
struct SizingRun {
    bool on;
    SizingRequest request;
    SizingWork work;
};

struct FolderLadders;

// The calling of alleles of a run: the panel, the current run folder's ladders (written
// by the ladder stage on the run's thread, read by every record), and the storage of one
// record's calls; made by prepare_calling (batch/calling_setup.h) only for a run that
// calls alleles, and per worker by make_worker_calling.
struct CallingRun {
    bool on;
    const Panel* panel;
    CallSettings settings;
    FolderLadders* folder;
    SampleCalls* calls;        // the record's
    LadderAssignment* ladder;  // the record's, for a ladder sample's own lines
    SampleGroup group;         // the group of the sample under way
    int32_t ladder_slot;       // its slot of the folder's ladders; -1 for none
    const Bins* given_bins;    // of the ladder of "-ladder", the run's; null without
};

// Releases what the run's calling made: the ladders of its folders and the run's record's
// calls (batch/calling_setup.cpp).
void free_calling(CallingRun& calling);

struct CollectedS {
    Fsa fsa;
    int32_t nfile;  // samples started with the trace file on; never lowered
    SizingRun sizing;
    CallingRun calling;
};

// The run context's family: made and emptied once at start, released at the end.
// Making it allocates the record's containers; it returns 1 when an allocation failed.
[[nodiscard]] inline int make_CollectedS(CollectedS& context) {
    context.nfile = 0;
    context.sizing = SizingRun{};
    context.calling = CallingRun{};
    return make_Fsa(context.fsa);
}

inline void inic_CollectedS(CollectedS& context) {
    inic_Fsa(context.fsa);
    context.nfile = 0;
}

inline void free_CollectedS(CollectedS& context) {
    free_Fsa(context.fsa);
    free_sizing_work(context.sizing.work);
    context.sizing.on = false;
    free_calling(context.calling);
}

}  // namespace capsift
