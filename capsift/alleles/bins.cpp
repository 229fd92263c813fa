// SPDX-License-Identifier: MIT
// The bins of a run folder and the place of a size among them. A locus's range reaches
// OUTSIDE_REPEATS repeats and a window beyond its outer bins (a window alone for Amelogenin),
// but never past half the way to the next locus of its dye, so that ranges of one dye do not
// overlap. A size within a window of a bin is that bin's allele; another size of the range
// is designated by rounding the length it implies, counted from the nearest bin, to whole
// base pairs (a half rounds up), then splitting it into repeats and base pairs beyond.
#include "alleles/bins.h"

#include <charconv>
#include <cmath>

namespace capsift {

namespace {

constexpr double OUTSIDE_REPEATS = 2;

double margin_of(const Locus& locus, double window) {
    return OUTSIDE_REPEATS * locus.repeat_bp + window;
}

// Narrows the ranges of neighbouring loci of a dye to half the way between them.
void part_neighbours(const Panel& panel, Bins& bins) {
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        for (int32_t j = 0; j < panel.locus_count; ++j) {
            const Locus& a = panel.loci[i];
            const Locus& b = panel.loci[j];
            LocusBins& x = bins.loci[i];
            LocusBins& y = bins.loci[j];
            double a_end = x.centre[a.allele_count - 1];
            double b_start = y.centre[0];
            if (i == j || a.dye != b.dye || b_start < a_end) {
                continue;
            }
            double middle = (a_end + b_start) / 2;
            x.high = std::fmin(x.high, middle);
            y.low = std::fmax(y.low, middle);
        }
    }
}

}  // namespace

void make_bins(const Panel& panel, const LadderAssignment* const* ladders, int32_t count,
               Bins& bins) {
    bins.ladders = 0;
    bins.refused = 0;
    bins.window = panel.bin_window;
    bins.locus_count = panel.locus_count;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        for (int32_t j = 0; j < panel.loci[i].allele_count; ++j) {
            bins.loci[i].centre[j] = 0;
        }
    }
    for (int32_t n = 0; n < count; ++n) {
        if (ladders[n]->refused) {
            ++bins.refused;
            continue;
        }
        ++bins.ladders;
        for (int32_t i = 0; i < panel.locus_count; ++i) {
            for (int32_t j = 0; j < panel.loci[i].allele_count; ++j) {
                bins.loci[i].centre[j] += ladders[n]->loci[i].alleles[j].size;
            }
        }
    }
    for (int32_t i = 0; bins.ladders > 0 && i < panel.locus_count; ++i) {
        const Locus& locus = panel.loci[i];
        LocusBins& b = bins.loci[i];
        for (int32_t j = 0; j < locus.allele_count; ++j) {
            b.centre[j] /= bins.ladders;
        }
        b.low = b.centre[0] - margin_of(locus, bins.window);
        b.high = b.centre[locus.allele_count - 1] + margin_of(locus, bins.window);
    }
    if (bins.ladders > 0) {
        part_neighbours(panel, bins);
    }
}

namespace {

// The designation of a size off the ladder, from the nearest bin `near`.
bool designate_off_ladder(const Locus& locus, const LocusBins& bins, int32_t near, double size,
                          Designation& out) {
    double implied = designation_bp(locus.alleles[near].designation, locus.repeat_bp) +
                     (size - bins.centre[near]);
    double whole = std::floor(implied + 0.5);
    if (locus.repeat_bp == 0 || whole < 0 || whole > 9999) {
        return false;
    }
    auto n = static_cast<int32_t>(whole);
    out = Designation{};
    out.repeats = static_cast<int16_t>(n / locus.repeat_bp);
    out.extra_bp = static_cast<int16_t>(n % locus.repeat_bp);
    char* end = out.text + sizeof out.text - 1;
    char* at = std::to_chars(out.text, end, out.repeats).ptr;
    if (out.extra_bp > 0) {
        *at++ = '.';
        at = std::to_chars(at, end, out.extra_bp).ptr;
    }
    *at = '\0';
    return true;
}

}  // namespace

BinPlace place_in_locus(const Locus& locus, const LocusBins& bins, double window, double size) {
    BinPlace place{};
    place.allele = -1;
    place.in_range = size >= bins.low && size <= bins.high;
    if (!place.in_range) {
        return place;
    }
    int32_t near = 0;
    for (int32_t j = 1; j < locus.allele_count; ++j) {
        if (std::fabs(size - bins.centre[j]) < std::fabs(size - bins.centre[near])) {
            near = j;
        }
    }
    if (std::fabs(size - bins.centre[near]) <= window) {
        place.allele = near;
        place.designated = true;
        place.designation = locus.alleles[near].designation;
        return place;
    }
    place.off_ladder = true;
    place.designated = designate_off_ladder(locus, bins, near, size, place.designation);
    return place;
}

}  // namespace capsift
