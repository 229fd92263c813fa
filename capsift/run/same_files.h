// SPDX-License-Identifier: MIT
// The run's own files must be as many as they are named: a summary table, a peak table, a
// genotype table or a trace file named so that it is the run log, or two of them named as
// one file, would overwrite each other; one named as the panel file, the file of sizes or
// the ladder sample that the run reads would overwrite it. That is told before any file is
// touched.
#pragma once

#include "run/filenames_info.h"
#include "run/parameters.h"
#include "system/file_services.h"

namespace capsift {

// A file that the run writes for the whole run, and what it is called in a message: the
// option that names it (also the trace file's under its default name), or "run log".
struct RunWideFile {
    const char* path;
    const char* named_by;
};

// The run log, the trace file and the four tables.
inline constexpr int MAX_RUN_WIDE_FILES = 6;

// The run-wide files of this run, the run log first: the trace file when it is on, each
// table when it is asked for. Returns how many.
int run_wide_files(const FilenamesInfo& names, const Parameters& parameters,
                   RunWideFile (&files)[MAX_RUN_WIDE_FILES]);

// The files that options have the run read before it writes: the file of sizes, the panel
// file and the ladder sample.
inline constexpr int MAX_READ_FILES = 3;

// The values of the options that may name a file that the run reads, each given one;
// whether a value is a file (rather than a built-in name) is told by its existing. Returns
// how many.
int read_files(const FilenamesInfo& names, RunWideFile (&files)[MAX_READ_FILES]);

// Whether two places are one file: where both exist, their identities tell, so that a
// link or a hard link is seen; else the same directory and name.
[[nodiscard]] bool same_place(const FilePlace& first, const FilePlace& second);

// Returns 1, after "The files %s and %s are the same file." on standard output, when
// two of the run-wide files are the same file: the same file where both exist, else the
// same place (another spelling of the path included); or after "The %s file %s is the %s
// file %s that the run reads." when one of them is the existing panel file, file of sizes
// or ladder sample that the run was given.
int refuse_same_files(const FilenamesInfo& names, const Parameters& parameters);

}  // namespace capsift
