// SPDX-License-Identifier: MIT
// The sample record `Fsa`: everything decoded from one sample file, after the run's
// file-name set, message tables and settings. Made once at start, emptied, filled by
// the decoders, read by the writers and reset after every sample.
#pragma once

#include <cstdint>

#include "record/abi_peaks.h"
#include "record/closed_containers.h"
#include "record/computed_peaks.h"
#include "record/sample_types.h"
#include "run/filenames_info.h"
#include "run/messages.h"
#include "run/parameters.h"

namespace capsift {

// The allele calling's panel and a sample's calls: kept above the record, which only
// points to them.
struct Panel;
struct SampleCalls;

struct Fsa {
    FilenamesInfo filenames;
    Messages messages;
    Parameters parameters;
    ClosedMatrix<int16_t> analysed_data;   // DATA 9-12, 205: 5 x 30000
    ClosedMatrix<int16_t> raw_data;        // DATA 1-4, 105: 5 x 30000
    ClosedMatrix<int16_t> capillary_data;  // DATA 5-8: 4 x 1000
    ClosedVector<int32_t> dye_aoff;        // AOFF 1-5
    ClosedMatrix<int16_t> dye_ccdf;        // CCDF 1-5: 5 x 2
    ClosedVector<int16_t> dye_pk;          // PK_# 1-5
    ClosedVector<int16_t> dye_sdok;        // SdOk 1-5
    ClosedVector<int16_t> dye_sdnm;        // SdNm 1-5
    ClosedMatrix<uint8_t> dye_sdic;        // SdIC 1-5: 5 x 500
    ClosedMatrix<uint8_t> dye_sdcs;        // SdCs 1-5: 5 x 500
    ClosedMatrix<char> dye_sdsm;           // SdSM 1-5: 5 texts of 5 bytes
    ClosedMatrix<char> dye_dyen;           // DyeN 1-5: 5 texts of 65 bytes
    ClosedMatrix<char> dye_dyes;           // DyeS 1-5
    ClosedMatrix<char> dye_dyez;           // DyeZ 1-5
    ClosedMatrix<char> dye_smpl;           // SMPL 1-5
    MatchSpec machspec;
    Tracking tracking;
    ClosedVector<StatData> stat;              // STAT 1-5
    ClosedMatrix<OffsScale> offscale;         // OffS 1-5: 5 x 2000
    ClosedVector<ScanRate> scanrate;          // Rate 1: 20
    ABI_peaks_2D_global_structure abi_peaks;  // PEAK 1-5: 5 dyes x 3000 peaks
    int32_t maxcolorn;                        // 5
    int32_t colorn;                           // dye count of the sample
    int32_t file_colorn;                      // Dye# as the file gives it, before the limit
    char standard_file_name[DYE_TEXT_SIZE];   // StdF 1, the size standard's file; for sizing
    char recorded_name[RECORDED_NAME_SIZE];   // SpNm 1, the sample's name at the instrument
    ComputedPeaks computed_peaks;  // the peaks capsift finds; made only for a run that sizes
    // With "-alleles", the run's panel and the calls of the sample, which the allele
    // calling fills after the sizing; null in a run that calls no alleles.
    const Panel* panel;
    const SampleCalls* calls;
};

// Allocates every container; returns 1 when an allocation failed, after a message
// on standard output for every block that could not be allocated.
[[nodiscard]] int make_Fsa(Fsa& f);
void inic_Fsa(Fsa& f);
// The reset after every sample: clears what the sample filled and sets every used
// count and the dye count back to 0, leaving the record as a fresh run sees it, so
// that a member its decoder leaves alone is written empty, as in a run of that
// sample alone.
void inic_filled_Fsa(Fsa& f);
void free_Fsa(Fsa& f);

void inic_MatchSpec(MatchSpec& m);
void inic_Tracking(Tracking& t);

}  // namespace capsift
