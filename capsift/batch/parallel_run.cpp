// SPDX-License-Identifier: MIT
// The scheduler of a parallel run. The run's thread builds each sample's names in the
// run's order and leaves them as a ticket; a free worker takes the oldest ticket, its
// sample gets the next number, and the worker extracts it in two phases: it prepares the
// sample (reads, decodes, checks and sizes it, writing no file), and writes it (its output
// files, its summary line, the reset of its record) once the worker's previous sample is
// committed and it is one of the N samples after the last committed one. So a worker
// whose sample waits for its commit takes the next ticket and prepares that sample
// meanwhile, its messages collected in a second slot; only the N samples after the last
// committed one may have files written: after a crash or a kill, the first unfinished
// sample and the N-1 after it. At most 2N samples are taken and not committed.
// Committing is done by one thread at a time, the holder of the commit turn: whichever
// thread finds that the oldest sample under way has finished (or needs room for its
// messages) takes the turn and commits, in number order, as long as the oldest is
// finished, with the lock let go while it writes. So no thread waits for another to be
// woken before a finished sample is committed. A sample whose collected messages fill
// their blocks asks for room and its worker waits until the sample is the oldest, when
// the committing thread hands the messages collected so far to the streams. Before the
// run's thread writes to the run-wide outputs itself (a directory's messages, the
// subdirectory names of a tree walk), it waits until every ticket is committed, through
// the guard of the message printing, so that its own lines fall where a one-thread run
// puts them. The run's thread makes the workers' contexts while their threads start; a
// worker releases its own once its last sample is committed.
#include "batch/parallel_run.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "abif/input_buffer.h"
#include "batch/calling_setup.h"
#include "batch/pipeline.h"
#include "batch/run_progress.h"
#include "batch/run_summary.h"
#include "batch/sample_texts.h"
#include "batch/thread_state.h"
#include "batch/trace_file.h"
#include "record/text_output.h"
#include "run/bounded_text.h"
#include "run/build_kind.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/threads.h"

