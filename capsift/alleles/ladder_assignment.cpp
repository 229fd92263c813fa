// SPDX-License-Identifier: MIT
// Ladder assignment by pattern. For a locus, every pairing of its first ladder allele with a
// peak within MAX_SHIFT_BP of its approximate size anchors an alignment (and of its middle
// and last allele, where the first leaves alleles unassigned, so that a ladder that lacks an
// allele is still assigned as far as it goes and its refusal tells which); from the anchor
// the walk goes allele by allele both ways, each allele taking the tallest peak at the
// panel's spacing from the allele assigned before it, within a tolerance that grows with the
// spacing (so that a ladder's slowly drifting spacing is followed). The alignment that
// assigns the most alleles, and of those the one of the tallest peaks, is the locus's; a
// shift by one repeat onto the stutter peaks always sums lower. Peaks that pull up from
// another dye or stand in every dye are never candidates.
#include "alleles/ladder_assignment.h"

#include <algorithm>
#include <cmath>

#include "alleles/peak_filters.h"

namespace capsift {

namespace {

constexpr double MAX_SHIFT_BP = 14;  // a ladder allele from its approximate size, at most
// The tolerance of the next allele's place: a base, and a share of the spacing to it, but
// less than half a repeat, so that across a gap where the ladder leaves alleles out the walk
// cannot take the allele a repeat beyond (a real ladder spans 38.5 bp where the
// approximate sizes say 36; scaled by the spacing before the gap, 1.4 bp off).
constexpr double STEP_TOLERANCE_BP = 0.6;
constexpr double STEP_TOLERANCE_SHARE = 0.04;
constexpr double TOLERANCE_REPEATS = 0.45;
// The spacing of a ladder drifts from the panel's (a repeat of 4 bp measures 3.4 bp near the
// end of a standard): the next place is scaled by the spacing measured over the last
// SCALE_SPAN_BP or more, within these bounds.
constexpr double SCALE_SPAN_BP = 4;
constexpr double SCALE_LOW = 0.8;
constexpr double SCALE_HIGH = 1.2;
// A peak between two assigned alleles that is this high against the lower of them, and is
// no split part of an allele (within SPLIT_BP of it), is unexplained: on real ladders the
// other peaks of a locus, its stutters among them, reach 0.44 of the lower allele beside
// them at the most.
constexpr double UNEXPLAINED_RATIO = 0.6;
constexpr double SPLIT_BP = 0.25;

// The candidate peaks of a locus: of its dye, sized, within MAX_SHIFT_BP and a repeat of its
// ladder's approximate sizes, at the threshold or above, no pull-up, no spike; in size
// order. A ladder locus has two or three peaks an allele; where noise gives more than
// MAX_CANDIDATES, the tallest are kept.
constexpr int32_t MAX_CANDIDATES = 256;

struct Candidates {
    const ComputedPeak* peaks[MAX_CANDIDATES];
    int32_t count;
};

void keep_candidate(const ComputedPeak& p, Candidates& out) {
    if (out.count < MAX_CANDIDATES) {
        out.peaks[out.count++] = &p;
        return;
    }
    const ComputedPeak** lowest = std::min_element(
        out.peaks, out.peaks + out.count,
        [](const ComputedPeak* a, const ComputedPeak* b) { return a->height < b->height; });
    if ((*lowest)->height < p.height) {
        std::move(lowest + 1, out.peaks + out.count, lowest);
        out.peaks[out.count - 1] = &p;
    }
}

void gather_candidates(const ComputedPeaks& peaks, const Locus& locus, Candidates& out) {
    double margin = MAX_SHIFT_BP + std::max(locus.repeat_bp, 1);
    double low = locus.alleles[0].nominal_bp - margin;
    double high = locus.alleles[locus.allele_count - 1].nominal_bp + margin;
    out.count = 0;
    for (int32_t k = 0; k < peaks.counts[locus.dye]; ++k) {
        const ComputedPeak& p = peaks.rows[locus.dye][k];
        if (p.size > high) {
            break;  // sizes rise with the position
        }
        if (p.size != NO_SIZE && p.size >= low && p.height >= locus.threshold &&
            cross_dye_artefact(peaks, locus.dye, p) == CrossDye::none) {
            keep_candidate(p, out);
        }
    }
}

// One alignment of a locus: a candidate index per allele, or -1.
struct Alignment {
    int32_t peak[MAX_LADDER_ALLELES];
    int32_t assigned;
    int32_t missed;
    int64_t height_sum;
};

// The tallest candidate within the tolerance of `expected`, strictly between the sizes
// `above` and `below`; -1 when none.
int32_t tallest_near(const Candidates& c, double expected, double tolerance, double above,
                     double below) {
    const ComputedPeak* const* first =
        std::lower_bound(c.peaks, c.peaks + c.count, expected - tolerance,
                         [](const ComputedPeak* p, double size) { return p->size < size; });
    int32_t best = -1;
    for (auto k = static_cast<int32_t>(first - c.peaks);
         k < c.count && c.peaks[k]->size <= expected + tolerance; ++k) {
        double s = c.peaks[k]->size;
        if (s > above && s < below && (best < 0 || c.peaks[k]->height > c.peaks[best]->height)) {
            best = k;
        }
    }
    return best;
}

double step_tolerance(const Locus& locus, double spacing) {
    double tolerance = STEP_TOLERANCE_BP + STEP_TOLERANCE_SHARE * std::fabs(spacing);
    return locus.repeat_bp > 0 ? std::fmin(tolerance, TOLERANCE_REPEATS * locus.repeat_bp)
                               : tolerance;
}

// The ratio of measured to panel spacing behind allele `last` of the walk, over the alleles
// assigned so far (`walked`, in walk order).
double local_scale(const Locus& locus, const Candidates& c, const Alignment& a,
                   const int32_t* walked, int32_t count) {
    int32_t last = walked[count - 1];
    for (int32_t m = count - 2; m >= 0; --m) {
        double panel = locus.alleles[last].nominal_bp - locus.alleles[walked[m]].nominal_bp;
        if (std::fabs(panel) >= SCALE_SPAN_BP) {
            double measured = c.peaks[a.peak[last]]->size - c.peaks[a.peak[walked[m]]]->size;
            return std::clamp(measured / panel, SCALE_LOW, SCALE_HIGH);
        }
    }
    return 1.0;
}

// Walks from the anchor (allele `i` at candidate `k`) one way (`step` +1 or -1), and gives
// up once it has missed more than `misses` alleles: it can no longer beat the best so far.
void walk(const Locus& locus, const Candidates& c, int32_t i, int32_t step, int32_t misses,
          Alignment& a) {
    int32_t walked[MAX_LADDER_ALLELES];
    int32_t count = 0;
    walked[count++] = i;
    for (int32_t j = i + step; j >= 0 && j < locus.allele_count; j += step) {
        int32_t last = walked[count - 1];
        double spacing = locus.alleles[j].nominal_bp - locus.alleles[last].nominal_bp;
        double from = c.peaks[a.peak[last]]->size;
        double expected = from + spacing * local_scale(locus, c, a, walked, count);
        double above = step > 0 ? from : -1e9;
        double below = step > 0 ? 1e9 : from;
        int32_t k = tallest_near(c, expected, step_tolerance(locus, spacing), above, below);
        a.peak[j] = k;
        if (k >= 0) {
            walked[count++] = j;
            ++a.assigned;
            a.height_sum += c.peaks[k]->height;
        } else if (++a.missed > misses) {
            return;
        }
    }
}

void align_from(const Locus& locus, const Candidates& c, int32_t i, int32_t k, int32_t misses,
                Alignment& a) {
    std::fill(a.peak, a.peak + locus.allele_count, -1);
    a.peak[i] = k;
    a.assigned = 1;
    a.missed = 0;
    a.height_sum = c.peaks[k]->height;
    walk(locus, c, i, +1, misses, a);
    if (a.missed <= misses) {
        walk(locus, c, i, -1, misses, a);
    }
}

bool better(const Alignment& a, const Alignment& b) {
    return a.assigned > b.assigned || (a.assigned == b.assigned && a.height_sum > b.height_sum);
}

// Whether candidate `k` is explained: an allele, a split part of one, or low against the
// alleles on either side of it; outside the assigned ladder it is none of the locus's.
bool explained(const Locus& locus, const Candidates& c, const Alignment& a, int32_t k) {
    const ComputedPeak& p = *c.peaks[k];
    for (int32_t j = 0; j < locus.allele_count; ++j) {
        const ComputedPeak& allele = *c.peaks[a.peak[j]];
        if (a.peak[j] == k || std::fabs(allele.size - p.size) <= SPLIT_BP) {
            return true;
        }
        if (j > 0 && p.size > c.peaks[a.peak[j - 1]]->size && p.size < allele.size) {
            int32_t lower = std::min(c.peaks[a.peak[j - 1]]->height, allele.height);
            return p.height < UNEXPLAINED_RATIO * lower;
        }
    }
    return true;
}

bool strong_peak_unexplained(const Locus& locus, const Candidates& c, const Alignment& a) {
    for (int32_t k = 0; k < c.count; ++k) {
        if (!explained(locus, c, a, k)) {
            return true;
        }
    }
    return false;
}

void assign_locus(const Locus& locus, const Candidates& c, LocusAssignment& out) {
    Alignment best{};
    Alignment trial{};
    int32_t last = locus.allele_count - 1;
    for (int32_t i : {0, last / 2, last}) {
        for (int32_t k = 0; k < c.count; ++k) {
            if (std::fabs(c.peaks[k]->size - locus.alleles[i].nominal_bp) <= MAX_SHIFT_BP) {
                align_from(locus, c, i, k, locus.allele_count - best.assigned, trial);
                best = better(trial, best) ? trial : best;
            }
        }
        if (best.assigned == locus.allele_count) {
            break;  // another anchor can assign no more
        }
    }
    out.assigned = best.assigned;
    out.shift_bp = 0;
    bool shift_known = false;
    for (int32_t j = 0; j < locus.allele_count; ++j) {
        AssignedAllele& a = out.alleles[j];
        const ComputedPeak* p =
            best.assigned > 0 && best.peak[j] >= 0 ? c.peaks[best.peak[j]] : nullptr;
        a = p == nullptr ? AssignedAllele{NO_SIZE, 0, -1, false}
                         : AssignedAllele{p->size, p->height, p->position, p->off_scale};
        if (p != nullptr && !shift_known) {
            out.shift_bp = p->size - locus.alleles[j].nominal_bp;
            shift_known = true;
        }
    }
    if (best.assigned < locus.allele_count) {
        out.fault = LadderFault::allele_missing;
    } else if (strong_peak_unexplained(locus, c, best)) {
        out.fault = LadderFault::unexplained;
    } else {
        out.fault = LadderFault::none;
    }
}

// Two loci of one dye that took the same peak.
bool share_a_peak(const Locus& a, const LocusAssignment& x, const Locus& b,
                  const LocusAssignment& y) {
    for (int32_t i = 0; i < a.allele_count; ++i) {
        for (int32_t j = 0; j < b.allele_count; ++j) {
            if (x.alleles[i].position >= 0 && x.alleles[i].position == y.alleles[j].position) {
                return true;
            }
        }
    }
    return false;
}

void refuse_shared_peaks(const Panel& panel, LadderAssignment& out) {
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        for (int32_t j = i + 1; j < panel.locus_count; ++j) {
            if (panel.loci[i].dye == panel.loci[j].dye &&
                share_a_peak(panel.loci[i], out.loci[i], panel.loci[j], out.loci[j])) {
                out.loci[i].fault = LadderFault::shared_peak;
                out.loci[j].fault = LadderFault::shared_peak;
            }
        }
    }
}

void unassigned_locus(const Locus& locus, LadderFault fault, LocusAssignment& out) {
    out.fault = fault;
    out.assigned = 0;
    out.shift_bp = 0;
    for (int32_t j = 0; j < locus.allele_count; ++j) {
        out.alleles[j] = AssignedAllele{NO_SIZE, 0, -1, false};
    }
}

}  // namespace

void assign_ladder(const Panel& panel, const ComputedPeaks& peaks, LadderAssignment& out) {
    Candidates candidates;
    out.locus_count = panel.locus_count;
    bool sized = peaks.outcome == SizingOutcome::sized;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        const Locus& locus = panel.loci[i];
        if (!sized || locus.dye >= peaks.dyes || locus.dye == peaks.standard_dye) {
            unassigned_locus(locus, sized ? LadderFault::no_dye : LadderFault::not_sized,
                             out.loci[i]);
            continue;
        }
        gather_candidates(peaks, locus, candidates);
        assign_locus(locus, candidates, out.loci[i]);
    }
    refuse_shared_peaks(panel, out);
    out.refused = false;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        out.refused = out.refused || out.loci[i].fault != LadderFault::none;
    }
}

}  // namespace capsift
