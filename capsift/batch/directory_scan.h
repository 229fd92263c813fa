// SPDX-License-Identifier: MIT
// The directory scan shared by the three directory run modes: which entries of a
// directory are sample files, their sample groups, and the processing of the groups
// in their fixed order ladders, profiles, positive controls, negative controls, with a
// trace line around every sample. Batch mode is one scan of the input directory.
#pragma once

#include "batch/run_context.h"
#include "batch/sample_groups.h"
#include "run/filenames_info.h"
#include "system/file_services.h"

namespace capsift {

// The run's own output as a tree walk meets it inside the input tree: the output
// directory and, in tranche mode, the tranche directories directly below it. The walk
// never enters them; the output directory is told by its identity, so that any path to
// it is seen, and is taken at the walk's first listing, once it has been made.
struct OwnOutput {
    bool look_up_root = true;
    bool root_known = false;
    FileIdentity root;
    bool tranches = false;  // the tranche directories are the run's as well
};

// The step that processes one sample of a group: `process_a_sample_file`, or its
// tranche twin.
using SampleStep = void (*)(CollectedS& context, const char* sample_name);

// Lists `input_dir_fullpath` into the groups (which the caller has emptied), in
// listing order. Subdirectories are recorded in `subdirectories` or, when it is null,
// skipped; their status is taken without following symbolic links. With
// `make_output_directory` the output directory is created (when missing) once the
// listing is open. Every skipped entry but a subdirectory and "." and ".." is
// reported on standard output, and so is a listing that cannot be opened (the lists
// then stay empty and no output directory is made); the summary table gets a line for
// that directory and for every entry skipped before it could be looked at (its path
// does not fit, its kind cannot be told, or no memory is left to list it). With
// `own_output`, a subdirectory that is the run's own output is skipped without a word.
void list_sample_files(FilenamesInfo& names, ClosedFilenames& groups,
                       ClosedDirnames* subdirectories, bool make_output_directory,
                       OwnOutput* own_output);

// Processes the groups in their fixed order, each in its own order, with `step`.
// Returns 1 as soon as the trace file cannot be opened for appending, else 0.
[[nodiscard]] int process_every_file_in_a_directory(CollectedS& context,
                                                    const ClosedFilenames& groups, SampleStep step);

// Batch mode. Returns 1 when the trace file cannot be opened for appending.
[[nodiscard]] int read_directory_and_process_it(CollectedS& context);

}  // namespace capsift
