// SPDX-License-Identifier: MIT
// The two places where a run that calls alleles ("-alleles") does so: the ladder stage
// of a run folder, before any of its samples, and the calling of each sample in the
// pipeline, after its sizing.
#pragma once

#include <cstdint>

#include "batch/run_context.h"
#include "batch/sample_groups.h"

namespace capsift {

// Reads, sizes and assigns each ladder sample of the folder whose sample groups are
// given, on the run's record, writing no message and no file, and makes the folder's
// bins. In a parallel run it first has every sample handed over committed, for those are
// called against the bins of their own folder. Nothing without "-alleles".
void run_ladder_stage(CollectedS& context, const ClosedFilenames& groups);

// Calls the alleles of the sample in the record (`read`: it was loaded), against the
// current folder's bins, into the record's calls: a ladder sample gets its own lines.
void call_sample_alleles(Fsa& fsa, CallingRun& calling, bool read);

}  // namespace capsift
