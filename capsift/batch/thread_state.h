// SPDX-License-Identifier: MIT
// The state that each thread of a run keeps for itself, every `thread_local` of capsift in
// one list, and the one call that binds a worker's to the storage made for it. A sample is
// read, sized and written wholly by one thread, so what its reading, sizing and writing
// change is the thread's own; the run's first thread uses static storage, a worker of a
// parallel run the storage of its context, made once when the run starts.
//
// Bound by `bind_worker_state`, once, when a worker starts:
// - `abif/input_buffer.cpp` `loading` and `buf`: the input buffer that samples are loaded
//   into, and its bytes (`use_input_buffer`, which also forgets the key index);
// - `record/text_output.cpp` `writers_block`: the writers' text block (`use_text_block`);
// - `batch/run_summary.cpp` `collecting`: where the thread's summary lines are collected
//   (`collect_sample_lines`);
// - `batch/sample_texts.cpp` `collecting`: where the thread's parts of the run-wide texts
//   (the peak table, the report) are collected (`collect_sample_texts`), which also binds
// - `run/message_print.cpp` `log_copy`: the copy of the sample's run-log lines that those
//   parts take (`copy_run_log`).
// Bound where they change:
// - `run/message_print.cpp` `capture`: where the thread's messages are collected; the
//   scheduler binds a worker's to the slot of each sample it takes, and lets it go while
//   the worker commits (`capture_messages`);
// - `run/message_print.cpp` `output_guard`: what the run's thread does before its own
//   output, set at the start and the end of a parallel run (`guard_run_wide_output`).
// Starting at their first value on every thread, bound by nobody:
// - `record/text_output.cpp` `writers_capacity` and `writers_handed`: how much of the block
//   the thread's writers fill, which grows with what they have handed to files;
// - `abif/key_index.cpp` `state`: the index of the keys of the sample last loaded;
// - `system/file_services_posix.cpp` `last_parent`: the output directory last opened.
// A new `thread_local` joins this list (the CTest check `thread_locals` fails on one that
// is missing).
#pragma once

#include "abif/input_buffer.h"
#include "batch/run_summary.h"
#include "batch/sample_texts.h"

namespace capsift {

// A worker's own storage for the state bound once.
struct WorkerState {
    InputBuffer* input;
    char* writers_block;
    CollectedSampleLine* line;
    CollectedSampleTexts* texts;
};

// Binds the calling thread's state to the worker's storage.
void bind_worker_state(const WorkerState& state);

}  // namespace capsift
