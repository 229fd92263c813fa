// SPDX-License-Identifier: MIT
// The four run-mode entries that main dispatches to: single-file mode (the per-sample
// pipeline), batch mode (one directory scan), recursive mode and tranche mode (tree
// walks). The directory modes return 1 when the trace file cannot be opened for
// appending, which ends the run, and 0 otherwise.
#pragma once

#include "batch/directory_scan.h"
#include "batch/pipeline.h"
#include "batch/recursive_walk.h"
