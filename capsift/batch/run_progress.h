// SPDX-License-Identifier: MIT
// What a person at a terminal sees of a run: while it goes on, one progress line on
// standard error (samples finished of samples found, how many had a problem, samples a
// second, the time elapsed and, where the number of samples is known, the time left),
// drawn at most ten times a second and no wider than the terminal; at the end, one closing
// line that tallies what happened to the samples (and, under "-size", how many were not
// sized, each a problem of the run). The run modes tell it what they found
// and the pipeline what became of each sample. It draws only when standard error is a
// terminal; elsewhere it only counts, and the closing line is printed when the program
// entry asks for it (a "-strict" run that ends with status 2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "batch/genotype_table.h"
#include "batch/run_summary.h"

namespace capsift {

// How much a run knows of its samples before it processes them.
enum class RunShape {
    one_sample,  // single-file mode: one sample
    one_folder,  // batch mode: every sample is known once the folder is listed
    tree,        // the walking modes: samples are found as the walk goes on
};

// The closing line's parts, in their order; one per sample status.
inline constexpr std::size_t kClosingParts = 5;

struct RunTally {
    RunShape shape = RunShape::one_sample;
    int64_t found = 0;                  // samples found so far
    int64_t finished[kClosingParts]{};  // samples finished, by their part of the closing line
    int64_t not_sized = 0;              // of them, loaded under "-size" but not sized
    int64_t extracted_not_sized = 0;    // of those, the ones extracted
    int64_t directories = 0;            // directories not opened or not visited
};

// Samples finished, and among them those with a problem: not extracted, or not sized.
int64_t samples_finished(const RunTally& tally);
int64_t samples_with_a_problem(const RunTally& tally);

// Starts counting a run; the line is drawn only when standard error is a terminal.
void begin_run_progress(RunShape shape);

// A listing found `count` samples to process.
void progress_samples_found(int64_t count);

// A sample is finished so; the line is drawn anew when a tenth of a second has passed
// since it was last drawn.
void progress_sample_finished(FinishedSample sample);
// The same at a moment when the line may not be drawn (another thread writes to standard
// output): it is drawn at a later sample.
void progress_sample_finished_undrawn(FinishedSample sample);

// A directory was not opened, or not visited.
void progress_directory_problem();

// The counts of the run so far.
const RunTally& run_tally();

// Clears the progress line and, on a terminal or when `always` is set, prints the closing
// line to standard error, naming the run log and the summary table (empty for none).
void end_run_progress(bool always, const char* log_path, const char* summary_path);

// The progress line for a run `seconds` old on a terminal of `columns` columns (0 for
// unknown): as many of its parts as fit in one column less, so that the terminal never
// wraps it. Returns its length; `out` is not terminated.
std::size_t format_progress_line(char* out, std::size_t capacity, const RunTally& tally,
                                 double seconds, int columns);

// The closing line, without its line end; with `calls` that counted a sample ("-alleles"),
// also what became of the samples' alleles. Returns its length; `out` is not terminated.
std::size_t format_closing_line(char* out, std::size_t capacity, const RunTally& tally,
                                const char* log_path, const char* summary_path,
                                const CallTally* calls = nullptr);

}  // namespace capsift
