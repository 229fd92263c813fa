// SPDX-License-Identifier: MIT
// The run's summary table ("-summary"): a header, then one tab-separated line per
// sample in processing order, and one per directory that the run could not open or
// did not enter, so that nothing of a run is lost without a line that says where.
// Each line is handed to the file whole and at once when its sample is finished, so a
// run that ends early keeps whole lines of the samples that finished. The table also
// remembers, whether or not it is written, if anything of the run went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/fsa.h"

namespace capsift {

enum class SampleStatus {
    extracted,   // loaded, every selected output file written in full
    incomplete,  // loaded, but an output file could not be created or written in full
    damaged,     // cut short: what it holds was extracted
    not_loaded,  // cannot be opened, no regular file, too big, or no ABIF file
    skipped,     // its path does not fit, it cannot be examined, or no memory to list it
};

enum class DirectoryStatus {
    not_opened,   // the directory could not be opened (or its path does not fit)
    not_visited,  // listed below the depth limit of a tree walk, not entered
};

struct SampleOutcome {
    SampleStatus status;
    int32_t files_written;     // output files written in full
    int64_t log_lines_before;  // run-log lines written before the sample began
};

// What became of a sample, as the run's progress counts it.
struct FinishedSample {
    SampleStatus status;
    bool not_sized;  // loaded in a run that sizes fragments, but not sized
};

// Whether the sample of the record, with `outcome`, was loaded in a run that sizes
// fragments but not sized.
bool was_not_sized(const Fsa& fsa, const SampleOutcome& outcome);

// Empties or creates the table and writes its header line: the columns of every run and,
// with `sizing` ("-size"), those of the sizing, and with `alleles` ("-alleles"), that of
// the calling (the table of columns, batch/summary_columns.h, gives their names and order). Returns
// 1, after "Cannot open %s output file." with the path on standard output, when it cannot be
// opened. The path must stay valid until the table is closed.
[[nodiscard]] int open_run_summary(const char* path, bool sizing = false, bool alleles = false);

// Numbers the next sample of the run and writes its line from the record, which the
// writers have just used and which is not yet reset. The input path is the input
// directory followed by the sample name. On a thread that collects its sample lines,
// the line is collected instead.
void summarise_sample(const Fsa& fsa, const char* sample_name, const SampleOutcome& outcome);

// The most columns the table has: room for the columns of every option.
inline constexpr std::size_t SUMMARY_COLUMN_LIMIT = 40;

// A sample's line as a worker of a parallel run collects it: the fields known with the
// sample, each after its tab, in a block of its own made once at start; the number and
// the run-log fields, which only the run's order gives, are written at its commit.
struct CollectedSampleLine {
    char* text;  // TEXT_OUTPUT_BLOCK bytes; a line takes a few kilobytes at most
    std::size_t ends[SUMMARY_COLUMN_LIMIT];  // where each column's text ends in `text`
    SampleStatus status;
    bool not_sized;  // loaded in a run that sizes fragments, but not sized
};

// From now on summarise_sample on the calling thread fills `line`; with null, it writes
// again.
void collect_sample_lines(CollectedSampleLine* line);

// Numbers the next sample of the run and writes its collected line, whose run-log lines
// follow line number `log_lines_before` and have just been written.
void commit_sample_line(const CollectedSampleLine& line, int64_t log_lines_before);

// The line of an entry of a directory listing that is skipped before it could be
// looked at (its path does not fit, its kind cannot be told, or there is no memory to
// list it), so it has no number.
void summarise_skipped_entry(std::string_view directory, std::string_view name);

// The line of a directory: the parent path followed by the name and "/", or the
// parent alone when the name is empty.
void summarise_directory(DirectoryStatus status, std::string_view parent, std::string_view name);

// Whether a sample was read, and its content is in the record: extracted, incomplete or
// damaged.
bool was_read(SampleStatus status);

// Whether a sample was not extracted or, in a run that sizes fragments, not sized, or a
// directory not opened or not visited.
bool run_summary_saw_problems();

// Closes the table. Returns 1, after "Error writing %s file." with its path on
// standard output, when a line or the header could not be written in full; 0 also
// when no table is open.
[[nodiscard]] int close_run_summary();

}  // namespace capsift
