// Writing the two parts of a trace line. The file is never kept open: a run that
// ends inside a sample, however it ends, leaves the line of that sample without its
// "stopped." on disk.
#include "batch/trace_file.h"

#include <cstdio>

#include "batch/path_limits.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

std::FILE* open_for_appending(const char* trace_filename) {
    std::FILE* trace = std::fopen(trace_filename, "a");
    if (trace == nullptr) {
        print_message(stdout, ioerrormsg[2], trace_filename);
    }
    return trace;
}

}  // namespace

int write_trace_file(const char* trace_filename, const char* sample_name, int32_t& counter,
                     const char* label) {
    std::FILE* trace = open_for_appending(trace_filename);
    if (trace == nullptr) {
        return 1;
    }
    raise_counter(counter);
    std::fprintf(trace, "%ld %s %s ", static_cast<long>(counter), label, sample_name);
    std::fclose(trace);
    return 0;
}

int end_trace_file(const char* trace_filename, const char* label) {
    std::FILE* trace = open_for_appending(trace_filename);
    if (trace == nullptr) {
        return 1;
    }
    std::fprintf(trace, "%s\n", label);
    std::fclose(trace);
    return 0;
}

}  // namespace capsift
