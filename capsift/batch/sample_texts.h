// SPDX-License-Identifier: MIT
// The run-wide texts that every sample adds to, beside the summary table: the peak table
// ("-peaks"), the genotype table ("-genotypes") and the run's report ("-report"). Each is a table
// file that the user names, opened at the start of the run with its opening text, and closed at the
// end with its closing text. A sample's part is written when the sample is finished, after its
// summary line, from the record and the sample's run-log lines, and ends in whole lines.
// On a worker of a parallel run the part is collected in the worker's own blocks, which
// the one place that commits hands to the files in the order of the one-thread run, so
// that the files come out byte for byte as in that run; a part too long for its block
// has what was collected committed first, in the run's order, as the worker's messages
// are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "batch/run_summary.h"
#include "record/fsa.h"
#include "record/text_output.h"
#include "run/filenames_info.h"
#include "run/message_print.h"

namespace capsift {

enum RunTextNumber : uint8_t { PEAK_TABLE, GENOTYPE_TABLE, RUN_REPORT, RUN_TEXT_COUNT };

// What the run's options add to the texts.
struct TextSettings {
    bool sizing;   // "-size": the peaks that capsift finds, sized
    bool alleles;  // "-alleles": the alleles called
};

// What a sample's part is written from.
struct SampleFacts {
    const Fsa& fsa;  // the record, which the writers have just used and which is not yet reset
    const char* sample_name;  // its name in its folder; its folder is the input directory
    SampleStatus status;
    const RunLogCopy& log;  // its run-log lines
};

// The room for a sample's run-log lines in the report.
inline constexpr std::size_t SAMPLE_LOG_ROOM = 16384;

// A worker's blocks: one per open text, and the copy of its sample's run-log lines, made
// once at start.
struct CollectedSampleTexts {
    TextOutput parts[RUN_TEXT_COUNT];  // without a file; a null block for a text not written
    RunLogCopy log;
    // Called with `owner` when a block is full: it must have the blocks committed in the
    // run's order (commit_sample_texts), which empties them.
    void (*make_room)(void* owner);
    void* owner;
};

// Opens the texts that the file-name set names, `sizing` and `alleles` telling the run's
// options, and writes their opening texts. Returns 1, after "Cannot open %s output
// file." on standard output, when one cannot be opened (those opened stay open, to be
// closed).
[[nodiscard]] int open_sample_texts(const FilenamesInfo& names, bool sizing, bool alleles);

// Whether any text is written: the workers then make their blocks.
bool sample_texts_open();

// The start of a sample on the calling thread: its run-log lines are copied from here
// on, for its part of the report.
void begin_sample_texts();

// The sample's parts of the open texts: into the files, or on a thread that collects
// them, into its blocks.
void write_sample_texts(const Fsa& fsa, const char* sample_name, const SampleOutcome& outcome);

// Makes a worker's blocks for the open texts; false when memory is short. Released by
// free_collected_sample_texts, also after a failure.
[[nodiscard]] bool make_collected_sample_texts(CollectedSampleTexts& texts);
void free_collected_sample_texts(CollectedSampleTexts& texts);

// From now on write_sample_texts on the calling thread fills `texts`; with null, it
// writes again.
void collect_sample_texts(CollectedSampleTexts* texts);

// Hands what the blocks hold to the files, in the run's order, and empties them; with
// `drop` (after an early end) only empties them.
void commit_sample_texts(CollectedSampleTexts& texts, bool drop);

// The end of a sample's parts, once all of them are handed over: the files end in whole
// lines.
void end_committed_sample_texts();

// Writes the closing texts and closes the files. Returns 1, after "Error writing %s
// file." on standard output, when one could not be written in full.
[[nodiscard]] int close_sample_texts();

}  // namespace capsift
