// SPDX-License-Identifier: MIT
// The caller of a sample. Per locus: the peaks of its dye within its range (the tallest
// MAX_LOCUS_PEAKS), each placed in the bins; then, from the highest down, each peak is below
// the threshold, a spike, a pull-up, a stutter or -A of a higher peak that is a candidate or
// a pull-up, or a candidate; a candidate under SECOND_ALLELE_RATIO of the highest one is minor; the
// others are the locus's alleles, each designation once. The flags and the controls then
// give the status.
#include "alleles/allele_calling.h"

#include <algorithm>

#include "alleles/peak_filters.h"

namespace capsift {

namespace {

constexpr double SECOND_ALLELE_RATIO = 0.20;  // of the locus's highest allele
constexpr double IMBALANCE_RATIO = 0.50;      // of two alleles, the lower against the higher

void empty_locus(LocusCalls& l, LocusStatus status, uint16_t flags) {
    l.status = status;
    l.flags = flags;
    l.peak_count = 0;
    l.peaks_left_out = 0;
    l.allele_count = 0;
}

// Adds a peak in size order; a full list keeps its tallest peaks.
void keep_peak(const ComputedPeak& p, int32_t dye, int32_t index, LocusCalls& l) {
    LocusPeak peak{};
    peak.dye = dye;
    peak.index = index;
    peak.position = p.position;
    peak.height = p.height;
    peak.size = p.size;
    peak.off_scale = p.off_scale;
    if (l.peak_count < MAX_LOCUS_PEAKS) {
        l.peaks[l.peak_count++] = peak;
        return;
    }
    ++l.peaks_left_out;
    LocusPeak* lowest = std::min_element(
        l.peaks, l.peaks + l.peak_count,
        [](const LocusPeak& a, const LocusPeak& b) { return a.height < b.height; });
    if (lowest->height < peak.height) {
        std::move(lowest + 1, l.peaks + l.peak_count, lowest);
        l.peaks[l.peak_count - 1] = peak;
    }
}

void gather_peaks(const Locus& locus, const LocusBins& bins, double window,
                  const ComputedPeaks& peaks, LocusCalls& l) {
    const ComputedPeak* row = peaks.rows[locus.dye];
    for (int32_t k = 0; k < peaks.counts[locus.dye]; ++k) {
        if (row[k].size != NO_SIZE && row[k].size >= bins.low && row[k].size <= bins.high) {
            keep_peak(row[k], locus.dye, k, l);
        }
    }
    for (int32_t k = 0; k < l.peak_count; ++k) {
        LocusPeak& p = l.peaks[k];
        BinPlace place = place_in_locus(locus, bins, window, p.size);
        p.designated = place.designated;
        p.off_ladder = place.off_ladder;
        p.designation = place.designation;
    }
}

// A stutter or -A of a higher peak: an allele, an Amelogenin peak outside its bins, or a
// pull-up, which carries the stutter and -A shadows of its source into its dye.
bool artefact_of_higher(const Locus& locus, const LocusCalls& l, const int32_t* order, int32_t n,
                        const LocusPeak& p, PeakDecision& why) {
    for (int32_t m = 0; m < n; ++m) {
        const LocusPeak& higher = l.peaks[order[m]];
        PeakDecision d = higher.decision;
        if (d == PeakDecision::called || d == PeakDecision::no_bin || d == PeakDecision::pull_up) {
            if (is_stutter(p.size, p.height, higher.size, higher.height, locus.repeat_bp,
                           locus.stutter_ratio)) {
                why = PeakDecision::stutter;
                return true;
            }
            if (is_minus_a(p.size, p.height, higher.size, higher.height)) {
                why = PeakDecision::minus_a;
                return true;
            }
        }
    }
    return false;
}

// The locus's peaks from the highest down, the smaller size first among equal heights; an
// insertion sort, since a locus has a few peaks and std::stable_sort may allocate.
void height_order(const LocusCalls& l, int32_t* order) {
    for (int32_t k = 0; k < l.peak_count; ++k) {
        int32_t at = k;
        while (at > 0 && l.peaks[order[at - 1]].height < l.peaks[k].height) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = k;
    }
}

PeakDecision decide(const Locus& locus, int32_t threshold, const ComputedPeaks& peaks,
                    const LocusCalls& l, const int32_t* order, int32_t n) {
    const LocusPeak& p = l.peaks[order[n]];
    PeakDecision why = PeakDecision::called;
    if (p.height < threshold) {
        return PeakDecision::below_threshold;
    }
    const ComputedPeak& c = peaks.rows[p.dye][p.index];
    CrossDye across = cross_dye_artefact(peaks, p.dye, c);
    if (across != CrossDye::none) {
        return across == CrossDye::spike ? PeakDecision::spike : PeakDecision::pull_up;
    }
    if (artefact_of_higher(locus, l, order, n, p, why)) {
        return why;
    }
    return p.designated ? PeakDecision::called : PeakDecision::no_bin;
}

void decide_peaks(const Locus& locus, int32_t threshold, const ComputedPeaks& peaks,
                  LocusCalls& l) {
    int32_t order[MAX_LOCUS_PEAKS];
    height_order(l, order);
    int32_t highest = 0;
    for (int32_t n = 0; n < l.peak_count; ++n) {
        LocusPeak& p = l.peaks[order[n]];
        p.decision = decide(locus, threshold, peaks, l, order, n);
        if (p.decision == PeakDecision::called) {
            highest = highest == 0 ? p.height : highest;
            p.decision = p.height < SECOND_ALLELE_RATIO * highest ? PeakDecision::minor
                                                                  : PeakDecision::called;
        }
    }
}

// The called designations in size order, each once (its highest peak).
void list_alleles(LocusCalls& l) {
    l.allele_count = 0;
    for (int32_t k = 0; k < l.peak_count; ++k) {
        const LocusPeak& p = l.peaks[k];
        if (p.decision != PeakDecision::called) {
            continue;
        }
        int32_t* last = l.allele_count > 0 ? &l.alleles[l.allele_count - 1] : nullptr;
        if (last != nullptr && same_designation(l.peaks[*last].designation, p.designation)) {
            *last = l.peaks[*last].height >= p.height ? *last : k;
        } else if (l.allele_count < MAX_CALLED_ALLELES) {
            l.alleles[l.allele_count++] = k;
        }
    }
}

uint16_t peak_flags(const LocusCalls& l) {
    uint16_t flags = 0;
    for (int32_t k = 0; k < l.peak_count; ++k) {
        const LocusPeak& p = l.peaks[k];
        bool called = p.decision == PeakDecision::called;
        flags |= (called && p.off_scale) ? FLAG_OFF_SCALE : 0;
        flags |=
            (called && p.off_ladder) || p.decision == PeakDecision::no_bin ? FLAG_OFF_LADDER : 0;
    }
    if (l.allele_count > 2) {
        flags |= FLAG_OVER_TWO;
    }
    if (l.allele_count == 2) {
        int32_t a = l.peaks[l.alleles[0]].height;
        int32_t b = l.peaks[l.alleles[1]].height;
        flags |= std::min(a, b) < IMBALANCE_RATIO * std::max(a, b) ? FLAG_IMBALANCE : 0;
    }
    return flags;
}

bool matches_control(const Locus& locus, const LocusCalls& l) {
    if (l.allele_count != locus.control_count) {
        return false;
    }
    for (int32_t i = 0; i < l.allele_count; ++i) {
        if (!same_designation(l.peaks[l.alleles[i]].designation, locus.control[i])) {
            return false;
        }
    }
    return true;
}

// Whether the locus holds a peak that is no artefact and above the threshold: an allele,
// or an Amelogenin peak outside its bins.
bool has_signal(const LocusCalls& l) {
    return std::any_of(l.peaks, l.peaks + l.peak_count, [](const LocusPeak& p) {
        return p.decision == PeakDecision::called || p.decision == PeakDecision::no_bin;
    });
}

void give_status(const Locus& locus, SampleKind kind, LocusCalls& l) {
    l.flags = static_cast<uint16_t>(l.flags | peak_flags(l));
    bool signal = has_signal(l);
    if (kind == SampleKind::negative_control && signal) {
        l.flags |= FLAG_PEAKS_IN_NEGATIVE;
    }
    if (kind == SampleKind::positive_control && locus.control_count > 0 &&
        !matches_control(locus, l)) {
        l.flags |= FLAG_CONTROL_MISMATCH;
    }
    if (!signal) {
        l.status = LocusStatus::no_call;
    } else {
        l.status = (l.flags & REVIEW_FLAGS) != 0 ? LocusStatus::review : LocusStatus::called;
    }
}

}  // namespace

void uncalled_sample(const Panel& panel, LocusStatus status, uint16_t flags, SampleCalls& out) {
    out.locus_count = panel.locus_count;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        empty_locus(out.loci[i], status, flags);
    }
}

