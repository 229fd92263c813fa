// SPDX-License-Identifier: MIT
// Entry of capsift: create the run context, read the options, frame the run with the
// working directory's run lock, the trace file, the summary table, the run log and the
// two time stamps, and dispatch to one run mode. Only here is the exit status decided.
// The platform's own entry (system/program_entry_*.cpp) calls it.
#include <algorithm>
#include <cstdio>

#include "batch/calling_setup.h"
#include "batch/directory_scan.h"
#include "batch/genotype_table.h"
#include "batch/parallel_run.h"
#include "batch/pipeline.h"
#include "batch/recursive_walk.h"
#include "batch/run_context.h"
#include "batch/run_progress.h"
#include "batch/run_summary.h"
#include "batch/sample_clash.h"
#include "batch/sample_texts.h"
#include "batch/sizing_setup.h"
#include "batch/trace_file.h"
#include "run/full_help.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/options.h"
#include "run/same_files.h"
#include "system/file_services.h"
#include "system/program_entry.h"
#include "system/threads.h"

namespace capsift {

namespace {

// The run context is large (the file-name set alone is several kilobytes) and lives
// for the whole run.
CollectedS context;

// Empties the trace file, or creates it. Returns 1 when it cannot be opened.
int empty_trace_file(const char* trace_filename, NameOrigin origin) {
    std::FILE* trace = open_for_writing(trace_filename, WriteMode::truncate, origin);
    if (trace == nullptr) {
        print_message(stdout, ioerror::cannot_open_output, trace_filename);
        return 1;
    }
    std::fclose(trace);
    return 0;
}

// Takes the working directory's run lock before any file is touched. Returns 1, after
// naming the working directory, when another run is using it.
int take_working_directory(RunLock& lock) {
    if (take_run_lock(lock) != RunLockState::held_by_another_run) {
        return 0;
    }
    char directory[4096];
    if (!read_working_directory(directory, sizeof directory)) {
        directory[0] = '.';
        directory[1] = '\0';
    }
    print_message(stdout, runlockerror::directory_in_use, directory);
    return 1;
}

// Empties the trace file when it is on, opens the summary table, the peak table and the
// report when they are asked for, and opens the run log. Returns 1 when one of them cannot be
// opened.
int open_progress_files(const FilenamesInfo& names, const Parameters& parameters) {
    if ((parameters.traceoff == 1 &&
         empty_trace_file(names.trace_filename, trace_file_origin(names.trace_filename_given)) !=
             0) ||
        (names.summary_filename[0] != '\0' &&
         open_run_summary(names.summary_filename, parameters.abicpeakout == 1,
                          parameters.abialleleout == 1) != 0)) {
        return 1;
    }
    if (open_sample_texts(names, parameters.abicpeakout == 1, parameters.abialleleout == 1) != 0) {
        // The run ends with status 1 whatever became of the tables.
        static_cast<void>(close_run_summary());
        static_cast<void>(close_sample_texts());
        return 1;
    }
    outlog = open_for_writing(names.log_filename, WriteMode::truncate, NameOrigin::capsift);
    if (outlog == nullptr) {
        print_message(stdout, ioerror::cannot_open_output, names.log_filename);
        static_cast<void>(close_run_summary());
        static_cast<void>(close_sample_texts());
        return 1;
    }
    return 0;
}

// What the options ask before anything is touched: -1 to go on with the run, else the
// exit status of a run that ends here (the usage text or the version was printed, or
// "-strict" refuses an unrecognized argument or a refused value).
int answer_without_running(const RunSwitches& switches, const char* program_name) {
    if (switches.strictflag && (switches.unrecognized > 0 || switches.refused > 0)) {
        return 1;
    }
    if (switches.versionflag) {
        print_message(stdout, versioninfo::name_and_version, CAPSIFT_VERSION);
        return 0;
    }
    if (switches.helpflag) {
        get_help_msg_info(program_name, help_msg_info);
        return 0;
    }
    return -1;
}

// The exit status once the run mode has ended with `status`: 1 when the summary table,
// the peak table, the genotype table or the report could not be written in full; with
// "-strict", 2 for a run in which something was not extracted, opened or visited, a
// sample's alleles are to be reviewed, had no ladder or were not sized, or that found no
// sample at all to process.
int final_status(int status, const RunSwitches& switches) {
    const bool summary_failed = close_run_summary() != 0;
    if (close_sample_texts() != 0 || summary_failed) {
        return 1;
    }
    if (status == 0 && switches.strictflag &&
        (run_summary_saw_problems() || calling_saw_problems() ||
         samples_finished(run_tally()) == 0)) {
        return 2;
    }
    return status;
}

RunShape run_shape(const RunSwitches& switches) {
    if (switches.trancheflag || switches.recursiveflag) {
        return RunShape::tree;
    }
    return switches.batchflag ? RunShape::one_folder : RunShape::one_sample;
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

// The workers of a parallel run, for a directory run mode with "-j" above 1 (0: one per
// processor that the process may use). "-j 1" and a single-file call are the one-thread
// run itself. Returns 1 when they cannot be started.
int start_workers(const RunSwitches& switches) {
    const int threads = switches.threads == 0 ? usable_processors() : switches.threads;
    const bool directory_mode =
        switches.trancheflag || switches.recursiveflag || switches.batchflag;
    if (threads <= 1 || !directory_mode) {
        return 0;
    }
    return start_parallel_run(context, std::min(threads, MAX_THREADS), switches.trancheflag);
}

// The run mode, and the samples that its workers have still under way.
int run_mode_to_its_end(const RunSwitches& switches) {
    int status = run_one_mode(switches);
    if (parallel_run_active() && finish_parallel_run() != 0) {
        status = 1;
    }
    return status;
}

// The run between the two time stamps, its closing line, and the closing of the run log:
// a run log that lost any of its lines makes a failed run. A "-strict" run that ends with
// status 2 says why on standard error, also where no terminal watches it.
int run_between_stamps(const RunSwitches& switches, const FilenamesInfo& names) {
    const char* log_filename = names.log_filename;
    int status = start_workers(switches);
    if (status == 0) {
        write_time_stamp();
        begin_run_progress(run_shape(switches));
        status = run_mode_to_its_end(switches);
    }
    if (status == 0) {
        write_time_stamp();
    }
    status = final_status(status, switches);
    end_run_progress(status == 2, log_filename, names.summary_filename);
    if (close_run_log() != 0) {
        print_message(stdout, writeerror::incomplete_file, log_filename);
        status = 1;
    }
    return status;
}

// Everything after the run context is made; every way out leaves it to its owner.
int run_with_context(int argc, char** argv) {
    inic_CollectedS(context);
    FilenamesInfo& names = context.fsa.filenames;

    // "--help" wins over every other argument: none is read, and nothing is touched.
    if (asks_for_full_help(argc, argv)) {
        print_full_help(stdout, CAPSIFT_VERSION);
        return 0;
    }
    RunSwitches switches;
    if (argc < 2) {
        switches.helpflag = true;
    } else if (read_arguments(argc, argv, names, context.fsa.parameters, switches) != 0) {
        return 1;
    }
    // A program started with an empty argument vector has no name to show.
    if (int answer = answer_without_running(switches, argc > 0 ? argv[0] : ""); answer >= 0) {
        return answer;
    }
    if (CallingSetup calling = prepare_calling(context); calling != CallingSetup::run) {
        return calling == CallingSetup::answered ? 0 : 1;
    }
    if (int answer = prepare_sizing(context); answer >= 0) {
        return answer;
    }
    if (prepare_given_ladder(context) != 0) {
        return 1;
    }
    RunLock lock;
    if (refuse_same_files(names, context.fsa.parameters) != 0 ||
        refuse_run_files_on_samples(names, context.fsa.parameters, switches) != 0 ||
        take_working_directory(lock) != 0) {
        return 1;
    }
    if (open_progress_files(names, context.fsa.parameters) != 0) {
        release_run_lock(lock);
        return 1;
    }
    set_output_root(names.output_dir_fullpath);
    int status = run_between_stamps(switches, names);
    release_run_lock(lock);
    return status;
}

}  // namespace

// The one owner of the run context: made here, and released here however the run ends.
int run_capsift(int argc, char** argv) {
    int status = 1;
    if (make_CollectedS(context) != 0) {
        print_message(stdout, limiterror::no_run_context);
    } else {
        status = run_with_context(argc, argv);
    }
    free_CollectedS(context);
    return status;
}

}  // namespace capsift
