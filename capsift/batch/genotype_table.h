// SPDX-License-Identifier: MIT
// The run's genotype table ("-genotypes"), one of the run-wide texts (batch/sample_texts.h):
// a header, then one tab-separated line per sample and locus, in processing order, with the
// columns input, sample, locus, alleles, status, flags, sizes and heights, escaped as the
// summary table's texts are. And the tally of the calling, whether or not a table is
// written: how many samples were called, are to be reviewed, were ladders, had no ladder
// or were not sized; a sample is counted when it is written, on whichever thread, and
// only the counts are read, at the end of the run.
#pragma once

#include <cstdint>

#include "alleles/sample_calls.h"
#include "batch/sample_texts.h"
#include "record/text_output.h"

namespace capsift {

void open_genotype_table(TextOutput& out, const TextSettings& settings);
// The lines of the sample's loci from its calls; none in a run that calls no alleles.
void write_sample_genotypes(TextOutput& out, const TextSettings& settings,
                            const SampleFacts& facts);
void close_genotype_table(TextOutput& out, const TextSettings& settings);

// What the calling of a sample gave, as a whole.
enum class SampleCallOutcome : int16_t {
    called,     // every locus called, or with nothing above the threshold
    review,     // a locus to review, or a ladder refused
    ladder,     // an allelic ladder, assigned
    no_ladder,  // no usable ladder for its run folder
    not_sized,  // not loaded or not sized
};

SampleCallOutcome sample_call_outcome(const SampleCalls& calls);

struct CallTally {
    int64_t samples[5];  // by SampleCallOutcome
};

// Counts the calls of a sample that is written.
void count_sample_calls(const SampleCalls& calls);

// The counts so far.
CallTally call_tally();

// Whether a sample is to be reviewed, had no ladder or was not sized.
bool calling_saw_problems();

}  // namespace capsift
