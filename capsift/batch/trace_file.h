// SPDX-License-Identifier: MIT
// The trace file: one line per sample of a directory run mode, numbered by the run
// context's `nfile`. The first part of a line is written before the sample is
// processed and the rest after it, each with its own open and close, so the file on
// disk always shows in which sample a run ended.
#pragma once

#include <cstdint>

#include "system/file_services.h"

namespace capsift {

// Appends "<counter> <label> <sample name> " after raising the counter by one.
// Returns 1, after "Cannot open %s output file." with the trace file name on
// standard output, when the file cannot be opened for appending (the counter is
// then unchanged), or after "Error writing %s file." when the part could not be
// written. `origin` tells who named the file (see open_for_writing).
[[nodiscard]] int write_trace_file(const char* trace_filename, const char* sample_name,
                                   int32_t& counter, const char* label, NameOrigin origin);

// Appends the label and a line end. Returns 1 as `write_trace_file` does.
[[nodiscard]] int end_trace_file(const char* trace_filename, const char* label, NameOrigin origin);

// Who named the trace file of the run: the user with "-otrace", else capsift.
inline NameOrigin trace_file_origin(bool named_by_user) {
    return named_by_user ? NameOrigin::user : NameOrigin::capsift;
}

}  // namespace capsift
