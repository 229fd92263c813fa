// SPDX-License-Identifier: MIT
// The instrument's peak table of a sample: one row of peaks per dye with its own
// per-dye counts. Unlike the other containers, its reset also clears its counts.
#pragma once

#include <cstdint>

#include "record/sample_types.h"

namespace capsift {

using ABI_peaks_data_2D = ABIPeakUnit**;

struct ABI_peaks_2D_global_structure {
    ABI_peaks_data_2D data;  // maxcolorn rows of maxsize peaks
    int32_t* sizes;          // peaks filled per dye
    int32_t maxcolorn;       // dye capacity
    int32_t maxsize;         // peak capacity per dye
    int32_t colorn;          // dyes filled
};

ABI_peaks_data_2D make_ABI_peaks_data_2D(int32_t ndye, int32_t npeak);
void free_ABI_peaks_data_2D(ABI_peaks_data_2D rows, int32_t ndye);

// Returns 1 when part of it could not be allocated; the caller reports it.
int make_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a, int32_t ndye,
                                       int32_t npeak);
void inic_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a);
void inic_filled_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a);
void free_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a);

}  // namespace capsift
