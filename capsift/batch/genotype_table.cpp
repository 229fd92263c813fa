// SPDX-License-Identifier: MIT
// The lines of the genotype table, and the tally of the calling. The tally's counts are
// atomic, for the workers of a parallel run count the samples that they write; their sums
// are those of the one-thread run.
#include "batch/genotype_table.h"

#include <atomic>
#include <string_view>

#include "alleles/panel.h"

namespace capsift {

namespace {

// Turns a sample's calls into tab-separated rows and, separately, into one count for the whole
// run. write_sample_genotypes pairs each locus of the calls with the panel's locus at the same
// index, and put_locus_line writes the columns in the order of this header, so the two must change
// together. The tally takes no part in the text: count_sample_calls reduces a sample to one
// outcome, and calling_saw_problems judges the run from the sums.
constexpr char header[] = "input\tsample\tlocus\talleles\tstatus\tflags\tsizes\theights\n";

// Indexed by the value of SampleCallOutcome and sized from CallTally, so a new outcome needs a
// larger `samples` array there.
std::atomic<int64_t> tally[std::size(CallTally{}.samples)];

void put_word(TextOutput& out, std::string_view word) {
    put_text(out, word.data(), word.size());
}

// Bit f selects FLAG_WORDS[f], so the words must stay in bit order: flags 3 gives words 0 and 1
// with a comma between. Flags 0 leaves the column empty.
void put_flags(TextOutput& out, uint16_t flags) {
    bool first = true;
    for (int32_t f = 0; f < FLAG_COUNT; ++f) {
        if ((flags & (1u << f)) != 0) {
            if (!first) {
                put_char(out, ',');
            }
            put_word(out, FLAG_WORDS[f]);
            first = false;
        }
    }
}

// The called alleles' designations, sizes or heights, in the order of the alleles.
template <class PutOne>
void put_alleles(TextOutput& out, const LocusCalls& locus, PutOne put_one) {
    // The tab comes before the test for alleles, so a locus without any still gets its empty
    // column and later columns do not shift.
    put_char(out, '\t');
    for (int32_t a = 0; a < locus.allele_count; ++a) {
        if (a > 0) {
            put_char(out, ',');
        }
        // `alleles` holds indexes into `peaks`; the same walk for all three columns keeps the nth
        // designation, size and height on one peak.
        put_one(locus.peaks[locus.alleles[a]]);
    }
}

void put_locus_line(TextOutput& out, const SampleFacts& facts, const Locus& locus,
                    const LocusCalls& calls) {
    put_escaped(out, facts.fsa.filenames.input_dir_fullpath);
    put_escaped(out, facts.sample_name);
    put_char(out, '\t');
    put_escaped(out, facts.sample_name);
    put_char(out, '\t');
    put_escaped(out, field_text(locus.name, LOCUS_NAME_SIZE));
    put_alleles(out, calls, [&](const LocusPeak& peak) {
        put_escaped(out, field_text(peak.designation.text, DESIGNATION_SIZE));
    });
    put_char(out, '\t');
    put_word(out, STATUS_WORDS[static_cast<int16_t>(calls.status)]);
    put_char(out, '\t');
    put_flags(out, calls.flags);
    put_alleles(out, calls, [&](const LocusPeak& peak) { put_three_decimals(out, peak.size); });
    put_alleles(out, calls, [&](const LocusPeak& peak) { put_signed(out, peak.height); });
    put_char(out, '\n');
}

}  // namespace

void open_genotype_table(TextOutput& out, const TextSettings& /*settings*/) {
    put_literal(out, header);
}

void write_sample_genotypes(TextOutput& out, const TextSettings& /*settings*/,
                            const SampleFacts& facts) {
    if (facts.fsa.panel == nullptr || facts.fsa.calls == nullptr) {
        return;
    }
    const Panel& panel = *facts.fsa.panel;
    const SampleCalls& calls = *facts.fsa.calls;
    // Stops at the smaller count, so neither array is read past its loci.
    for (int32_t l = 0; l < calls.locus_count && l < panel.locus_count; ++l) {
        put_locus_line(out, facts, panel.loci[l], calls.loci[l]);
    }
}

void close_genotype_table(TextOutput& /*out*/, const TextSettings& /*settings*/) {}

// A locus not sized or without a ladder decides the sample at once; otherwise review outranks
// ladder, and ladder outranks called. A ladder sample with one refused locus therefore counts as
// review, and a sample with no loci as called.
SampleCallOutcome sample_call_outcome(const SampleCalls& calls) {
    bool review = false;
    bool ladder = false;
    for (int32_t l = 0; l < calls.locus_count; ++l) {
        const LocusCalls& locus = calls.loci[l];
        switch (locus.status) {
            case LocusStatus::not_sized:
                return SampleCallOutcome::not_sized;
            case LocusStatus::no_ladder:
                return SampleCallOutcome::no_ladder;
            case LocusStatus::ladder:
                ladder = true;
                review = review || (locus.flags & FLAG_LADDER_REFUSED) != 0;
                break;
            case LocusStatus::review:
                review = true;
                break;
            case LocusStatus::called:
            case LocusStatus::no_call:
                break;
        }
    }
    return review   ? SampleCallOutcome::review
           : ladder ? SampleCallOutcome::ladder
                    : SampleCallOutcome::called;
}

void count_sample_calls(const SampleCalls& calls) {
    // Relaxed order is enough, since no other data is published through these counters.
    tally[static_cast<int16_t>(sample_call_outcome(calls))].fetch_add(1, std::memory_order_relaxed);
}

CallTally call_tally() {
    CallTally counts{};
    for (std::size_t k = 0; k < std::size(counts.samples); ++k) {
        counts.samples[k] = tally[k].load(std::memory_order_relaxed);
    }
    return counts;
}

bool calling_saw_problems() {
    const CallTally t = call_tally();
    return t.samples[static_cast<int16_t>(SampleCallOutcome::review)] > 0 ||
           t.samples[static_cast<int16_t>(SampleCallOutcome::no_ladder)] > 0 ||
           t.samples[static_cast<int16_t>(SampleCallOutcome::not_sized)] > 0;
}

}  // namespace capsift