void call_sample(const Panel& panel, const Bins& bins, const CallSettings& settings,
                 const ComputedPeaks& peaks, SampleKind kind, SampleCalls& out) {
    if (peaks.outcome != SizingOutcome::sized) {
        uncalled_sample(panel, LocusStatus::not_sized, 0, out);
        return;
    }
    uint16_t refused = bins.refused > 0 ? FLAG_LADDER_REFUSED : 0;
    if (bins.ladders == 0) {
        uncalled_sample(panel, LocusStatus::no_ladder, refused, out);
        return;
    }
    out.locus_count = panel.locus_count;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        const Locus& locus = panel.loci[i];
        LocusCalls& l = out.loci[i];
        empty_locus(l, LocusStatus::no_call, refused);
        if (locus.dye >= peaks.dyes || locus.dye == peaks.standard_dye) {
            continue;
        }
        int32_t threshold = settings.threshold > 0 ? settings.threshold : locus.threshold;
        gather_peaks(locus, bins.loci[i], bins.window, peaks, l);
        decide_peaks(locus, threshold, peaks, l);
        list_alleles(l);
        give_status(locus, kind, l);
    }
}

void ladder_calls(const Panel& panel, const LadderAssignment& ladder, SampleCalls& out) {
    out.locus_count = panel.locus_count;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        const Locus& locus = panel.loci[i];
        const LocusAssignment& a = ladder.loci[i];
        LocusCalls& l = out.loci[i];
        empty_locus(l, LocusStatus::ladder, a.fault == LadderFault::none ? 0 : FLAG_LADDER_REFUSED);
        for (int32_t j = 0; j < locus.allele_count && l.peak_count < MAX_LOCUS_PEAKS; ++j) {
            const AssignedAllele& allele = a.alleles[j];
            if (allele.position < 0) {
                continue;
            }
            LocusPeak& p = l.peaks[l.peak_count];
            p = LocusPeak{};
            p.dye = locus.dye;
            p.index = -1;
            p.position = allele.position;
            p.height = allele.height;
            p.size = allele.size;
            p.off_scale = allele.off_scale;
            p.designated = true;
            p.designation = locus.alleles[j].designation;
            p.decision = PeakDecision::called;
            l.alleles[l.allele_count++] = l.peak_count++;
        }
    }
}

}  // namespace capsift
