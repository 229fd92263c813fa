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

void run_pipeline(Fsa& fsa, const char* sample_name, NameBuilder build_names) {
    SampleOutcome outcome{SampleStatus::skipped, 0, run_log_lines()};
    // A name that does not fit has been reported by the name builder; the sample is
    // skipped.
    if (build_names(fsa.filenames, sample_name) == 0) {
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
    progress_sample_finished(outcome.status);
}

}  // namespace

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
