// SPDX-License-Identifier: MIT
// Listing one directory and processing its sample groups. Entries are taken in the
// order the listing returns them and never sorted; the only order imposed is that of
// the four groups. This is the only place that reads directory listings.
#include "batch/directory_scan.h"

#include <cstdio>
#include <cstring>

#include "batch/folder_ladders.h"
#include "batch/ladder_stage.h"
#include "batch/output_directory.h"
#include "batch/parallel_run.h"
#include "batch/pipeline.h"
#include "batch/run_progress.h"
#include "batch/run_summary.h"
#include "batch/sample_names.h"
#include "batch/standard_survey.h"
#include "batch/trace_file.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/terminal_line.h"
#include "system/file_services.h"

namespace capsift {

namespace {

bool is_dot_or_dot_dot(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// An entry skipped before it could be looked at: its summary line, and its count in the
// progress.
void skip_entry(const FilenamesInfo& names, const char* name) {
    summarise_skipped_entry(names.input_dir_fullpath, name);
    progress_samples_found(1);
    progress_sample_finished({SampleStatus::skipped, false});
}

// A name that could not be stored for want of memory: its message has no line end,
// so the lost entry's path completes the line, and the entry has its summary line.
constexpr const char* lost_entry_tail = " %s\n";
static_assert(message_format::fills<const char*>(lost_entry_tail));

void report_lost_entry(const FilenamesInfo& names, const char* name) {
    print_text(stdout, lost_entry_tail, names.input_filename);
    skip_entry(names, name);
}

// Whether the subdirectory at `input_filename` is the run's own output.
bool is_own_output(const FilenamesInfo& names, const char* name, const OwnOutput& own,
                   bool listing_output_root) {
    if (!own.root_known) {
        return false;
    }
    if (own.tranches && listing_output_root && is_tranche_directory_name(name, names.trndirdata)) {
        return true;
    }
    FileIdentity identity;
    return query_identity(names.input_filename, identity) && identity == own.root;
}

// What a listing needs to know of the run's own output: whether the directory being
// listed is the output directory itself, which holds the tranche directories.
bool lists_output_root(const FilenamesInfo& names, OwnOutput* own) {
    if (own == nullptr) {
        return false;
    }
    if (own->look_up_root) {
        own->look_up_root = false;
        own->root_known = query_identity(names.output_dir_fullpath, own->root);
    }
    FileIdentity listed;
    return own->root_known && own->tranches && query_identity(names.input_dir_fullpath, listed) &&
           listed == own->root;
}

void take_entry(FilenamesInfo& names, const char* name, ClosedFilenames& groups,
                ClosedDirnames* subdirectories, OwnOutput* own, bool listing_output_root) {
    if (join_path_and_filename(names.input_filename, names.input_dir_fullpath, name) != 0) {
        report_path_too_long({names.input_dir_fullpath, name});
        skip_entry(names, name);
        return;
    }
    EntryKind kind;
    if (!query_entry_kind(names.input_filename, kind)) {
        // The entry went away between the listing and the status query, or its folder
        // can be listed but not entered.
        print_message(stdout, ioerror::stat_error, names.input_filename);
        skip_entry(names, name);
        return;
    }
    if (kind == EntryKind::directory) {
        if (subdirectories == nullptr ||
            (own != nullptr && is_own_output(names, name, *own, listing_output_root))) {
            return;
        }
        if (store_dirname(name, *subdirectories) != 0) {
            report_lost_entry(names, name);
        }
        return;
    }
    if (check_extention(name, names.input_file_extension, names.input_file_extension_length) != 0) {
        return;
    }
    if (read_ladder_pos_neg_control_profile_data_from_file(name, groups,
                                                           names.file_name_tag_tokens) != 0) {
        report_lost_entry(names, name);
    }
}

// One sample: a parallel run hands it over with its trace line; else the step runs
// between the two parts of its trace line.
int process_one_sample(CollectedS& context, const char* name, SampleStep step) {
    if (parallel_run_active()) {
        return hand_over_sample(context, name);
    }
    const char* trace_filename = context.fsa.filenames.trace_filename;
    const NameOrigin origin = trace_file_origin(context.fsa.filenames.trace_filename_given);
    const bool traced = context.fsa.parameters.traceoff == 1;
    if (traced &&
        write_trace_file(trace_filename, name, context.nfile, "started file:", origin) != 0) {
        return 1;
    }
    step(context, name);
    if (traced && end_trace_file(trace_filename, "stopped.", origin) != 0) {
        return 1;
    }
    return 0;
}

// Which samples of a folder a pass over its groups takes: all of them, or, in a run that
// calls alleles, its ladder samples first and then the others.
enum class Pass { every_sample, ladders, all_but_ladders };

int process_groups(CollectedS& context, const ClosedFilenames& groups, SampleStep step, Pass pass) {
    GroupInOrder in_order[GROUP_COUNT];
    groups_in_processing_order(groups, in_order);
    CallingRun& calling = context.calling;
    for (const GroupInOrder& group : in_order) {
        calling.group = group.group;
        for (int32_t i = 0; i < group.names->count; ++i) {
            const char* name = group.names->names[i];
            if (pass != Pass::every_sample &&
                calls_as_ladder(name, group.group) != (pass == Pass::ladders)) {
                continue;
            }
            calling.ladder_slot = pass == Pass::ladders ? take_ladder_slot(*calling.folder) : -1;
            if (process_one_sample(context, name, step) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

void list_sample_files(FilenamesInfo& names, ClosedFilenames& groups,
                       ClosedDirnames* subdirectories, bool make_output_directory,
                       OwnOutput* own_output) {
    DirectoryListing listing;
    if (!open_directory_listing(listing, names.input_dir_fullpath)) {
        print_message(stdout, ioerror::cannot_open_directory, names.input_dir_fullpath);
        summarise_directory(DirectoryStatus::not_opened, names.input_dir_fullpath, "");
        progress_directory_problem();
        return;
    }
    if (make_output_directory) {
        make_directory_if_it_does_not_exist(names.output_dir_fullpath);
    }
    const bool listing_output_root = lists_output_root(names, own_output);
    while (const char* name = next_directory_entry(listing)) {
        if (!is_dot_or_dot_dot(name)) {
            take_entry(names, name, groups, subdirectories, own_output, listing_output_root);
        }
    }
    close_directory_listing(listing);
    progress_samples_found(groups.laddernames.count + groups.profilenames.count +
                           groups.posnames.count + groups.negnames.count);
}

int process_every_file_in_a_directory(CollectedS& context, const ClosedFilenames& groups,
                                      SampleStep step) {
    survey_folder_standards(context, groups);
    if (!context.calling.on) {
        return process_groups(context, groups, step, Pass::every_sample);
    }
    begin_ladder_stage(context);
    if (process_groups(context, groups, step, Pass::ladders) != 0) {
        return 1;
    }
    end_ladder_stage(context);
    return process_groups(context, groups, step, Pass::all_but_ladders);
}

int read_directory_and_process_it(CollectedS& context) {
    ClosedFilenames groups;
    make_ClosedFilenames(groups);
    list_sample_files(context.fsa.filenames, groups, nullptr, true, nullptr);
    int status = process_every_file_in_a_directory(context, groups, process_a_sample_file);
    free_ClosedFilenames(groups);
    return status;
}

}  // namespace capsift
