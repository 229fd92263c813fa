// SPDX-License-Identifier: MIT
// The scheduler of a parallel run. Sample k of the run goes to worker k mod N, so the
// workers take the samples in turn and the samples are committed in the order they were
// handed over. A worker's state moves, under the run's lock, from free to working (the
// run's thread has handed it a sample) to finished (it has extracted the sample) and back
// to free (the run's thread has committed the sample); a worker whose collected messages
// fill their blocks asks for room and waits until its sample is the oldest, when the
// run's thread hands the messages collected so far to the streams. The run's thread also
// commits everything handed over before it writes to the run-wide outputs itself (a
// directory's messages, the subdirectory names of a tree walk), through the guard of the
// message printing, so that its own lines fall where a one-thread run puts them.
#include "batch/parallel_run.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "abif/input_buffer.h"
#include "batch/pipeline.h"
#include "batch/run_summary.h"
#include "batch/trace_file.h"
#include "record/text_output.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/threads.h"

namespace capsift {

namespace {

enum class WorkerState { free, working, needs_room, finished };

struct Worker {
    Fsa fsa;  // its own record, with the run's settings and the names of its sample
    InputBuffer* input;
    char* writers_block;
    MessageCapture messages;
    CollectedSampleLine line;
    char sample_name[TEXT_BUFFER_SIZE];
    bool named;             // the sample's names fitted
    bool partly_committed;  // messages of the sample have been committed already
    int64_t log_lines_before;
    WorkerState state;  // under the run's lock
    bool stop;          // under the run's lock
    Condition handed;   // a sample, room or the stop was handed to the worker
    Thread thread;
};

struct ParallelRun {
    CollectedS* context;  // the run's: its settings, its names, the trace counter
    bool tranche;
    int count;
    Worker* workers;
    Lock lock;
    Condition changed;   // a worker finished or asks for room
    int64_t handed_over;  // samples handed over so far
    int64_t committed;    // samples committed (or, after the run ended early, let go)
    int64_t started;      // samples whose trace line is started: `committed` or one more
    bool ended;           // the trace file could not be written: nothing more is committed
};

ParallelRun run;
bool active = false;

bool traced() {
    return run.context->fsa.parameters.traceoff == 1;
}

Worker& worker_of(int64_t sample) {
    return run.workers[sample % run.count];
}

void set_state(Worker& worker, WorkerState state) {
    take_lock(run.lock);
    worker.state = state;
    signal_one(worker.handed);
    release_lock(run.lock);
}

// What a worker does with its sample's messages when their blocks are full: it waits
// until the run's thread has handed them on.
void make_room(void* owner) {
    Worker& worker = *static_cast<Worker*>(owner);
    take_lock(run.lock);
    worker.state = WorkerState::needs_room;
    signal_one(run.changed);
    while (worker.state == WorkerState::needs_room) {
        wait_for(worker.handed, run.lock);
    }
    release_lock(run.lock);
}

void work(void* argument) {
    Worker& worker = *static_cast<Worker*>(argument);
    use_input_buffer(*worker.input);
    use_text_block(worker.writers_block);
    capture_messages(&worker.messages);
    collect_sample_lines(&worker.line);
    take_lock(run.lock);
    for (;;) {
        while (worker.state != WorkerState::working && !worker.stop) {
            wait_for(worker.handed, run.lock);
        }
        if (worker.state != WorkerState::working) {
            break;
        }
        release_lock(run.lock);
        extract_named_sample(worker.fsa, worker.sample_name, worker.named);
        take_lock(run.lock);
        worker.state = WorkerState::finished;
        signal_one(run.changed);
    }
    release_lock(run.lock);
}

// Waits until the oldest sample not yet committed is finished or asks for room; its
// state.
WorkerState wait_for_oldest(Worker& oldest) {
    take_lock(run.lock);
    while (oldest.state == WorkerState::working) {
        wait_for(run.changed, run.lock);
    }
    WorkerState state = oldest.state;
    release_lock(run.lock);
    return state;
}

// Hands the sample's messages collected so far to the streams (after a run that ended
// early, drops them).
void commit_messages(Worker& worker) {
    if (run.ended) {
        worker.messages.output_used = 0;
        worker.messages.log_used = 0;
        worker.messages.log_lines = 0;
        return;
    }
    if (!worker.partly_committed) {
        worker.log_lines_before = run_log_lines();
        worker.partly_committed = true;
    }
    release_captured_messages(worker.messages);
}

// The rest of a finished sample: its messages, its summary line, the run log handed to
// the file, the end of its trace line.
void commit_sample(Worker& worker) {
    commit_messages(worker);
    worker.partly_committed = false;
    if (run.ended) {
        return;
    }
    commit_sample_line(worker.line, worker.log_lines_before);
    flush_run_log();
    if (traced() && end_trace_file(run.context->fsa.filenames.trace_filename, "stopped.") != 0) {
        run.ended = true;
    }
}

// The first part of the trace line of the sample that is the oldest not committed, when
// it is not written yet.
void start_trace_line(const char* sample_name) {
    if (run.started != run.committed) {
        return;
    }
    ++run.started;
    if (!run.ended && traced() &&
        write_trace_file(run.context->fsa.filenames.trace_filename, sample_name,
                         run.context->nfile, "started file:") != 0) {
        run.ended = true;
    }
}

// Commits the samples handed over, in order, until `target` of them are committed.
void commit_until(int64_t target) {
    while (run.committed < target) {
        Worker& oldest = worker_of(run.committed);
        if (wait_for_oldest(oldest) == WorkerState::needs_room) {
            commit_messages(oldest);
            set_state(oldest, WorkerState::working);
            continue;
        }
        commit_sample(oldest);
        set_state(oldest, WorkerState::free);
        if (++run.committed < run.handed_over) {
            start_trace_line(worker_of(run.committed).sample_name);
        }
    }
}

// The guard of the run's thread's own output.
bool commit_before_own_output() {
    commit_until(run.handed_over);
    return !run.ended;
}

void release_worker(Worker& worker) {
    free_Fsa(worker.fsa);
    free_input_buffer(worker.input);
    std::free(worker.writers_block);
    std::free(worker.messages.log_text);
    std::free(worker.messages.output_text);
    std::free(worker.line.text);
    free_condition(worker.handed);
}

// Makes a worker's context; 1 when memory is short.
int make_worker(Worker& worker, const CollectedS& context) {
    int failed = make_Fsa(worker.fsa);
    inic_Fsa(worker.fsa);
    worker.fsa.parameters = context.fsa.parameters;
    worker.fsa.filenames = context.fsa.filenames;
    worker.input = make_input_buffer();
    worker.writers_block = static_cast<char*>(std::malloc(TEXT_OUTPUT_BLOCK));
    worker.messages = {static_cast<char*>(std::malloc(CAPTURED_LOG_ROOM)), 0, 0,
                       static_cast<char*>(std::malloc(CAPTURED_OUTPUT_ROOM)), 0, make_room,
                       &worker};
    worker.line = {static_cast<char*>(std::malloc(TEXT_OUTPUT_BLOCK)), 0, SampleStatus::skipped,
                   0};
    worker.state = WorkerState::free;
    worker.stop = false;
    worker.partly_committed = false;
    make_condition(worker.handed);
    bool made = worker.input != nullptr && worker.writers_block != nullptr &&
                worker.messages.log_text != nullptr && worker.messages.output_text != nullptr &&
                worker.line.text != nullptr;
    return failed != 0 || !made ? 1 : 0;
}

// Stops and joins the workers that were started, and releases every context.
void stop_workers() {
    for (int w = 0; w < run.count; ++w) {
        take_lock(run.lock);
        run.workers[w].stop = true;
        signal_one(run.workers[w].handed);
        release_lock(run.lock);
    }
    for (int w = 0; w < run.count; ++w) {
        join_thread(run.workers[w].thread);
        release_worker(run.workers[w]);
    }
    delete[] run.workers;
    free_condition(run.changed);
    free_lock(run.lock);
}

}  // namespace

int start_parallel_run(CollectedS& context, int threads, bool tranche) {
    run = {&context, tranche, threads, new (std::nothrow) Worker[threads], {}, {}, 0, 0, 0, false};
    if (run.workers == nullptr) {
        print_message(stdout, limiterror::no_workers, threads);
        return 1;
    }
    make_lock(run.lock);
    make_condition(run.changed);
    int failed = 0;
    for (int w = 0; w < threads; ++w) {
        failed |= make_worker(run.workers[w], context);
    }
    for (int w = 0; w < threads && failed == 0; ++w) {
        failed |= start_thread(run.workers[w].thread, work, &run.workers[w]);
    }
    if (failed != 0) {
        print_message(stdout, limiterror::no_workers, threads);
        stop_workers();
        return 1;
    }
    active = true;
    guard_run_wide_output(commit_before_own_output);
    return 0;
}

bool parallel_run_active() {
    return active;
}

int hand_over_sample(CollectedS& context, const char* sample_name) {
    Worker& worker = worker_of(run.handed_over);
    commit_until(run.handed_over - run.count + 1);
    join_texts(worker.sample_name, TEXT_BUFFER_SIZE, {sample_name});
    // As in a one-thread run, the trace line of a sample that no other awaits is started
    // before its names are built; the names of another may commit the samples before it
    // (when they print: a new tranche directory, a name too long), and its line is then
    // started once it is handed over.
    if (run.committed == run.handed_over) {
        start_trace_line(worker.sample_name);
    }
    if (run.ended) {
        return 1;
    }
    worker.named = build_sample_names(context.fsa.filenames, sample_name, run.tranche) == 0;
    if (run.ended) {
        return 1;
    }
    worker.fsa.filenames = context.fsa.filenames;
    ++run.handed_over;
    set_state(worker, WorkerState::working);
    if (run.committed + 1 == run.handed_over) {
        start_trace_line(worker.sample_name);
    }
    return run.ended ? 1 : 0;
}

int commit_handed_over_samples() {
    commit_until(run.handed_over);
    return run.ended ? 1 : 0;
}

int finish_parallel_run() {
    // After an early end the samples under way are waited for and let go.
    commit_until(run.handed_over);
    guard_run_wide_output(nullptr);
    stop_workers();
    active = false;
    return run.ended ? 1 : 0;
}

}  // namespace capsift
