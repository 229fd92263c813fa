// The four run-mode entries that main dispatches to.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace capsift {

// Single-file mode, and the per-sample pipeline of every directory mode.
void process_a_sample_file(CollectedS& context, const char* sample_name);

// Batch mode: every sample file of the input directory. Returns 1 when the trace
// file cannot be opened for appending, which ends the run.
int read_directory_and_process_it(CollectedS& context);

// Recursive mode: the input directory and its subdirectories down to depth 3.
int read_directories_recursively(CollectedS& context, int16_t depth);

// Tranche mode: the tree's output split into numbered directories.
int root_processing_tranche(CollectedS& context, int16_t depth);

}  // namespace capsift
