// SPDX-License-Identifier: MIT
// The dropped messages of a stage's reading: one capture of the run's thread whose room,
// when a message does not fit, is emptied rather than released.
#include "batch/quiet_reading.h"

#include "batch/sample_names.h"

namespace capsift {

namespace {

char dropped_log[CAPTURED_LOG_ROOM];
char dropped_output[CAPTURED_OUTPUT_ROOM];

void drop_messages(void* owner) {
    MessageCapture& capture = *static_cast<MessageCapture*>(owner);
    capture.log_used = 0;
    capture.log_lines = 0;
    capture.output_used = 0;
}

}  // namespace

void begin_quiet_reading(QuietReading& quiet) {
    quiet.dropped = {dropped_log,    0,      0,
                     dropped_output, 0,      {CAPTURED_LOG_ROOM, CAPTURED_OUTPUT_ROOM},
                     drop_messages,  nullptr};
    quiet.dropped.owner = &quiet.dropped;
    quiet.before = capture_messages(&quiet.dropped);
}

void end_quiet_reading(QuietReading& quiet) {
    capture_messages(quiet.before);
}

int name_folder_sample(Fsa& fsa, const char* name) {
    return join_path_and_filename(fsa.filenames.input_filename, fsa.filenames.input_dir_fullpath,
                                  name);
}

}  // namespace capsift