namespace capsift {

namespace {

// The run's thread builds the names of up to this many samples per worker ahead of the
// workers, so that it seldom has to be woken for a worker to have its next sample; a
// ticket holds names only, so this is no sample under way.
constexpr int TICKETS_PER_WORKER = 4;

// A sample whose names the run's thread has built, waiting for a worker.
struct Ticket {
    FilenamesInfo names;
    char sample_name[TEXT_BUFFER_SIZE];
    bool named;               // the names fitted
    SampleGroup group;        // the sample's group, for the calling of alleles
    int32_t ladder_slot;      // its slot of the folder's ladders, or -1
    uint8_t folder_left_out;  // the run folder's GeneScan 500 definition, for sizing
};

// A sample that a worker has taken, from its ticket until it is committed: a worker has
// two, for the sample that waits for its commit and the one it prepares meanwhile.
struct Slot {
    char sample_name[TEXT_BUFFER_SIZE];
    bool named;
    FinishedSample status;  // what became of the sample
    int64_t sample;         // the number of the sample in the run; -1 before the first
    bool finished;          // under the lock
    bool needs_room;        // under the lock
    bool partly_committed;  // some of the sample's messages are committed already
    int64_t log_lines_before;
    MessageCapture messages;
    const CollectedSampleLine* line;  // the worker's, which holds the sample's summary line
    CollectedSampleTexts* texts;      // the worker's, which hold the sample's parts of the texts
    Condition* turn;  // the worker's: its sample, or the messages collected so far, were
                      // committed, or the sample may be written
};

constexpr int SLOTS_PER_WORKER = 2;

// A worker's context, which the run's thread makes while the worker's thread starts.
enum class ContextState { not_yet_made, made, short_of_memory };

struct Worker {
    Fsa fsa;             // its own record, with the run's settings and the names of its sample
    SizingRun sizing;    // its own sizing of fragments, with "-size"
    CallingRun calling;  // its own calls, with "-alleles"; the run's panel and ladders
    InputBuffer* input;
    char* writers_block;
    CollectedSampleLine line;    // of the sample it writes: made after its previous commit
    CollectedSampleTexts texts;  // likewise
    Slot slots[SLOTS_PER_WORKER];
    Condition turn;        // what the worker waits for came
    ContextState context;  // under the lock
    Thread thread;
};

// What the run's thread waits for, so that the workers wake it only when it can go on: a
// full row of tickets waits until half of them are taken.
enum class RunWaits { not_at_all, for_room, for_commits };

struct ParallelRun {
    CollectedS* context = nullptr;  // the run's: its settings, its names, the trace counter
    bool tranche = false;
    int count = 0;
    Worker* workers = nullptr;
    Ticket* tickets = nullptr;  // by ticket number modulo `ticket_count`
    int ticket_count = 0;
    // The slot of each sample taken and not committed, by number modulo `holder_count`.
    Slot** holders = nullptr;
    int holder_count = 0;
    // What became of the samples committed, by number modulo `status_count`, until the
    // run's thread has told the run's progress: it tells before it leaves a ticket, and
    // every ticket lets at most ticket_count + holder_count + 1 more samples be committed.
    FinishedSample* statuses = nullptr;
    int status_count = 0;
    Lock lock;
    Condition for_workers;  // a ticket was left, or the run stops
    Condition for_run;      // what the run's thread waits for came, or the run ended early
    // Under the lock, each counting from the start of the run:
    int64_t issued = 0;         // tickets left
    int64_t taken = 0;          // tickets taken, the samples numbered
    int64_t committed = 0;      // samples committed (after an early end: let go)
    int64_t kept = 0;           // samples committed and not let go
    int64_t lines_started = 0;  // samples whose trace line is started: `committed` or one more
    bool committing = false;    // a thread holds the commit turn
    bool ended = false;         // the trace file could not be written: nothing more is committed
    bool stop = false;
    bool last_ticket_left = false;              // the run's thread hands no more samples over
    RunWaits run_waits = RunWaits::not_at_all;  // what the run's thread waits for
    int64_t told = 0;                           // samples told to the run's progress
};

ParallelRun run;
bool active = false;

// The rules that the scheduler keeps, argued where the counts change: a trace line is
// started for at most the one sample after the last committed; no more tickets are left
// than the row holds, nor samples taken and not committed than there are slots (2N); no
// status is overwritten before it is told. A test build checks them after every change,
// under the lock, and ends the program at once when one is broken.
void check_schedule() {
    if constexpr (TEST_BUILD) {
        const bool kept = run.committed <= run.lines_started &&
                          run.lines_started <= run.committed + 1 && run.committed <= run.taken &&
                          run.taken <= run.issued && run.issued - run.taken <= run.ticket_count &&
                          run.taken - run.committed <= run.holder_count && run.told <= run.kept &&
                          run.kept <= run.committed && run.kept - run.told <= run.status_count;
        if (!kept) {
            std::fputs("capsift: a rule of the parallel run's scheduler is broken\n", stderr);
            std::abort();
        }
    }
}

bool traced() {
    return run.context->fsa.parameters.traceoff == 1;
}

// Wakes the run's thread when it waits for that. Called with the lock held.
void wake_run_waiting_for(RunWaits what) {
    if (run.run_waits == what) {
        signal_one(run.for_run);
    }
}

// The first part of the sample's trace line; false when it could not be written.
bool start_trace_line(const char* sample_name) {
    const FilenamesInfo& names = run.context->fsa.filenames;
    return !traced() ||
           write_trace_file(names.trace_filename, sample_name, run.context->nfile,
                            "started file:", trace_file_origin(names.trace_filename_given)) == 0;
}

// Hands the sample's messages and parts of the texts collected so far to the streams and
// files, or with `drop` (after an early end) lets them go.
void commit_messages(Slot& slot, bool drop) {
    commit_sample_texts(*slot.texts, drop);
    if (drop) {
        slot.messages.output_used = 0;
        slot.messages.log_used = 0;
        slot.messages.log_lines = 0;
        return;
    }
    if (!slot.partly_committed) {
        slot.log_lines_before = run_log_lines();
        slot.partly_committed = true;
    }
    release_captured_messages(slot.messages);
}

// The rest of a finished sample: its messages, its summary line, the run log handed to
// the file, the end of its trace line. False when the trace file could not be written.
bool commit_sample(Slot& slot, bool drop) {
    commit_messages(slot, drop);
    slot.partly_committed = false;
    if (drop) {
        return true;
    }
    commit_sample_line(*slot.line, slot.log_lines_before);
    end_committed_sample_texts();
    flush_run_log();
    const FilenamesInfo& names = run.context->fsa.filenames;
    return !traced() || end_trace_file(names.trace_filename, "stopped.",
                                       trace_file_origin(names.trace_filename_given)) == 0;
}

// One step of the commit turn for the oldest sample under way, with the lock let go
// while it writes; false when there is nothing to do until that sample moves on.
bool commit_step(Slot& oldest) {
    const bool drop = run.ended;
    bool written = true;
    if (run.lines_started == run.committed) {
        ++run.lines_started;
        release_lock(run.lock);
        written = drop || start_trace_line(oldest.sample_name);
        take_lock(run.lock);
    } else if (oldest.needs_room) {
        release_lock(run.lock);
        commit_messages(oldest, drop);
        take_lock(run.lock);
        oldest.needs_room = false;
        signal_one(*oldest.turn);
    } else if (oldest.finished) {
        release_lock(run.lock);
        written = commit_sample(oldest, drop);
        take_lock(run.lock);
        if (!drop) {
            run.statuses[run.kept++ % run.status_count] = oldest.status;
        }
        ++run.committed;
        signal_one(*oldest.turn);
        // The sample that may be written now, N after the last committed one.
        const int64_t writable = run.committed + run.count - 1;
        if (writable < run.taken) {
            signal_one(*run.holders[writable % run.holder_count]->turn);
        }
        wake_run_waiting_for(RunWaits::for_commits);
    } else {
        return false;
    }
    if (!written && !run.ended) {
        // The run's thread may wait for room that no worker makes any more.
        run.ended = true;
        signal_one(run.for_run);
    }
    check_schedule();
    return true;
}

// Commits what is ready, unless another thread holds the commit turn (it then sees what
// the caller has just made ready). Called with the lock held.
// A worker that commits writes to the streams themselves, not into its own blocks.
void commit_ready() {
    if (run.committing) {
        return;
    }
    run.committing = true;
    MessageCapture* own = capture_messages(nullptr);
    while (run.committed < run.taken &&
           commit_step(*run.holders[run.committed % run.holder_count])) {
    }
    capture_messages(own);
    run.committing = false;
    wake_run_waiting_for(RunWaits::for_commits);
}

// What a worker does with its sample's messages when their blocks are full: it waits
// until they are committed.
void make_room(void* owner) {
    Slot& slot = *static_cast<Slot*>(owner);
    take_lock(run.lock);
    slot.needs_room = true;
    commit_ready();
    while (slot.needs_room) {
        wait_for(*slot.turn, run.lock);
    }
    release_lock(run.lock);
}

// Takes the oldest ticket into the slot: its sample gets the next number. Called with the
// lock held.
void take_ticket(Worker& worker, Slot& slot) {
    const Ticket& ticket = run.tickets[run.taken % run.ticket_count];
    worker.fsa.filenames = ticket.names;
    static_cast<void>(join_texts(slot.sample_name, TEXT_BUFFER_SIZE, {ticket.sample_name}));
    slot.named = ticket.named;
    worker.calling.group = ticket.group;
    worker.calling.ladder_slot = ticket.ladder_slot;
    worker.sizing.request.folder_left_out = ticket.folder_left_out;
    slot.sample = run.taken++;
    slot.finished = false;
    run.holders[slot.sample % run.holder_count] = &slot;
    if (run.issued - run.taken <= run.ticket_count / 2) {
        wake_run_waiting_for(RunWaits::for_room);
    }
    check_schedule();
}

// Whether a ticket is there for a worker to take. Called with the lock held.
bool ticket_waiting() {
    return run.taken < run.issued && !run.ended;
}

// Whether the sample in `slot` may be written: the worker's sample before (in `previous`)
// is committed, so that the record and the summary line are the sample's own, and it is
// one of the N after the last committed sample, so that no sample beyond them has files.
// Called with the lock held.
bool may_write(const Slot& slot, const Slot& previous) {
    return previous.sample < run.committed && slot.sample < run.committed + run.count;
}

// One sample of a worker, from its ticket, into `slot`: prepared at once, written once it
// may be; after an early end it is not written, only discarded. Called with the lock held,
// which it lets go meanwhile.
void extract_in_turn(Worker& worker, Slot& slot, Slot& previous) {
    take_ticket(worker, slot);
    commit_ready();  // the trace line of a sample that is the oldest at once
    release_lock(run.lock);
    capture_messages(&slot.messages);
    const PreparedSample prepared =
        prepare_named_sample(worker.fsa, worker.sizing, worker.calling, slot.named);
    take_lock(run.lock);
    while (!may_write(slot, previous)) {
        wait_for(worker.turn, run.lock);
    }
    const bool drop = run.ended;
    release_lock(run.lock);
    if (drop) {
        discard_prepared_sample(worker.fsa);
    } else {
        worker.texts.owner = &slot;
        slot.status = write_prepared_sample(worker.fsa, slot.sample_name, prepared);
    }
    take_lock(run.lock);
    slot.finished = true;
    commit_ready();
}

void release_worker(Worker& worker) {
    free_Fsa(worker.fsa);
    free_sizing_work(worker.sizing.work);
    free_input_buffer(worker.input);
    std::free(worker.writers_block);
    std::free(worker.line.text);
    free_worker_calling(worker.calling);
    free_collected_sample_texts(worker.texts);
    for (Slot& slot : worker.slots) {
        std::free(slot.messages.log_text);
        std::free(slot.messages.output_text);
    }
}

// Makes a slot's blocks, in which its sample's messages are collected; false when memory
// is short.
bool make_slot(Slot& slot, Worker& worker) {
    const CaptureRooms rooms = capture_rooms();
    slot.messages = {static_cast<char*>(std::malloc(rooms.log)),
                     0,
                     0,
                     static_cast<char*>(std::malloc(rooms.output)),
                     0,
                     rooms,
                     make_room,
                     &slot};
    slot.sample = -1;
    slot.line = &worker.line;
    slot.texts = &worker.texts;
    slot.turn = &worker.turn;
    return slot.messages.log_text != nullptr && slot.messages.output_text != nullptr;
}

// Makes a worker's context; 1 when memory is short.
int make_worker(Worker& worker, const CollectedS& context) {
    bool made = true;
    for (Slot& slot : worker.slots) {
        made = make_slot(slot, worker) && made;
    }
    if (!made) {
        return 1;
    }
    int failed = make_Fsa(worker.fsa);
    // The run's names and settings (inic_Fsa would make the settings' defaults again in
    // storage that every record shares); each ticket brings the names of its sample.
    worker.fsa.filenames = context.fsa.filenames;
    inic_Messages(worker.fsa.messages);
    worker.fsa.parameters = context.fsa.parameters;
    inic_filled_Fsa(worker.fsa);
    // With "-size", the standard asked for, and a work space and computed peaks of its own.
    worker.sizing.on = context.sizing.on;
    worker.sizing.request = context.sizing.request;
    if (context.sizing.on) {
        failed |= make_ComputedPeaks(worker.fsa.computed_peaks);
        failed |= make_sizing_work(worker.sizing.work);
    }
    failed |= make_worker_calling(worker.fsa, worker.calling, context.calling);
    worker.input = make_input_buffer();
    worker.writers_block = static_cast<char*>(std::malloc(TEXT_OUTPUT_BLOCK));
    worker.line = {
        static_cast<char*>(std::malloc(TEXT_OUTPUT_BLOCK)), {}, SampleStatus::skipped, false};
    worker.texts.make_room = make_room;
    made = make_collected_sample_texts(worker.texts) && worker.input != nullptr &&
           worker.writers_block != nullptr && worker.line.text != nullptr;
    return failed != 0 || !made ? 1 : 0;
}

void work(void* argument) {
    Worker& worker = *static_cast<Worker*>(argument);
    take_lock(run.lock);
    while (worker.context == ContextState::not_yet_made) {
        wait_for(worker.turn, run.lock);
    }
    const bool ready = worker.context == ContextState::made;
    release_lock(run.lock);
    if (ready) {
        bind_worker_state({worker.input, worker.writers_block, &worker.line, &worker.texts});
    }
    take_lock(run.lock);
    // A worker leaves once no ticket is left for it and none will come (or the run stops),
    // and releases its context once its last sample is committed, while the others may
    // still work. One whose context could not be made waits for the stop.
    Slot* last = nullptr;
    for (int next = 0;; next = 1 - next) {
        while (!(ready && ticket_waiting()) && !run.stop && !(ready && run.last_ticket_left)) {
            wait_for(run.for_workers, run.lock);
        }
        if (!(ready && ticket_waiting())) {
            break;
        }
        extract_in_turn(worker, worker.slots[next], worker.slots[1 - next]);
        last = &worker.slots[next];
    }
    while (last != nullptr && last->sample >= run.committed) {
        wait_for(worker.turn, run.lock);
    }
    release_lock(run.lock);
    release_worker(worker);
}

// Tells the run's progress what became of the samples committed since it last told (the
// samples let go after an early end are not told). Called by the run's thread, which
// draws the progress line only here, under the lock, and only while no thread holds the
// commit turn: a committing thread clears the line before it writes to standard output,
// and a drawing in between would put its text on the progress line.
void tell_progress() {
    take_lock(run.lock);
    const bool may_draw = !run.committing;
    for (; run.told < run.kept; ++run.told) {
        const FinishedSample sample = run.statuses[run.told % run.status_count];
        if (may_draw) {
            progress_sample_finished(sample);
        } else {
            progress_sample_finished_undrawn(sample);
        }
    }
    check_schedule();
    release_lock(run.lock);
}

// Waits until every sample of the run's tickets is committed (after an early end, every
// sample under way let go) and nobody holds the commit turn. False after an early end.
bool wait_for_commits() {
    take_lock(run.lock);
    run.run_waits = RunWaits::for_commits;
    while (run.committed < (run.ended ? run.taken : run.issued) || run.committing) {
        wait_for(run.for_run, run.lock);
    }
    run.run_waits = RunWaits::not_at_all;
    const bool ended = run.ended;
    release_lock(run.lock);
    tell_progress();
    return !ended;
}

// Stops and joins the workers that were started (each has released its context).
void stop_workers() {
    take_lock(run.lock);
    run.stop = true;
    signal_all(run.for_workers);
    release_lock(run.lock);
    for (int w = 0; w < run.count; ++w) {
        join_thread(run.workers[w].thread);
        free_condition(run.workers[w].turn);
    }
    delete[] run.workers;
    delete[] run.tickets;
    delete[] run.holders;
    delete[] run.statuses;
    free_condition(run.for_workers);
    free_condition(run.for_run);
    free_lock(run.lock);
}

// Starts the workers, and makes their contexts while their threads start, handing each
// its own; the pages of a context are first touched by the worker's thread. Returns 1
// when a thread could not be started or memory was short.
int start_workers(int threads) {
    for (int w = 0; w < threads; ++w) {
        make_condition(run.workers[w].turn);
    }
    int started = 0;
    while (started < threads &&
           start_thread(run.workers[started].thread, work, &run.workers[started]) == 0) {
        ++started;
    }
    bool short_of_memory = false;
    for (int w = 0; w < started; ++w) {
        Worker& worker = run.workers[w];
        const bool made = make_worker(worker, *run.context) == 0;
        short_of_memory = short_of_memory || !made;
        take_lock(run.lock);
        worker.context = made ? ContextState::made : ContextState::short_of_memory;
        signal_one(worker.turn);
        release_lock(run.lock);
    }
    return started < threads || short_of_memory ? 1 : 0;
}

// The guard of the run's thread's own output.
bool commit_before_own_output() {
    return wait_for_commits();
}

// Leaves the sample's ticket for the workers.
void leave_ticket(const FilenamesInfo& names, const char* sample_name, bool named,
                  const CallingRun& calling, uint8_t folder_left_out) {
    // The slot's last ticket has been taken, so no worker reads it now.
    Ticket& ticket = run.tickets[run.issued % run.ticket_count];
    ticket.names = names;
    static_cast<void>(join_texts(ticket.sample_name, TEXT_BUFFER_SIZE, {sample_name}));
    ticket.named = named;
    ticket.group = calling.group;
    ticket.ladder_slot = calling.ladder_slot;
    ticket.folder_left_out = folder_left_out;
    take_lock(run.lock);
    ++run.issued;
    check_schedule();
    signal_one(run.for_workers);
    release_lock(run.lock);
}

}  // namespace

int start_parallel_run(CollectedS& context, int threads, bool tranche) {
    run = ParallelRun{};
    run.context = &context;
    run.tranche = tranche;
    run.workers = new (std::nothrow) Worker[threads]();
    run.ticket_count = TICKETS_PER_WORKER * threads;
    run.tickets = new (std::nothrow) Ticket[run.ticket_count];
    run.holder_count = SLOTS_PER_WORKER * threads;
    run.holders = new (std::nothrow) Slot*[run.holder_count];
    run.status_count = 2 * (run.ticket_count + run.holder_count + 1);
    run.statuses = new (std::nothrow) FinishedSample[run.status_count];
    make_lock(run.lock);
    make_condition(run.for_workers);
    make_condition(run.for_run);
    const bool made = run.workers != nullptr && run.tickets != nullptr && run.holders != nullptr &&
                      run.statuses != nullptr;
    run.count = made ? threads : 0;
    if (!made || start_workers(threads) != 0) {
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
    tell_progress();
    take_lock(run.lock);
    if (run.issued - run.taken == run.ticket_count) {
        run.run_waits = RunWaits::for_room;
        while (run.issued - run.taken > run.ticket_count / 2 && !run.ended) {
            wait_for(run.for_run, run.lock);
        }
        run.run_waits = RunWaits::not_at_all;
    }
    // With nothing under way, the sample's trace line is started before its names are
    // built, as in a one-thread run; otherwise once the samples before it are committed.
    const bool alone = run.committed == run.issued && !run.committing;
    bool ended = run.ended;
    if (alone && !ended) {
        ++run.lines_started;
    }
    check_schedule();
    release_lock(run.lock);
    if (ended || (alone && !start_trace_line(sample_name))) {
        take_lock(run.lock);
        run.ended = true;
        release_lock(run.lock);
        return 1;
    }
    // Names that print (a new tranche directory, a name too long) first have the samples
    // before committed, through the guard.
    const bool named = build_sample_names(context.fsa.filenames, sample_name, run.tranche,
                                          context.fsa.parameters) == 0;
    take_lock(run.lock);
    ended = run.ended;
    release_lock(run.lock);
    if (ended) {
        return 1;
    }
    leave_ticket(context.fsa.filenames, sample_name, named, context.calling,
                 context.sizing.request.folder_left_out);
    return 0;
}

int commit_handed_over_samples() {
    return wait_for_commits() ? 0 : 1;
}

int finish_parallel_run() {
    take_lock(run.lock);
    run.last_ticket_left = true;
    signal_all(run.for_workers);
    release_lock(run.lock);
    const bool ended = !wait_for_commits();
    guard_run_wide_output(nullptr);
    stop_workers();
    active = false;
    return ended ? 1 : 0;
}

}  // namespace capsift
