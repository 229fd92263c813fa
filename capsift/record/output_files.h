// SPDX-License-Identifier: MIT
// The output files of a sample, one row each: the suffix of its name, the member of the
// file-name set that holds its path for the current sample, the flag that selects it,
// its writer and its digit of "-files". The two orders that the run keeps, the one in
// which a sample's names are built and the one in which its files are written, are small
// lists of the rows. A new output file is one more row, one more place in each order and
// its writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "record/fsa.h"
#include "run/filenames_info.h"
#include "run/parameters.h"

namespace capsift {

// Writes one output file of the sample from the record. Returns 0 for a file written in
// full; 1 for a file that could not be opened or written in full, after its message in
// the run log.
using OutputWriter = int (*)(const char* path, const Fsa& fsa);

inline constexpr int16_t no_files_digit = -1;

// Whether a file's name is built for every sample, or only when its flag is on: a
// file that an option of its own adds, whose name must not refuse a sample of a run
// without that option.
enum class Naming : uint8_t { always, when_selected };

struct OutputFile {
    const char* FilenamesInfo::*suffix;             // the suffix of its name, e.g. "_RawData"
    char (FilenamesInfo::*path)[TEXT_BUFFER_SIZE];  // its path for the current sample
    int16_t Parameters::*flag;                      // 1: the file is written
    OutputWriter write;
    int16_t files_digit;  // its place in "-files" (files_digits), or no_files_digit
    Naming naming;
};

// The writers in the table's form (output_files.cpp): each hands its writer its part of
// the record.
[[nodiscard]] int write_raw_data_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_analysed_data_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_stat_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_peak_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_capillary_data_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_machine_data_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_dye_data_file(const char* path, const Fsa& fsa);
[[nodiscard]] int write_computed_peak_file(const char* path, const Fsa& fsa);
// The allele file is written from the sample's calls, above the record
// (batch/alleles_file.cpp).
[[nodiscard]] int write_alleles_file(const char* path, const Fsa& fsa);

// The rows of the table, in its order.
enum OutputFileNumber : uint8_t {
    RAW_DATA_FILE,
    ANALYSED_DATA_FILE,
    STAT_FILE,
    PEAK_FILE,
    CAPILLARY_DATA_FILE,
    MACHINE_DATA_FILE,
    DYE_DATA_FILE,
    COMPUTED_PEAK_FILE,  // with "-size"
    ALLELES_FILE,        // with "-alleles"
    OUTPUT_FILE_COUNT,
};

inline constexpr OutputFile output_files[] = {
    {&FilenamesInfo::rawdata, &FilenamesInfo::Raw_data_filename, &Parameters::abirawout,
     write_raw_data_file, 0, Naming::always},
    {&FilenamesInfo::scandata, &FilenamesInfo::Analyzed_data_filename, &Parameters::abianalout,
     write_analysed_data_file, 1, Naming::always},
    {&FilenamesInfo::statdata, &FilenamesInfo::Stat_data_filename, &Parameters::abistatout,
     write_stat_file, 2, Naming::always},
    {&FilenamesInfo::peakdata, &FilenamesInfo::Peak_data_filename, &Parameters::abipeaksout,
     write_peak_file, 3, Naming::always},
    {&FilenamesInfo::capdata, &FilenamesInfo::Capillary_data_filename, &Parameters::abicapout,
     write_capillary_data_file, 4, Naming::always},
    {&FilenamesInfo::mtodata, &FilenamesInfo::MachTracOffSscan_data_filename,
     &Parameters::abimtosout, write_machine_data_file, 5, Naming::always},
    {&FilenamesInfo::dyedata, &FilenamesInfo::Dye_data_filename, &Parameters::abidyeout,
     write_dye_data_file, 6, Naming::always},
    {&FilenamesInfo::peakd1data, &FilenamesInfo::CompPeaks2D_data_filename,
     &Parameters::abicpeakout, write_computed_peak_file, no_files_digit, Naming::when_selected},
    {&FilenamesInfo::allelesdata, &FilenamesInfo::Alleles_data_filename, &Parameters::abialleleout,
     write_alleles_file, no_files_digit, Naming::when_selected},
};

// The order in which a sample's names are built: the first name that does not fit is the
// one reported.
inline constexpr OutputFileNumber naming_order[] = {
    ANALYSED_DATA_FILE, RAW_DATA_FILE, PEAK_FILE,          STAT_FILE,    CAPILLARY_DATA_FILE,
    MACHINE_DATA_FILE,  DYE_DATA_FILE, COMPUTED_PEAK_FILE, ALLELES_FILE,
};

// The order in which a sample's files are written.
inline constexpr OutputFileNumber writing_order[] = {
    STAT_FILE,         PEAK_FILE,     ANALYSED_DATA_FILE, RAW_DATA_FILE, CAPILLARY_DATA_FILE,
    MACHINE_DATA_FILE, DYE_DATA_FILE, COMPUTED_PEAK_FILE, ALLELES_FILE,
};

namespace output_file_checks {

// Every row once.
template <std::size_t N>
constexpr bool names_every_row_once(const OutputFileNumber (&order)[N]) {
    if (N != OUTPUT_FILE_COUNT) {
        return false;
    }
    for (std::size_t row = 0; row < N; ++row) {
        if (std::count(std::begin(order), std::end(order), static_cast<OutputFileNumber>(row)) !=
            1) {
            return false;
        }
    }
    return true;
}

// Each digit of "-files" belongs to the row of the flag it controls, and to no other.
constexpr bool digits_match_their_flags() {
    std::size_t rows_with_a_digit = 0;
    for (const OutputFile& file : output_files) {
        if (file.files_digit == no_files_digit) {
            continue;
        }
        if (file.files_digit < 0 ||
            static_cast<std::size_t>(file.files_digit) >= std::size(files_digits) ||
            files_digits[file.files_digit].flag != file.flag) {
            return false;
        }
        ++rows_with_a_digit;
    }
    return rows_with_a_digit == std::size(files_digits);
}

}  // namespace output_file_checks

static_assert(std::size(output_files) == OUTPUT_FILE_COUNT);
static_assert(output_file_checks::names_every_row_once(naming_order));
static_assert(output_file_checks::names_every_row_once(writing_order));
static_assert(output_file_checks::digits_match_their_flags());

}  // namespace capsift
