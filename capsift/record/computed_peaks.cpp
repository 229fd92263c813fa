// SPDX-License-Identifier: MIT
// The computed peaks' family: its rows lie side by side in one block, made once.
#include "record/computed_peaks.h"

#include <algorithm>

#include "record/closed_containers.h"

namespace capsift {

int16_t make_ComputedPeaks(ComputedPeaks& c) {
    ComputedPeak** rows = make_matrix<ComputedPeak>(MAX_COLOR_NUMBER, PEAK_DATA_LENGTH);
    for (int32_t d = 0; d < MAX_COLOR_NUMBER; ++d) {
        c.rows[d] = rows == nullptr ? nullptr : rows[d];
    }
    free_vector(rows);  // the row pointers are kept here; the block starts at the first row
    inic_filled_ComputedPeaks(c);
    return c.rows[0] == nullptr ? 1 : 0;
}

void inic_filled_ComputedPeaks(ComputedPeaks& c) {
    std::fill(c.counts, c.counts + MAX_COLOR_NUMBER, 0);
    std::fill(c.truncated, c.truncated + MAX_COLOR_NUMBER, false);
    c.dyes = 0;
    c.standard_dye = -1;
    c.standard_name[0] = 0;
    c.matched = 0;
    c.expected = 0;
    c.fit_bp = 0;
    c.outcome = SizingOutcome::no_trace;
    c.fault = MatchFault::none;
    c.standard_from = StandardSource::none;
    c.other_standard[0] = 0;
}

void free_ComputedPeaks(ComputedPeaks& c) {
    free_vector(c.rows[0]);
    std::fill(c.rows, c.rows + MAX_COLOR_NUMBER, nullptr);
}

}  // namespace capsift
