// SPDX-License-Identifier: MIT
// Writing of the genotype table. A sample's lines are formatted into one block and handed
// to the file together; texts are escaped as in the summary table, so that a name with a
// tab, a line end or bytes that are not UTF-8 keeps the table's shape. Nothing here
// allocates; the table's block lives as long as the run.
#include "batch/genotype_table.h"

#include <string_view>

#include "alleles/panel.h"
#include "batch/run_table.h"
#include "record/text_output.h"

namespace capsift {

namespace {

struct GenotypeTable {
    RunTable file;
    CallTally tally;
    char block[TEXT_OUTPUT_BLOCK];
};

GenotypeTable table;
thread_local CollectedGenotypes* collecting = nullptr;

constexpr char header[] = "input\tsample\tlocus\talleles\tstatus\tflags\tsizes\theights\n";

void put_word(TextOutput& out, std::string_view word) {
    put_text(out, word.data(), word.size());
}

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
    put_char(out, '\t');
    for (int32_t a = 0; a < locus.allele_count; ++a) {
        if (a > 0) {
            put_char(out, ',');
        }
        put_one(locus.peaks[locus.alleles[a]]);
    }
}

void put_locus_line(TextOutput& out, const Fsa& fsa, const char* sample_name, const Locus& locus,
                    const LocusCalls& calls) {
    put_escaped(out, fsa.filenames.input_dir_fullpath);
    put_escaped(out, sample_name);
    put_char(out, '\t');
    put_escaped(out, sample_name);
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

void put_sample_lines(TextOutput& out, const Fsa& fsa, const char* sample_name) {
    const Panel& panel = *fsa.panel;
    const SampleCalls& calls = *fsa.calls;
    for (int32_t l = 0; l < calls.locus_count && l < panel.locus_count; ++l) {
        put_locus_line(out, fsa, sample_name, panel.loci[l], calls.loci[l]);
    }
}

void count(SampleCallOutcome outcome) {
    ++table.tally.samples[static_cast<int16_t>(outcome)];
}

}  // namespace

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

int open_genotype_table(const char* path) {
    table.tally = CallTally{};
    if (open_run_table(table.file, path, table.block) != 0) {
        return 1;
    }
    put_literal(table.file.out, header);
    end_run_table_line(table.file);
    return 0;
}

void add_sample_genotypes(const Fsa& fsa, const char* sample_name) {
    const SampleCallOutcome outcome = sample_call_outcome(*fsa.calls);
    if (collecting != nullptr) {
        TextOutput lines{nullptr, "", 0, collecting->text, TEXT_OUTPUT_BLOCK};
        if (table.file.out.file != nullptr) {
            put_sample_lines(lines, fsa, sample_name);
        }
        collecting->used = lines.used;
        collecting->called = true;
        collecting->outcome = outcome;
        return;
    }
    count(outcome);
    if (run_table_writing(table.file)) {
        put_sample_lines(table.file.out, fsa, sample_name);
        end_run_table_line(table.file);
    }
}

void collect_genotype_lines(CollectedGenotypes* lines) {
    collecting = lines;
}

void commit_genotype_lines(const CollectedGenotypes& lines) {
    if (!lines.called) {
        return;
    }
    count(lines.outcome);
    if (run_table_writing(table.file) && lines.used > 0) {
        put_text(table.file.out, lines.text, lines.used);
        end_run_table_line(table.file);
    }
}

const CallTally& call_tally() {
    return table.tally;
}

bool calling_saw_problems() {
    const CallTally& t = table.tally;
    return t.samples[static_cast<int16_t>(SampleCallOutcome::review)] > 0 ||
           t.samples[static_cast<int16_t>(SampleCallOutcome::no_ladder)] > 0 ||
           t.samples[static_cast<int16_t>(SampleCallOutcome::not_sized)] > 0;
}

int close_genotype_table() {
    return close_run_table(table.file);
}

}  // namespace capsift
