// SPDX-License-Identifier: MIT
// A parallel run ("-j N", N above 1): N workers extract the samples that the run modes
// hand over, in turn, each sample wholly by one worker, its own files included. Each
// worker owns a whole context (its record, input buffer, writers' block, and the blocks
// in which it collects what its sample has for standard output, the run log and the
// summary table), made once when the run starts. One thread at a time commits those to
// the run-wide outputs, the one that holds the commit turn: a worker that finds the oldest
// sample under way finished, or needing room for its messages. It commits sample after
// sample in the order of the one-thread run, with the sample's trace line: its "started
// file:" part once every sample before it is committed, its "stopped." when it is. The
// run's own thread commits no sample (it starts the trace line of a sample handed over
// while nothing is under way, as a one-thread run does before the sample's names); before
// it writes to the run-wide outputs itself, it waits until every sample handed over is
// committed. A sample is handed to a
// worker once the worker's previous sample is written; it is read, decoded and sized while
// that one waits for its commit, and its files are written only once that one is
// committed and it is one of the N samples after the last committed one: after a crash or
// a kill the trace file names the first unfinished sample, and at most the N-1 after it
// may have their files.
#pragma once

#include "batch/run_context.h"

namespace capsift {

// Starts the workers, each with a copy of the settings of the run context (whose trace
// counter the run then raises), for the run modes that then hand their samples over
// (`tranche`: with the tranche names). Returns 0, or 1 after a message on standard output
// when the memory or the threads are not there (then nothing is started).
int start_parallel_run(CollectedS& context, int threads, bool tranche);

// Whether a parallel run has been started and not yet finished.
bool parallel_run_active();

// Hands one sample over: commits the samples that are done, until the next worker in
// turn is free; builds the sample's names into the run's file-name set; and gives the
// worker the sample. Returns 1 when the trace file could not be written: the run ends
// then, with the samples under way left uncommitted.
int hand_over_sample(CollectedS& context, const char* sample_name);

// Commits every sample handed over so far. Returns 1 when the run has ended early.
int commit_handed_over_samples();

// Commits what is left, stops the workers and releases their contexts. Returns 1 when
// the trace file could not be written during the run.
int finish_parallel_run();

}  // namespace capsift
