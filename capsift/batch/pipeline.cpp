// SPDX-License-Identifier: MIT
// The per-sample pipeline. The two modes differ only in how the names are built, so
// one pipeline takes the name builder as a parameter. The record is reset after every
// sample, also one that was skipped or did not load, so that nothing of one sample can
// reach the files of the next.
#include "batch/pipeline.h"

#include "abif/read_sequence.h"
#include "batch/output_directory.h"
#include "batch/path_limits.h"
#include "record/labelled_writers.h"
#include "record/trace_writers.h"
#include "run/file_names.h"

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

void run_pipeline(Fsa& fsa, const char* sample_name, NameBuilder build_names) {
    FilenamesInfo& names = fsa.filenames;
    if (build_names(names, sample_name) != 0) {
        report_path_too_long(names.input_dir_fullpath, sample_name);
    } else if (read_sample(fsa) == 0) {
        write_out_ABI_information(fsa);
    }
    inic_filled_Fsa(fsa);
    // A sample's files must not depend on the sample before it: a member that its
    // decoder leaves alone is written empty, as in a run of that sample alone.
    inic_decoded_counts_Fsa(fsa);
}

}  // namespace

void process_a_sample_file(CollectedS& context, const char* sample_name) {
    run_pipeline(context.fsa, sample_name, create_filenames);
}

void process_a_sample_file_tranche(CollectedS& context, const char* sample_name) {
    run_pipeline(context.fsa, sample_name, create_tranche_names_and_count);
}

void write_out_ABI_information(const Fsa& fsa) {
    const FilenamesInfo& names = fsa.filenames;
    const Parameters& flags = fsa.parameters;
    if (flags.abistatout == 1) {
        write_out_ABI_stat(names.Stat_data_filename, fsa.stat);
    }
    if (flags.abipeaksout == 1) {
        write_out_ABI_peaks(names.Peak_data_filename, fsa.abi_peaks.data, fsa.abi_peaks.sizes,
                            fsa.abi_peaks.colorn);
    }
    if (flags.abianalout == 1) {
        write_out_analyzed_data(names.Analyzed_data_filename, fsa.analysed_data.data,
                                fsa.analysed_data.colsize, fsa.analysed_data.rowsize);
    }
    if (flags.abirawout == 1) {
        write_out_raw_data(names.Raw_data_filename, fsa.raw_data.data, fsa.raw_data.colsize,
                           fsa.raw_data.rowsize);
    }
    if (flags.abicapout == 1) {
        write_out_ABI_capillary_data(names.Capillary_data_filename, fsa.capillary_data.data,
                                     fsa.capillary_data.colsize, fsa.capillary_data.rowsize);
    }
    if (flags.abimtosout == 1) {
        write_out_ABI_MachSpec_Tracking_OffScale_ScanRate(names.MachTracOffSscan_data_filename,
                                                          fsa);
    }
    if (flags.abidyeout == 1) {
        write_out_ABI_Dye_data(names.Dye_data_filename, fsa);
    }
}

}  // namespace capsift
