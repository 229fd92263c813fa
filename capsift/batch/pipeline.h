// SPDX-License-Identifier: MIT
// The per-sample pipeline that every run mode ends in: build the sample's names,
// load and decode it with the reader of the host's byte order, size its fragments with
// "-size", call its alleles with "-alleles", write the selected output files when it
// loaded, and reset the record for the next sample.
#pragma once

#include <cstdint>

#include "batch/run_context.h"
#include "batch/run_summary.h"
#include "record/fsa.h"

namespace capsift {

// The sample is read from `input_dir_fullpath`; its files go to `output_dir_fullpath`.
// A sample whose names would not fit their buffers is skipped with a message naming
// it on standard output.
void process_a_sample_file(CollectedS& context, const char* sample_name);

// The same with the tranche names: the files carry the sample's number and go to the
// current tranche directory, and the tranche counter advances.
void process_a_sample_file_tranche(CollectedS& context, const char* sample_name);

// The pipeline in parts, for a parallel run: the names, built into the run's file-name
// set in the order of the run (the tranche counter and its directories follow it;
// `selected` tells the files that an option adds), which return 1 when a name does not
// fit; and the rest, on a worker's record that holds the names built (`named` false: they
// did not fit, and the sample is skipped) with the worker's own sizing, in two phases.
// The preparation reads, decodes, checks and sizes the sample and writes no file; the
// writing then writes its output files, makes its summary line and resets the record, and
// returns what became of the sample for the run's progress, told in the run's order. A
// prepared sample that is not to be written is discarded: the record is reset.
struct PreparedSample {
    bool named;
    int16_t read;  // what reading the sample gave; unread when not named
    int64_t log_lines_before;
};
[[nodiscard]] int build_sample_names(FilenamesInfo& names, const char* sample_name, bool tranche,
                                     const Parameters& selected);
[[nodiscard]] PreparedSample prepare_named_sample(Fsa& fsa, SizingRun& sizing, CallingRun& calling,
                                                  bool named);
[[nodiscard]] FinishedSample write_prepared_sample(Fsa& fsa, const char* sample_name,
                                                   const PreparedSample& prepared);
void discard_prepared_sample(Fsa& fsa);

// Reads and decodes the sample at `input_filename` with the reader of the host's byte
// order; writes no file. Returns what the reader returned.
[[nodiscard]] int16_t read_sample_file(Fsa& fsa);
// The same and, with "-size", sizes it.
[[nodiscard]] int16_t read_and_size_sample(Fsa& fsa, SizingRun& sizing);
// Whether a reader's result is that of a sample that was read (also one cut short).
bool sample_was_read(int16_t read);

// Writes the output files whose flags are 1, in the writing order of the output-file
// table: statistics, peaks, analysed data, raw data, capillary data, machine data, dye
// data. Returns the number of files written in full.
[[nodiscard]] int32_t write_out_ABI_information(const Fsa& fsa);

}  // namespace capsift
