// SPDX-License-Identifier: MIT
// The run's genotype table ("-genotypes"): a header, then one tab-separated line per
// sample and locus, in processing order, with the columns input, sample, locus, alleles,
// status, flags, sizes and heights. A sample's lines reach the file together, whole
// (batch/run_table.h), escaped as the summary table's texts are. A worker of a parallel run
// collects its sample's lines, which the one place that commits writes in the run's order.
// The table also keeps the tally of the calling, whether or not it is written: how many
// samples were called, are to be reviewed, had no ladder or were not sized.
#pragma once

#include <cstddef>
#include <cstdint>

#include "alleles/sample_calls.h"
#include "record/fsa.h"

namespace capsift {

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

// Empties or creates the table and writes its header line. Returns 1, after "Cannot open
// %s output file." with the path on standard output, when it cannot be opened. The path
// must stay valid until the table is closed.
[[nodiscard]] int open_genotype_table(const char* path);

// The sample's lines from its calls, which the calling has just made; counted in the
// tally. On a thread that collects its sample's lines, they are collected instead.
void add_sample_genotypes(const Fsa& fsa, const char* sample_name);

// A sample's lines as a worker collects them, in a block of its own made once at start.
struct CollectedGenotypes {
    char* text;  // TEXT_OUTPUT_BLOCK bytes: a sample of every locus takes well under that
    std::size_t used;
    bool called;  // the sample was called: its outcome counts
    SampleCallOutcome outcome;
};

// From now on add_sample_genotypes on the calling thread fills `lines`; with null, it
// writes again.
void collect_genotype_lines(CollectedGenotypes* lines);

// Writes a sample's collected lines and counts it.
void commit_genotype_lines(const CollectedGenotypes& lines);

const CallTally& call_tally();

// Whether a sample is to be reviewed, had no ladder or was not sized.
bool calling_saw_problems();

// Closes the table. Returns 1, after "Error writing %s file." with its path on standard
// output, when a line could not be written in full; 0 also when no table is open.
[[nodiscard]] int close_genotype_table();

}  // namespace capsift
