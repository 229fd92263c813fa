// SPDX-License-Identifier: MIT
// The run's own files must be as many as they are named: a summary table, a peak table, a
// genotype table or a trace file named so that it is the run log, or two of them named as
// one file, would overwrite each other; one named as the panel file, the file of sizes or
// the ladder sample that the run reads would overwrite it. That is told before any file is
// touched.
#pragma once

#include "run/filenames_info.h"
#include "run/parameters.h"

namespace capsift {

// Returns 1, after "The files %s and %s are the same file." on standard output, when
// two of the run log, the trace file (when it is on), the summary table, the peak table and
// the genotype table (when they are asked for) are the same file: the same file where both
// exist, else the same path; or when one of them is the existing panel file, file of sizes
// or ladder sample that the run was given.
int refuse_same_files(const FilenamesInfo& names, const Parameters& parameters);

}  // namespace capsift
