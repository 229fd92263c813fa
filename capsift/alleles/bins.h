// SPDX-License-Identifier: MIT
// The bins of a run folder: each ladder allele at the mean of its sizes over the folder's
// accepted ladders, with the panel's window each side, and each locus's range, in which
// the peaks of its dye belong to it. A peak between two bins is designated by the length
// that its size implies, counted from the nearest bin by the locus's repeat length.
#pragma once

#include <cstdint>

#include "alleles/ladder_assignment.h"
#include "alleles/panel.h"

namespace capsift {

struct LocusBins {
    double centre[MAX_LADDER_ALLELES];  // bp, as the locus's ladder alleles
    double low;                         // bp: the locus's range
    double high;
};

struct Bins {
    int32_t ladders;  // accepted ladders the bins are made of; 0: no usable ladder
    int32_t refused;  // ladders left out as refused
    double window;    // bp each side of a centre
    int32_t locus_count;
    LocusBins loci[MAX_LOCI];  // as the panel's loci
};

// Makes the bins of the accepted ones among `count` ladder assignments (refused ones are
// counted and left out). With none accepted, bins.ladders is 0 and nothing can be called.
void make_bins(const Panel& panel, const LadderAssignment* const* ladders, int32_t count,
               Bins& bins);

// Where a size falls in a locus.
struct BinPlace {
    bool in_range;    // within the locus's range
    bool off_ladder;  // between bins: designated by the size it implies
    bool designated;  // a designation was found (never for a peak between X and Y)
    int32_t allele;   // the bin's ladder allele, or -1 when off the ladder
    Designation designation;
};

BinPlace place_in_locus(const Locus& locus, const LocusBins& bins, double window, double size);

}  // namespace capsift
