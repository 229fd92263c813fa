// SPDX-License-Identifier: MIT
// Writing the two parts of a trace line. The file is never kept open: a run that
// ends inside a sample, however it ends, leaves the line of that sample without its
// "stopped." on disk.
#include "batch/trace_file.h"

#include <cstdio>

#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

std::FILE* open_for_appending(const char* trace_filename, NameOrigin origin) {
    std::FILE* trace = open_for_writing(trace_filename, WriteMode::append, origin);
    if (trace == nullptr) {
        print_message(stdout, ioerror::cannot_open_output, trace_filename);
    }
    return trace;
}

// Closes the trace file after one part of a line. A part that did not reach the file
// (a full disk) is reported with the trace file name and gives 1: the trace could no
// longer show where the run ended, so the run ends as when the file cannot be opened.
// The part is flushed before the file is closed: not every C library's fclose tells a
// flush that failed (the msvcrt of wine does not).
int close_after_writing(std::FILE* trace, int written, const char* trace_filename) {
    bool failed = written < 0 || std::fflush(trace) != 0 || std::ferror(trace) != 0;
    if (std::fclose(trace) != 0 || failed) {
        print_message(stdout, writeerror::incomplete_file, trace_filename);
        return 1;
    }
    return 0;
}

}  // namespace

int write_trace_file(const char* trace_filename, const char* sample_name, int32_t& counter,
                     const char* label, NameOrigin origin) {
    std::FILE* trace = open_for_appending(trace_filename, origin);
    if (trace == nullptr) {
        return 1;
    }
    raise_counter(counter);
    int written = std::fprintf(trace, "%ld %s %s ", static_cast<long>(counter), label, sample_name);
    return close_after_writing(trace, written, trace_filename);
}

int end_trace_file(const char* trace_filename, const char* label, NameOrigin origin) {
    std::FILE* trace = open_for_appending(trace_filename, origin);
    if (trace == nullptr) {
        return 1;
    }
    int written = std::fprintf(trace, "%s\n", label);
    return close_after_writing(trace, written, trace_filename);
}

}  // namespace capsift
