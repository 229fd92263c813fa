// SPDX-License-Identifier: MIT
// The assignment of an allelic ladder: per locus, the kit's ladder alleles aligned to the
// peaks of the locus's dye by their pattern (the order and the spacing of the alleles), not
// by the panel's approximate sizes, which a real ladder misses by up to some 12 bp either
// way. Of the peaks that fit the pattern the tallest are the alleles, so that a stutter, -A,
// pull-up or spike peak beside an allele is never taken for it. A ladder that leaves an
// allele without a peak, or a strong peak of a locus unexplained, is refused.
#pragma once

#include <cstdint>

#include "alleles/panel.h"
#include "record/computed_peaks.h"

namespace capsift {

// Why a locus of a ladder was refused.
enum class LadderFault : int16_t {
    none = 0,
    not_sized,       // the ladder sample was not sized
    no_dye,          // the locus's dye is not among the sample's sized dyes
    allele_missing,  // an allele found no peak that fits the pattern
    unexplained,     // a strong peak of the locus is none of its alleles
    shared_peak,     // a peak taken by two loci
};

struct AssignedAllele {
    double size;       // bp
    int32_t height;    // RFU
    int32_t position;  // index into the sized trace; -1 when none
    bool off_scale;
};

struct LocusAssignment {
    LadderFault fault;
    int32_t assigned;                            // alleles with a peak
    AssignedAllele alleles[MAX_LADDER_ALLELES];  // as the locus's alleles; size NO_SIZE if none
    double shift_bp;  // the ladder's first assigned allele less its approximate size
};

struct LadderAssignment {
    bool refused;  // some locus has a fault
    int32_t locus_count;
    LocusAssignment loci[MAX_LOCI];  // as the panel's loci
};

// Assigns the ladder sample's computed peaks to the panel's ladder alleles.
void assign_ladder(const Panel& panel, const ComputedPeaks& peaks, LadderAssignment& out);

}  // namespace capsift
