// SPDX-License-Identifier: MIT
// The sample record's family: made once, emptied once, reset after every sample,
// released at the end. The containers are visited in member order.
#include "record/fsa.h"

#include <cstdio>

#include "record/limits.h"
#include "run/file_names.h"
#include "run/message_print.h"

namespace capsift {

namespace {

// Calls `visit` on each container from `analysed_data` to `dye_smpl`, in member order.
template <class Visitor>
void for_each_dye_container(Fsa& f, Visitor visit) {
    visit(f.analysed_data);
    visit(f.raw_data);
    visit(f.capillary_data);
    visit(f.dye_aoff);
    visit(f.dye_ccdf);
    visit(f.dye_pk);
    visit(f.dye_sdok);
    visit(f.dye_sdnm);
    visit(f.dye_sdic);
    visit(f.dye_sdcs);
    visit(f.dye_sdsm);
    visit(f.dye_dyen);
    visit(f.dye_dyes);
    visit(f.dye_dyez);
    visit(f.dye_smpl);
}

// Reports a vector that could not be allocated on standard output; 1 then, else 0.
template <class T>
int report_unallocated(const T* vector) {
    if (vector != nullptr) {
        return 0;
    }
    print_message(stdout, mallocerror::insufficient_memory, name_of(structtag::VECTOR));
    return 1;
}

// Reports a matrix whose row-pointer array could not be allocated, or each of its
// rows that could not be; 1 when there was one, else 0.
template <class T>
int report_unallocated(T* const* matrix, int32_t nrow) {
    if (matrix == nullptr) {
        print_message(stdout, mallocerror::insufficient_memory, name_of(structtag::MATRIX));
        return 1;
    }
    int failed = 0;
    for (int32_t r = 0; r < nrow; ++r) {
        if (matrix[r] == nullptr) {
            print_message(stdout, mallocerror::insufficient_memory, name_of(structtag::MATRIX));
            failed = 1;
        }
    }
    return failed;
}

template <class T>
int report_unallocated(const ClosedVector<T>& cv) {
    return report_unallocated(cv.data);
}

template <class T>
int report_unallocated(const ClosedMatrix<T>& cm) {
    return report_unallocated(cm.data, cm.maxrowsize);
}

struct FullClear {
    template <class T>
    void operator()(ClosedVector<T>& cv) const {
        inic_closed_vector(cv);
    }
    template <class T>
    void operator()(ClosedMatrix<T>& cm) const {
        inic_closed_matrix(cm);
    }
};

struct Release {
    template <class T>
    void operator()(ClosedVector<T>& cv) const {
        free_closed_vector(cv);
    }
    template <class T>
    void operator()(ClosedMatrix<T>& cm) const {
        free_closed_matrix(cm);
    }
};

}  // namespace

int make_Fsa(Fsa& f) {
    constexpr int32_t dyes = MAX_COLOR_NUMBER;
    f.computed_peaks = ComputedPeaks{};
    f.panel = nullptr;
    f.calls = nullptr;
    make_closed_matrix(f.analysed_data, dyes, MAX_DATA_LENGTH);
    make_closed_matrix(f.raw_data, dyes, MAX_DATA_LENGTH);
    make_closed_matrix(f.capillary_data, CAPILLARY_CHANNELS, CAPILLARY_DATA_LENGTH);
    make_closed_vector(f.dye_aoff, dyes);
    make_closed_matrix(f.dye_ccdf, dyes, CCDF_VALUES);
    make_closed_vector(f.dye_pk, dyes);
    make_closed_vector(f.dye_sdok, dyes);
    make_closed_vector(f.dye_sdnm, dyes);
    make_closed_matrix(f.dye_sdic, dyes, SDIC_DATA_LENGTH);
    make_closed_matrix(f.dye_sdcs, dyes, SDCS_DATA_LENGTH);
    make_closed_matrix(f.dye_sdsm, dyes, SDSM_TEXT_SIZE);
    make_closed_matrix(f.dye_dyen, dyes, DYE_TEXT_SIZE);
    make_closed_matrix(f.dye_dyes, dyes, DYE_TEXT_SIZE);
    make_closed_matrix(f.dye_dyez, dyes, DYE_TEXT_SIZE);
    make_closed_matrix(f.dye_smpl, dyes, DYE_TEXT_SIZE);
    make_closed_vector(f.stat, dyes);
    make_closed_matrix(f.offscale, dyes, OFFS_DATA_LENGTH);
    make_closed_vector(f.scanrate, MAX_SCAN_RATE_DATA_LENGTH);
    make_ABI_peaks_2D_global_structure(f.abi_peaks, dyes, PEAK_DATA_LENGTH);
    f.maxcolorn = dyes;
    f.colorn = 0;

    // Reported in the order of allocation, one line per missing block.
    int failed = 0;
    for_each_dye_container(f, [&failed](const auto& c) { failed |= report_unallocated(c); });
    failed |= report_unallocated(f.stat);
    failed |= report_unallocated(f.offscale);
    failed |= report_unallocated(f.scanrate);
    failed |= report_unallocated(f.abi_peaks.data, f.abi_peaks.maxcolorn);
    failed |= report_unallocated(f.abi_peaks.sizes);
    return failed;
}

void inic_MatchSpec(MatchSpec& m) {
    m = MatchSpec{};
}

void inic_Tracking(Tracking& t) {
    t = Tracking{};
}

void inic_Fsa(Fsa& f) {
    inic_FilenamesInfo(f.filenames);
    standardize_path_in_FilenamesInfo(f.filenames);
    inic_Messages(f.messages);
    inic_Parameters(f.parameters);
    inic_filled_Fsa(f);
}

// Each clear reads only its own counts and written extent.
void inic_filled_Fsa(Fsa& f) {
    for_each_dye_container(f, FullClear{});
    inic_MatchSpec(f.machspec);
    inic_Tracking(f.tracking);
    inic_closed_vector(f.stat);
    inic_closed_matrix(f.offscale);
    inic_closed_vector(f.scanrate);
    inic_ABI_peaks_2D_global_structure(f.abi_peaks);
    f.colorn = 0;
    f.file_colorn = 0;
    f.standard_file_name[0] = 0;
    f.recorded_name[0] = 0;
    inic_filled_ComputedPeaks(f.computed_peaks);
}

void free_Fsa(Fsa& f) {
    for_each_dye_container(f, Release{});
    free_closed_vector(f.stat);
    free_closed_matrix(f.offscale);
    free_closed_vector(f.scanrate);
    free_ABI_peaks_2D_global_structure(f.abi_peaks);
    free_ComputedPeaks(f.computed_peaks);
}

}  // namespace capsift
