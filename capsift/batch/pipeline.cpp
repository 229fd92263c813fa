// SPDX-License-Identifier: MIT
// The per-sample pipeline. The two modes differ only in how the names are built, so
// one pipeline takes the name builder as a parameter. The record is reset after every
// sample, also one that was skipped or did not load, so that nothing of one sample can
// reach the files of the next; just before, the sample's line of the summary table is
// made from the record as the writers left it.
#include "batch/pipeline.h"

#include <algorithm>
#include <iterator>

#include "abif/input_buffer.h"
#include "abif/read_sequence.h"
#include "batch/output_directory.h"
#include "batch/run_progress.h"
#include "batch/run_summary.h"
#include "batch/sample_names.h"
#include "record/output_files.h"
#include "run/message_print.h"

namespace capsift {

namespace {

using NameBuilder = int (*)(FilenamesInfo& names, const char* sample_name);

// The tranche names, then the counter step: the number is used up also when the
// names do not fit or there is no usable tranche directory.
int create_tranche_names_and_count(FilenamesInfo& names, const char* sample_name) {
    int status = create_filenames_tranche(names, sample_name);
    advance_tranche_counter(names);
    return status;
}

int16_t read_sample(Fsa& fsa) {
    if (fsa.parameters.endian != 0) {
        return read_information_from_ABI_file_BIG_ENDIAN(fsa);
    }
    return read_information_from_ABI_file_LITTLE_ENDIAN(fsa);
}

int32_t selected_output_files(const Parameters& flags) {
    return static_cast<int32_t>(
        std::count_if(std::begin(output_files), std::end(output_files),
                      [&](const OutputFile& file) { return flags.*file.flag == 1; }));
}

// Everything after the names: a sample whose names were not built is skipped (the
// name builder has reported the name that does not fit). Returns what became of it.
SampleStatus extract_sample(Fsa& fsa, const char* sample_name, bool named,
                            int64_t log_lines_before) {
    SampleOutcome outcome{SampleStatus::skipped, 0, log_lines_before};
    if (named) {
        outcome.status = SampleStatus::not_loaded;
        int16_t read = read_sample(fsa);
        if (read == 0 || read == LOADED_DAMAGED) {
            outcome.files_written = write_out_ABI_information(fsa);
            bool complete = outcome.files_written == selected_output_files(fsa.parameters);
            outcome.status = read == LOADED_DAMAGED ? SampleStatus::damaged
                             : complete             ? SampleStatus::extracted
                                                    : SampleStatus::incomplete;
        }
    }
    summarise_sample(fsa, sample_name, outcome);
    inic_filled_Fsa(fsa);
    flush_run_log();
    return outcome.status;
}

void run_pipeline(Fsa& fsa, const char* sample_name, NameBuilder build_names) {
    const int64_t log_lines_before = run_log_lines();
    const bool named = build_names(fsa.filenames, sample_name) == 0;
    progress_sample_finished(extract_sample(fsa, sample_name, named, log_lines_before));
}

}  // namespace

int build_sample_names(FilenamesInfo& names, const char* sample_name, bool tranche) {
    return tranche ? create_tranche_names_and_count(names, sample_name)
                   : create_filenames(names, sample_name);
}

SampleStatus extract_named_sample(Fsa& fsa, const char* sample_name, bool named) {
    return extract_sample(fsa, sample_name, named, run_log_lines());
}

void process_a_sample_file(CollectedS& context, const char* sample_name) {
    run_pipeline(context.fsa, sample_name, create_filenames);
}

void process_a_sample_file_tranche(CollectedS& context, const char* sample_name) {
    run_pipeline(context.fsa, sample_name, create_tranche_names_and_count);
}

int32_t write_out_ABI_information(const Fsa& fsa) {
    int32_t written = 0;
    for (OutputFileNumber number : writing_order) {
        const OutputFile& file = output_files[number];
        if (fsa.parameters.*file.flag == 1) {
            written += file.write(fsa.filenames.*file.path, fsa) == 0;
        }
    }
    return written;
}

}  // namespace capsift
