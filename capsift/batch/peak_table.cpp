// SPDX-License-Identifier: MIT
// The peak table's lines. Texts are escaped as in the summary table; sizes have three
// decimals, as in _CPeakData; the off-scale mark is 1 or 0 for a peak that capsift found
// and empty for one of the instrument's, which carries none. With "-alleles" ("-size" with
// it) a peak of a locus is found among the few peaks that the locus's calls keep.
#include "batch/peak_table.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "alleles/sample_calls.h"

namespace capsift {

namespace {

constexpr char header[] =
    "input\tsample\twell\tdye\tdye_name\tposition\tsize\theight\tarea\tbegin\tend\toff_scale\t"
    "standard_size";
constexpr char allele_header[] = "\tlocus\tallele\tcall";

std::string_view dye_name(const Fsa& fsa, int32_t dye) {
    const bool named = dye < fsa.dye_dyen.rowsize && dye < fsa.dye_dyen.maxrowsize;
    return named ? field_text(fsa.dye_dyen.data[dye], DYE_TEXT_SIZE) : "";
}

// `input`, `sample`, `well`, `dye` and `dye_name`, each followed by its tab.
void put_leading(TextOutput& out, const SampleFacts& facts, int32_t dye) {
    const Fsa& fsa = facts.fsa;
    put_escaped(out, fsa.filenames.input_dir_fullpath);
    put_escaped(out, facts.sample_name);
    put_char(out, '\t');
    put_escaped(out, field_text(fsa.recorded_name, RECORDED_NAME_SIZE));
    put_char(out, '\t');
    put_escaped(out, field_text(fsa.machspec.TUBE, sizeof fsa.machspec.TUBE));
    put_char(out, '\t');
    put_signed(out, dye);
    put_char(out, '\t');
    put_escaped(out, dye_name(fsa, dye));
    put_char(out, '\t');
}

// A size in base pairs after its tab, or nothing for none.
void put_size(TextOutput& out, double size) {
    put_char(out, '\t');
    if (size != NO_SIZE && std::isfinite(size)) {
        put_three_decimals(out, size);
    }
}

void put_number(TextOutput& out, int64_t value) {
    put_char(out, '\t');
    put_signed(out, value);
}

// The peak of a locus at `position` of `dye` (a ladder's alleles are told by their
// positions alone), or null.
struct LocusOfPeak {
    const Locus* locus;
    const LocusPeak* peak;
};

LocusOfPeak locus_of_peak(const Fsa& fsa, int32_t dye, int32_t position) {
    const int32_t loci = std::min(fsa.calls->locus_count, fsa.panel->locus_count);
    for (int32_t l = 0; l < loci; ++l) {
        const LocusCalls& calls = fsa.calls->loci[l];
        if (fsa.panel->loci[l].dye != dye) {
            continue;
        }
        for (int32_t k = 0; k < std::clamp(calls.peak_count, 0, MAX_LOCUS_PEAKS); ++k) {
            if (calls.peaks[k].dye == dye && calls.peaks[k].position == position) {
                return {&fsa.panel->loci[l], &calls.peaks[k]};
            }
        }
    }
    return {nullptr, nullptr};
}

// `locus`, `allele` and `call`, each after its tab: the locus the peak lies in, its
// designation and whether it was called or why not; empty for a peak of no locus.
void put_allele_fields(TextOutput& out, const Fsa& fsa, int32_t dye, int32_t position) {
    const LocusOfPeak found = fsa.panel != nullptr && fsa.calls != nullptr
                                  ? locus_of_peak(fsa, dye, position)
                                  : LocusOfPeak{nullptr, nullptr};
    if (found.peak == nullptr) {
        put_literal(out, "\t\t\t");
        return;
    }
    put_char(out, '\t');
    put_escaped(out, field_text(found.locus->name, LOCUS_NAME_SIZE));
    put_char(out, '\t');
    if (found.peak->designated) {
        put_escaped(out, field_text(found.peak->designation.text, DESIGNATION_SIZE));
    }
    put_char(out, '\t');
    const std::string_view call = DECISION_WORDS[static_cast<int16_t>(found.peak->decision)];
    put_text(out, call.data(), call.size());
}

void put_computed_peaks(TextOutput& out, const SampleFacts& facts, bool alleles) {
    const ComputedPeaks& c = facts.fsa.computed_peaks;
    for (int32_t d = 0; d < std::clamp(c.dyes, 0, MAX_COLOR_NUMBER); ++d) {
        for (int32_t k = 0; k < std::clamp(c.counts[d], 0, PEAK_DATA_LENGTH); ++k) {
            const ComputedPeak& p = c.rows[d][k];
            put_leading(out, facts, d);
            put_signed(out, p.position);
            put_size(out, p.size);
            put_number(out, p.height);
            put_number(out, p.area);
            put_number(out, p.begin);
            put_number(out, p.end);
            put_number(out, p.off_scale ? 1 : 0);
            put_size(out, p.standard_size);
            if (alleles) {
                put_allele_fields(out, facts.fsa, d, p.position);
            }
            put_char(out, '\n');
        }
    }
}

// The instrument's peaks: their sizes as the instrument gave them, no off-scale mark and
// no standard fragment.
void put_instrument_peaks(TextOutput& out, const SampleFacts& facts) {
    const ABI_peaks_2D_global_structure& a = facts.fsa.abi_peaks;
    const int32_t dyes = std::clamp(std::min(a.colorn, a.maxcolorn), 0, MAX_COLOR_NUMBER);
    for (int32_t d = 0; d < dyes; ++d) {
        for (int32_t k = 0; k < std::clamp(a.sizes[d], 0, std::min(a.maxsize, PEAK_DATA_LENGTH));
             ++k) {
            const ABIPeakUnit& p = a.data[d][k];
            put_leading(out, facts, d);
            put_signed(out, p.position);
            put_size(out, static_cast<double>(p.fragSize));
            put_number(out, p.height);
            put_number(out, p.area);
            put_number(out, p.beginPos);
            put_number(out, p.endPos);
            put_literal(out, "\t\t\n");
        }
    }
}

}  // namespace

void open_peak_table(TextOutput& out, const TextSettings& settings) {
    put_literal(out, header);
    if (settings.alleles) {
        put_literal(out, allele_header);
    }
    put_char(out, '\n');
}

void write_sample_peaks(TextOutput& out, const TextSettings& settings, const SampleFacts& facts) {
    if (!was_read(facts.status)) {
        return;
    }
    if (settings.sizing) {
        put_computed_peaks(out, facts, settings.alleles);
    } else {
        put_instrument_peaks(out, facts);
    }
}

void close_peak_table(TextOutput& /*out*/, const TextSettings& /*settings*/) {}

}  // namespace capsift
