// SPDX-License-Identifier: MIT
// The start of a run that calls alleles ("-alleles"): the panel that the value names (a
// built-in kit, in any case, or a panel file), the listing of the built-in kits that
// "-alleles list" asks for, the sizing that calling needs ("-size auto" unless "-size" is
// given), and the storage of the calls and of the run folder's ladders, made once. A
// panel file that cannot be read or used ends the run before any sample.
#pragma once

#include "batch/run_context.h"

namespace capsift {

enum class CallingSetup {
    run,       // go on with the run (calling or not)
    answered,  // "-alleles list" was answered: the run ends with status 0
    refused,   // the run ends with status 1, after its message on standard output
};

// Before the sizing is prepared: reads "-alleles" and "-genotypes". "-genotypes" without
// "-alleles" is refused, for a table without calls would say nothing.
[[nodiscard]] CallingSetup prepare_calling(CollectedS& context);

// After the sizing is prepared: reads, sizes and assigns the allelic ladder that
// "-ladder" names, on the run's record, for the run folders that have no usable ladder.
// Returns 1, after its message on standard output, when it cannot be read, sized or
// assigned; nothing without "-ladder".
[[nodiscard]] int prepare_given_ladder(CollectedS& context);

// Gives a record made for a worker of a parallel run its own calls, with the settings of
// the run's calling; `calling` is the worker's. Returns 1 when memory is short.
[[nodiscard]] int make_worker_calling(Fsa& fsa, CallingRun& calling, const CallingRun& run);
void free_worker_calling(CallingRun& calling);

}  // namespace capsift
