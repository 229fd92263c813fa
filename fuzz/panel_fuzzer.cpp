// SPDX-License-Identifier: MIT
// Fuzz target of the panel reader and the calling engine: every input is one panel text.
// A text that is read is then held to what the reader promises (loci and alleles within
// their capacities, names and designations terminated, ladder sizes rising, dyes 0 to 4),
// and drives the engine: a ladder sample made of the panel's own approximate sizes is
// assigned, bins are made of it, and the same peaks are called as a sample, so that any
// panel a lab can write is seen to leave assignment and calling within their storage.
// Beyond what the sanitizers catch, the target aborts when a promise is broken, when a
// call lists more alleles than its peaks or an allele that is no called peak.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "alleles/allele_calling.h"

namespace {

using namespace capsift;

void check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

void check_panel(const Panel& panel) {
    check(panel.locus_count > 0 && panel.locus_count <= MAX_LOCI);
    check(terminated(panel.kit) && terminated(panel.control_name));
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        const Locus& locus = panel.loci[i];
        check(terminated(locus.name) && locus.name[0] != '\0');
        check(locus.dye >= 0 && locus.dye < PANEL_DYES);
        check(locus.allele_count > 0 && locus.allele_count <= MAX_LADDER_ALLELES);
        check(locus.control_count >= 0 && locus.control_count <= MAX_CONTROL_ALLELES);
        for (int32_t j = 0; j < locus.allele_count; ++j) {
            check(terminated(locus.alleles[j].designation.text));
            check(j == 0 || locus.alleles[j].nominal_bp > locus.alleles[j - 1].nominal_bp);
        }
    }
}

// The panel's ladder at its approximate sizes, 20 scans a base pair, in the dyes 0 to 3, dye
// 4 the standard's.
void ladder_of(const Panel& panel, ComputedPeaks& peaks) {
    inic_filled_ComputedPeaks(peaks);
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        const Locus& locus = panel.loci[i];
        for (int32_t j = 0; j < locus.allele_count; ++j) {
            int32_t& count = peaks.counts[locus.dye];
            if (count < PEAK_DATA_LENGTH) {
                double size = locus.alleles[j].nominal_bp;
                auto position = static_cast<int32_t>(std::lround(size * 20));
                peaks.rows[locus.dye][count++] = ComputedPeak{position,     1000 + 100 * (j % 4),
                                                              position - 5, position + 5,
                                                              10000,        size,
                                                              NO_SIZE,      j % 5 == 0};
            }
        }
    }
    for (int32_t d = 0; d < MAX_COLOR_NUMBER; ++d) {
        std::sort(
            peaks.rows[d], peaks.rows[d] + peaks.counts[d],
            [](const ComputedPeak& a, const ComputedPeak& b) { return a.position < b.position; });
    }
    peaks.dyes = MAX_COLOR_NUMBER;
    peaks.standard_dye = MAX_COLOR_NUMBER - 1;
    peaks.outcome = SizingOutcome::sized;
}

void check_calls(const SampleCalls& calls) {
    for (int32_t i = 0; i < calls.locus_count; ++i) {
        const LocusCalls& l = calls.loci[i];
        check(l.peak_count >= 0 && l.peak_count <= MAX_LOCUS_PEAKS);
        check(l.allele_count >= 0 && l.allele_count <= l.peak_count);
        for (int32_t a = 0; a < l.allele_count; ++a) {
            check(l.alleles[a] >= 0 && l.alleles[a] < l.peak_count);
            check(l.peaks[l.alleles[a]].decision == PeakDecision::called);
            check(terminated(l.peaks[l.alleles[a]].designation.text));
        }
    }
}

struct Engine {
    Panel panel;
    ComputedPeaks peaks;
    LadderAssignment ladder;
    Bins bins;
    SampleCalls calls;
};

Engine* engine() {
    static Engine* e = [] {
        auto* made = new Engine{};
        check(make_ComputedPeaks(made->peaks) == 0);
        return made;
    }();
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& e = *engine();
    PanelError error{};
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (parse_panel(text, e.panel, error) != 0) {
        check(terminated(error.reason) && error.reason[0] != '\0' && error.line >= 0);
        return 0;
    }
    check_panel(e.panel);
    ladder_of(e.panel, e.peaks);
    assign_ladder(e.panel, e.peaks, e.ladder);
    ladder_calls(e.panel, e.ladder, e.calls);
    check_calls(e.calls);
    const LadderAssignment* ladders[] = {&e.ladder};
    make_bins(e.panel, ladders, 1, e.bins);
    for (SampleKind kind :
         {SampleKind::case_sample, SampleKind::positive_control, SampleKind::negative_control}) {
        call_sample(e.panel, e.bins, CallSettings{0}, e.peaks, kind, e.calls);
        check_calls(e.calls);
    }
    return 0;
}
