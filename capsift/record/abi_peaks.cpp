// SPDX-License-Identifier: MIT
// The peak table family: allocation once at start, the full clear, the reset by the
// per-dye counts (peaks first, then the counts), and the release.
#include "record/abi_peaks.h"

#include "record/closed_containers.h"

namespace capsift {

namespace {
int32_t within(int32_t n, int32_t capacity) {
    return n < capacity ? n : capacity;
}
}  // namespace

ABI_peaks_data_2D make_ABI_peaks_data_2D(int32_t ndye, int32_t npeak) {
    return make_matrix<ABIPeakUnit>(ndye, npeak);
}

void free_ABI_peaks_data_2D(ABI_peaks_data_2D rows, int32_t ndye) {
    free_matrix(rows, ndye);
}

int make_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a, int32_t ndye,
                                       int32_t npeak) {
    a.data = make_ABI_peaks_data_2D(ndye, npeak);
    a.sizes = make_vector<int32_t>(ndye);
    a.maxcolorn = ndye;
    a.maxsize = npeak;
    a.colorn = 0;
    if (a.data == nullptr || a.sizes == nullptr) {
        return 1;
    }
    for (int32_t d = 0; d < ndye; ++d) {
        if (a.data[d] == nullptr) {
            return 1;
        }
    }
    return 0;
}

void inic_filled_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a) {
    int32_t dyes = within(a.colorn, a.maxcolorn);
    for (int32_t d = 0; d < dyes; ++d) {
        inic_vector(a.data[d], within(a.sizes[d], a.maxsize));
    }
    inic_vector(a.sizes, dyes);
    a.colorn = 0;
}

// The peaks and counts of dyes past the dye count were never written, so the reset
// by the counts is the full clear.
void inic_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a) {
    inic_filled_ABI_peaks_2D_global_structure(a);
}

void free_ABI_peaks_2D_global_structure(ABI_peaks_2D_global_structure& a) {
    free_vector(a.sizes);
    a.sizes = nullptr;
    free_ABI_peaks_data_2D(a.data, a.maxcolorn);
    a.data = nullptr;
}

}  // namespace capsift
