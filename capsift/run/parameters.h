// SPDX-License-Identifier: MIT
// The settings record `Parameters`: host byte order, the seven output-file flags,
// the last "-files" value and the trace switch.
#pragma once

#include <cstdint>

namespace capsift {

inline constexpr int TEXT_BUFFER_SIZE = 255;  // bytes of every path and value buffer

struct Parameters {
    int16_t endian;           // 1 on a big-endian host, 0 on a little-endian one
    int16_t abirawout;        // 1: the raw data file is written
    int16_t abianalout;       // 1: the analysed data file is written
    int16_t abistatout;       // 1: the statistics file is written
    int16_t abipeaksout;      // 1: the peak file is written
    int16_t abicapout;        // 1: the capillary data file is written
    int16_t abimtosout;       // 1: the machine/tracking/off-scale/scan-rate file is written
    int16_t abidyeout;        // 1: the dye data file is written
    char* filespar;           // the last "-files" value (a 255-byte buffer)
    int16_t traceoff;         // 1: the trace file is on; 0: switched off
    int16_t abicpeakout;      // 1: fragments are sized and the computed peak file is written
    int32_t min_peak_height;  // "-minheight": RFU of every dye; 0 for the sample's thresholds
    int32_t first_scan;       // "-firstscan": the first position that peaks are found at
    int16_t abialleleout;     // 1: alleles are called and the allele file is written
};

// The output-file flags that the digits of "-files" control, in the order of the digits,
// with the names the usage text gives them. A digit other than "1" switches its flag off.
struct FilesDigit {
    int16_t Parameters::*flag;
    const char* name;
};

inline constexpr FilesDigit files_digits[] = {
    {&Parameters::abirawout, "abirawout"},   {&Parameters::abianalout, "abianalout"},
    {&Parameters::abistatout, "abistatout"}, {&Parameters::abipeaksout, "abipeaksout"},
    {&Parameters::abicapout, "abicapout"},   {&Parameters::abimtosout, "abimtosout"},
    {&Parameters::abidyeout, "abidyeout"},
};

// Sets `endian` from how this host stores a 16-bit value.
void endian_checking(Parameters& settings);

// Host test, all flags of "-files" on, an empty "-files" buffer, the trace on, no sizing,
// the sample's peak thresholds and its whole trace.
void inic_Parameters(Parameters& settings);

// Applies the "-files" text to the seven flags. Returns 1, after its message on
// standard output, when the text is not exactly seven characters long, one a flag.
[[nodiscard]] int get_files_parameters(Parameters& settings);

}  // namespace capsift
