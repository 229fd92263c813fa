// SPDX-License-Identifier: MIT
// The writers of the output-file table: each hands the writer of its file the part of the
// record that the file shows.
#include "record/output_files.h"

#include "record/labelled_writers.h"
#include "record/trace_writers.h"

namespace capsift {

int write_raw_data_file(const char* path, const Fsa& fsa) {
    return write_out_raw_data(path, fsa.raw_data.data, fsa.raw_data.colsize, fsa.raw_data.rowsize);
}

int write_analysed_data_file(const char* path, const Fsa& fsa) {
    return write_out_analyzed_data(path, fsa.analysed_data.data, fsa.analysed_data.colsize,
                                   fsa.analysed_data.rowsize);
}

int write_stat_file(const char* path, const Fsa& fsa) {
    return write_out_ABI_stat(path, fsa.stat);
}

int write_peak_file(const char* path, const Fsa& fsa) {
    return write_out_ABI_peaks(path, fsa.abi_peaks.data, fsa.abi_peaks.sizes, fsa.abi_peaks.colorn);
}

int write_capillary_data_file(const char* path, const Fsa& fsa) {
    return write_out_ABI_capillary_data(path, fsa.capillary_data.data, fsa.capillary_data.colsize,
                                        fsa.capillary_data.rowsize);
}

int write_machine_data_file(const char* path, const Fsa& fsa) {
    return write_out_ABI_MachSpec_Tracking_OffScale_ScanRate(path, fsa);
}

int write_dye_data_file(const char* path, const Fsa& fsa) {
    return write_out_ABI_Dye_data(path, fsa);
}

}  // namespace capsift
