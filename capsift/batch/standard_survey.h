// SPDX-License-Identifier: MIT
// One run folder, one definition of its standard: before the folder's samples, a run
// that sizes with "-size auto" reads the standard that each sample names. Where they
// name variants of GeneScan 500 that differ in its anomalously migrating fragments (250
// and 340 bp: "GS500 LIZ" beside "GS500LIZ-250"), every sample that names GeneScan 500
// is sized without all of those that any of them leaves out, so that the samples of a
// run are sized alike. The folder's definition is set on the run's thread before any of
// its samples is handed to a worker, and goes with each sample's ticket.
#pragma once

#include "batch/run_context.h"
#include "batch/sample_groups.h"

namespace capsift {

// Sets context.sizing.request.folder_left_out for the folder of `groups`.
void survey_folder_standards(CollectedS& context, const ClosedFilenames& groups);

}  // namespace capsift
