// SPDX-License-Identifier: MIT
// The file-name set `FilenamesInfo`: every directory, file name and fixed name
// piece capsift uses, the current sample's names, and the tranche counters.
#pragma once

#include <cstdint>

#include "run/parameters.h"

namespace capsift {

inline constexpr int EXTENSION_BUFFER_SIZE = 5;  // at most four characters

struct FilenamesInfo {
    const char* const* file_name_tag_tokens;         // words that put a sample into its group
    char input_dir_fullpath[TEXT_BUFFER_SIZE];       // always ends in "/"
    char output_dir_fullpath[TEXT_BUFFER_SIZE];      // always ends in "/"
    char trn_output_dir_fullpath[TEXT_BUFFER_SIZE];  // current tranche directory
    char trace_filename[TEXT_BUFFER_SIZE];
    char log_filename[TEXT_BUFFER_SIZE];
    char ABI_filename[TEXT_BUFFER_SIZE];         // sample of single-file mode
    char basename[TEXT_BUFFER_SIZE];             // base name of the current sample
    char input_filename[TEXT_BUFFER_SIZE];       // input path of the current sample or entry
    char output_filename[TEXT_BUFFER_SIZE];      // filled by no operation
    char trn_output_filename[TEXT_BUFFER_SIZE];  // filled by no operation
    char Analyzed_data_filename[TEXT_BUFFER_SIZE];
    char Raw_data_filename[TEXT_BUFFER_SIZE];
    char Peak_data_filename[TEXT_BUFFER_SIZE];
    char Stat_data_filename[TEXT_BUFFER_SIZE];
    char CompPeaks2D_data_filename[TEXT_BUFFER_SIZE];  // the computed peaks, with "-size"
    char Capillary_data_filename[TEXT_BUFFER_SIZE];
    char MachTracOffSscan_data_filename[TEXT_BUFFER_SIZE];
    char Dye_data_filename[TEXT_BUFFER_SIZE];
    char computed_genotype_filename[TEXT_BUFFER_SIZE];  // filled by no operation
    char ABI_genotype_filename[TEXT_BUFFER_SIZE];       // filled by no operation
    char input_file_extension[EXTENSION_BUFFER_SIZE];
    char output_file_extension[EXTENSION_BUFFER_SIZE];
    const char* rawdata;           // "_RawData"
    const char* scandata;          // "_ScanData"
    const char* peakdata;          // "_PeakData"
    const char* statdata;          // "_StatData"
    const char* peakd1data;        // "_CPeakData", the computed peaks
    const char* capdata;           // "_CapData"
    const char* mtodata;           // "_MtoData"
    const char* dyedata;           // "_DyeData"
    const char* compgenotypedata;  // "_CompGenotypeData", used by no name
    const char* abigenotypedata;   // "_ABIGenotypeData", used by no name
    const char* trndirdata;        // "TRNdirData", stem of the tranche directories
    const char* dyecnt;            // "Dye#", key of the dye count
    const char* abif;              // "ABIF", signature of a sample file
    int32_t inputbytenumber;       // bytes of the current sample in the input buffer
    int32_t dyecntoffset;          // from the Dye# entry to its value: 20
    int32_t trnfileaccounter;      // number of the next sample in the tranche directory
    int32_t trndircounter;         // number of the next tranche directory
    int32_t maxtrnnumber;          // samples per tranche directory
    int32_t input_file_extension_length;
    char summary_filename[TEXT_BUFFER_SIZE];  // the run's summary table; empty: none
    char peaks_filename[TEXT_BUFFER_SIZE];    // the run's peak table ("-peaks"); empty: none
    char report_filename[TEXT_BUFFER_SIZE];   // the run's report ("-report"); empty: none
    bool trace_filename_given;                // named by "-otrace": opened as named
    // "-size": "auto", the name of a built-in size standard or the path of a file of
    // sizes; empty: fragments are not sized.
    char size_standard[TEXT_BUFFER_SIZE];
    // "-alleles": the name of a built-in kit, "list", or the path of a panel file; empty:
    // no alleles are called.
    char allele_panel[TEXT_BUFFER_SIZE];
    char genotypes_filename[TEXT_BUFFER_SIZE];     // "-genotypes", the run's genotype table
    char ladder_filename[TEXT_BUFFER_SIZE];        // "-ladder", for the folders without a ladder
    char Alleles_data_filename[TEXT_BUFFER_SIZE];  // the sample's calls, with "-alleles"
    const char* allelesdata;                       // "_Alleles"
};

}  // namespace capsift
