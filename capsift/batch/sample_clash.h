// SPDX-License-Identifier: MIT
// A run-wide file (the run log, the trace file, a table) named so that it is a sample that
// the run reads would overwrite the sample; named so that it is a file that the run writes
// for a sample, the two would be mixed. Before any file is touched, the samples that the
// run mode will take are looked up as it will list them (the same directories and depth,
// the same sample names, its own output left out) and each is held against the few
// run-wide files: by identity where a run-wide file exists, and by place (the directory and
// the name) against the files that the run writes for it. No sample is read, and nothing
// is written or made.
#pragma once

#include "run/filenames_info.h"
#include "run/options.h"
#include "run/parameters.h"

namespace capsift {

// Returns 1, after its message on standard output, when a run-wide file is a sample of
// the run or a file that the run writes for one: "The %s file %s is the sample %s that the
// run reads." or "The %s file %s is the file %s written for %s.", with the option that
// names the run-wide file, or "run log".
[[nodiscard]] int refuse_run_files_on_samples(const FilenamesInfo& names,
                                              const Parameters& parameters,
                                              const RunSwitches& switches);

}  // namespace capsift
