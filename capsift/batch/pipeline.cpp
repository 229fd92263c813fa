// SPDX-License-Identifier: MIT
// The per-sample pipeline. The two modes differ only in how the names are built, so
// one pipeline takes the name builder as a parameter. The record is reset after every
// sample, also one that was skipped or did not load, so that nothing of one sample can
// reach the files of the next; just before, the sample's line of the summary table is
// made from the record as the writers left it.
#include "batch/pipeline.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "abif/input_buffer.h"
#include "abif/read_sequence.h"
#include "batch/genotype_table.h"
#include "batch/ladder_stage.h"
#include "batch/output_directory.h"
#include "batch/run_progress.h"
#include "batch/run_summary.h"
#include "batch/sample_names.h"
#include "batch/sample_texts.h"
#include "record/output_files.h"
#include "record/text_output.h"
#include "run/message_print.h"

namespace capsift {

bool sample_was_read(int16_t read) {
    return read == 0 || read == LOADED_DAMAGED;
}

int16_t read_sample_file(Fsa& fsa) {
    return fsa.parameters.endian != 0 ? read_information_from_ABI_file_BIG_ENDIAN(fsa)
                                      : read_information_from_ABI_file_LITTLE_ENDIAN(fsa);
}

int16_t read_and_size_sample(Fsa& fsa, SizingRun& sizing) {
    const int16_t read = read_sample_file(fsa);
    if (sample_was_read(read) && sizing.on) {
        size_sample(fsa, sizing.request, sizing.work);
    }
    return read;
}

namespace {

using NameBuilder = int (*)(FilenamesInfo& names, const char* sample_name,
                            const Parameters& selected);

int create_names(FilenamesInfo& names, const char* sample_name, const Parameters& selected) {
    return create_filenames(names, sample_name, &selected);
}

// The tranche names, then the counter step: the number is used up also when the
// names do not fit or there is no usable tranche directory.
int create_tranche_names_and_count(FilenamesInfo& names, const char* sample_name,
                                   const Parameters& selected) {
    int status = create_filenames_tranche(names, sample_name, &selected);
    advance_tranche_counter(names);
    return status;
}

// A standard's name in a run-log line, escaped as the summary table has it: the name
// may be the sample file's own text.
using EscapedName = char[4 * STANDARD_NAME_SIZE + 1];

const char* escaped(const char (&standard_name)[STANDARD_NAME_SIZE], EscapedName& out) {
    escaped_text(field_text(standard_name, STANDARD_NAME_SIZE), out, sizeof out);
    return out;
}

// The reason why a sample could not be sized, and a dye whose peaks did not all fit, in
// the run log.
void report_sizing(const Fsa& fsa) {
    const ComputedPeaks& c = fsa.computed_peaks;
    const char* sample = fsa.filenames.input_filename;
    for (int32_t d = 0; d < c.dyes; ++d) {
        if (c.truncated[d]) {
            log_message(sizingerror::too_many_peaks, name_of(tagconstant::PEAK_DATA_LENGTH), sample,
                        PEAK_DATA_LENGTH);
        }
    }
    char fit[32];
    EscapedName name;
    EscapedName other;
    switch (c.outcome) {
        case SizingOutcome::sized:
            return;
        case SizingOutcome::no_standard:
            log_message(sizingerror::no_standard, sample);
            return;
        case SizingOutcome::unknown_standard:
            log_message(sizingerror::unknown_standard, escaped(c.standard_name, name), sample);
            return;
        case SizingOutcome::not_matched:
            log_message(sizingerror::not_matched, sample);
            return;
        case SizingOutcome::no_trace:
            log_message(sizingerror::no_trace, sample);
            return;
        case SizingOutcome::poor_fit:
            std::snprintf(fit, sizeof fit, "%.3f", c.fit_bp);
            log_message(sizingerror::poor_fit, sample, static_cast<const char*>(fit));
            return;
        case SizingOutcome::implausible:
            log_message(sizingerror::implausible, escaped(c.standard_name, name), sample,
                        MATCH_FAULT_TEXTS[static_cast<size_t>(c.fault)].data());
            return;
        case SizingOutcome::ambiguous_standard:
            log_message(sizingerror::ambiguous_standard, escaped(c.standard_name, name),
                        escaped(c.other_standard, other), sample);
            return;
    }
}

int32_t selected_output_files(const Parameters& flags) {
    return static_cast<int32_t>(
        std::count_if(std::begin(output_files), std::end(output_files),
                      [&](const OutputFile& file) { return flags.*file.flag == 1; }));
}

// Everything after the names that writes no file: a sample whose names were not built is
// skipped (the name builder has reported the name that does not fit). With "-alleles"
// every sample is called, also one that was not read, whose loci are then not sized.
PreparedSample prepare_sample(Fsa& fsa, SizingRun& sizing, CallingRun& calling, bool named,
                              int64_t log_lines_before) {
    PreparedSample prepared{named, -1, log_lines_before};
    begin_sample_texts();
    if (named) {
        prepared.read = read_and_size_sample(fsa, sizing);
        if (sample_was_read(prepared.read) && sizing.on) {
            report_sizing(fsa);
        }
    }
    if (calling.on) {
        call_sample_alleles(fsa, calling, sample_was_read(prepared.read));
    }
    return prepared;
}

// The rest: the output files of a sample that was read, its summary line and the reset
// of the record. Returns what became of the sample.
FinishedSample write_sample(Fsa& fsa, const char* sample_name, const PreparedSample& prepared) {
    SampleOutcome outcome{SampleStatus::skipped, 0, prepared.log_lines_before};
    if (prepared.named) {
        outcome.status = SampleStatus::not_loaded;
        if (sample_was_read(prepared.read)) {
            outcome.files_written = write_out_ABI_information(fsa);
            bool complete = outcome.files_written == selected_output_files(fsa.parameters);
            outcome.status = prepared.read == LOADED_DAMAGED ? SampleStatus::damaged
                             : complete                      ? SampleStatus::extracted
                                                             : SampleStatus::incomplete;
        }
    }
    if (fsa.calls != nullptr) {
        count_sample_calls(*fsa.calls);
    }
    summarise_sample(fsa, sample_name, outcome);
    write_sample_texts(fsa, sample_name, outcome);
    const FinishedSample finished{outcome.status, was_not_sized(fsa, outcome)};
    inic_filled_Fsa(fsa);
    flush_run_log();
    return finished;
}

void run_pipeline(CollectedS& context, const char* sample_name, NameBuilder build_names) {
    Fsa& fsa = context.fsa;
    const int64_t log_lines_before = run_log_lines();
    const bool named = build_names(fsa.filenames, sample_name, fsa.parameters) == 0;
    progress_sample_finished(write_sample(
        fsa, sample_name,
        prepare_sample(fsa, context.sizing, context.calling, named, log_lines_before)));
}

}  // namespace

int build_sample_names(FilenamesInfo& names, const char* sample_name, bool tranche,
                       const Parameters& selected) {
    return tranche ? create_tranche_names_and_count(names, sample_name, selected)
                   : create_names(names, sample_name, selected);
}

PreparedSample prepare_named_sample(Fsa& fsa, SizingRun& sizing, CallingRun& calling, bool named) {
    return prepare_sample(fsa, sizing, calling, named, run_log_lines());
}

FinishedSample write_prepared_sample(Fsa& fsa, const char* sample_name,
                                     const PreparedSample& prepared) {
    return write_sample(fsa, sample_name, prepared);
}

void discard_prepared_sample(Fsa& fsa) {
    inic_filled_Fsa(fsa);
}

void process_a_sample_file(CollectedS& context, const char* sample_name) {
    run_pipeline(context, sample_name, create_names);
}

void process_a_sample_file_tranche(CollectedS& context, const char* sample_name) {
    run_pipeline(context, sample_name, create_tranche_names_and_count);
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
