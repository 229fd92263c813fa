// SPDX-License-Identifier: MIT
// Entry of capsift: create the run context, read the options, frame the run with the
// trace file, the run log and the two time stamps, and dispatch to one run mode.
#include <cstdio>

#include "batch/run_modes.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/options.h"
#include "run/run_context.h"
#include "run/time_stamp.h"
#include "system/file_services.h"

using namespace capsift;

namespace {

// The run context is large (the file-name set alone is several kilobytes) and lives
// for the whole run.
CollectedS context;

// Empties the trace file, or creates it. Returns 1 when it cannot be opened.
int empty_trace_file(const char* trace_filename) {
    std::FILE* trace = open_for_writing(trace_filename, WriteMode::truncate);
    if (trace == nullptr) {
        print_message(stdout, ioerrormsg[2], trace_filename);
        return 1;
    }
    std::fclose(trace);
    return 0;
}

int run_one_mode(const RunSwitches& switches) {
    if (switches.trancheflag) {
        return root_processing_tranche(context, 0);
    }
    if (switches.recursiveflag) {
        return read_directories_recursively(context, 0);
    }
    if (switches.batchflag) {
        return read_directory_and_process_it(context);
    }
    process_a_sample_file(context, context.fsa.filenames.ABI_filename);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (make_CollectedS(context) != 0) {
        print_message(stdout, limiterrormsg[2]);
        free_CollectedS(context);
        return 1;
    }
    inic_CollectedS(context);
    FilenamesInfo& names = context.fsa.filenames;

    RunSwitches switches;
    if (argc < 2) {
        switches.helpflag = true;
    } else if (read_arguments(argc, argv, names, context.fsa.parameters, switches) != 0) {
        free_CollectedS(context);
        return 1;
    }
    if (switches.helpflag) {
        // A program started with an empty argument vector has no name to show.
        get_help_msg_info(argc > 0 ? argv[0] : "", help_msg_info);
        free_CollectedS(context);
        return 0;
    }
    if (context.fsa.parameters.traceoff == 1 && empty_trace_file(names.trace_filename) != 0) {
        free_CollectedS(context);
        return 1;
    }
    outlog = open_for_writing(names.log_filename, WriteMode::truncate);
    if (outlog == nullptr) {
        print_message(stdout, ioerrormsg[2], names.log_filename);
        free_CollectedS(context);
        return 1;
    }
    write_time_stamp();
    int status = run_one_mode(switches);
    if (status == 0) {
        write_time_stamp();
    }
    free_CollectedS(context);
    std::fclose(outlog);
    outlog = nullptr;
    return status;
}
