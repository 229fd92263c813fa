// SPDX-License-Identifier: MIT
// The places where a run that calls alleles ("-alleles") does so: the ladder stage of a
// run folder, which has its ladder samples processed before its other samples and then
// makes the folder's bins, and the calling of each sample in the pipeline, after its
// sizing.
#pragma once

#include "batch/run_context.h"

namespace capsift {

// Before a folder's ladder samples: in a parallel run every sample handed over is first
// committed, for those are called against the bins of their own folder; then the folder's
// ladders are emptied.
void begin_ladder_stage(CollectedS& context);

// Once the folder's ladder samples have been processed (in a parallel run, committed):
// the folder's bins, from their assignments.
void end_ladder_stage(CollectedS& context);

// Calls the alleles of the sample in the record (`read`: it was loaded), into the
// record's calls: a ladder sample gets its own lines, and leaves its assignment in its
// slot of the folder's ladders (`calling.ladder_slot`); any other sample is called against
// the current folder's bins.
void call_sample_alleles(Fsa& fsa, CallingRun& calling, bool read);

}  // namespace capsift
