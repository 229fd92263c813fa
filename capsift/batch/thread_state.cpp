// SPDX-License-Identifier: MIT
// The binding of a worker's own state; what each binding holds is listed in the header.
#include "batch/thread_state.h"

#include "record/text_output.h"

namespace capsift {

void bind_worker_state(const WorkerState& state) {
    use_input_buffer(*state.input);
    use_text_block(state.writers_block);
    collect_sample_lines(state.line);
    collect_sample_texts(state.texts);
}

}  // namespace capsift
