// SPDX-License-Identifier: MIT
// The reading of a run folder's samples before the pipeline reaches them (the survey of
// the folder's standards): on the run's thread, every message of the reader dropped, for
// the pipeline tells them when it reaches the sample in its turn.
#pragma once

#include "record/fsa.h"
#include "run/message_print.h"

namespace capsift {

struct QuietReading {
    MessageCapture dropped;
    MessageCapture* before;  // where the messages went before
};

// From now on the run's thread drops its messages, until end_quiet_reading.
void begin_quiet_reading(QuietReading& quiet);
void end_quiet_reading(QuietReading& quiet);

// Sets the record's input file to `name` in the input directory; 1 when it does not fit.
[[nodiscard]] int name_folder_sample(Fsa& fsa, const char* name);

}  // namespace capsift
