// SPDX-License-Identifier: MIT
// One walk for both tree modes, parameterised by the per-sample step and by whether
// the output directories follow the input tree. The walk has no path stack: the two
// path members of the file-name set are extended on the way down and cut back to
// their noted lengths on the way up. The sample groups are done with before a
// directory's subdirectories are visited, so one set serves the whole walk; each
// level of the current path keeps its own subdirectory list, and all of them are
// reused from one directory to the next. In tranche mode only the input path follows
// the walk; `output_dir_fullpath` stays as the options left it, and the tranche
// directory changes only in the counter step, so two samples of equal names from
// different input directories always get different numbers or directories. An output
// directory that lies inside the input tree is never walked as input (see OwnOutput).
#include "batch/recursive_walk.h"

#include <cstring>

#include "batch/directory_scan.h"
#include "batch/output_directory.h"
#include "batch/pipeline.h"
#include "batch/run_progress.h"
#include "batch/run_summary.h"
#include "batch/sample_groups.h"
#include "batch/sample_names.h"

namespace capsift {

namespace {

struct WalkMode {
    SampleStep sample_step;
    bool mirror_output;  // output directories follow the input tree
};

struct Walk {
    CollectedS& context;
    WalkMode mode;
    int16_t start_depth;
    OwnOutput own_output;
    ClosedFilenames groups;
    ClosedDirnames subdirectories[MAX_WALK_DEPTH + 1];  // one per level of the current path
};

int visit_directory(Walk& walk, int16_t depth);

// Extends the path members by the subdirectory; false, with the paths unchanged and
// the subdirectory reported, when a path would not fit.
bool descend(FilenamesInfo& names, const char* name, bool mirror_output, std::size_t input_length) {
    if (join_path_and_dir(names.input_dir_fullpath, name) != 0) {
        report_path_too_long({names.input_dir_fullpath, name, "/"});
        return false;
    }
    if (mirror_output && join_path_and_dir(names.output_dir_fullpath, name) != 0) {
        names.input_dir_fullpath[input_length] = '\0';
        report_path_too_long({names.output_dir_fullpath, name, "/"});
        return false;
    }
    return true;
}

int process_every_directory_in_a_level(Walk& walk, const ClosedDirnames& list, int16_t depth) {
    FilenamesInfo& names = walk.context.fsa.filenames;
    std::size_t input_length = std::strlen(names.input_dir_fullpath);
    std::size_t output_length = std::strlen(names.output_dir_fullpath);
    for (int32_t i = 0; i < list.dirnames.count; ++i) {
        const char* name = list.dirnames.names[i];
        if (!descend(names, name, walk.mode.mirror_output, input_length)) {
            summarise_directory(DirectoryStatus::not_opened, names.input_dir_fullpath, name);
            progress_directory_problem();
            continue;
        }
        int status = visit_directory(walk, depth);
        names.input_dir_fullpath[input_length] = '\0';
        names.output_dir_fullpath[output_length] = '\0';
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

int visit_directory(Walk& walk, int16_t depth) {
    FilenamesInfo& names = walk.context.fsa.filenames;
    ClosedDirnames& subdirectories = walk.subdirectories[depth - walk.start_depth];
    inic_ClosedDirnames(subdirectories);
    inic_ClosedFilenames(walk.groups);
    list_sample_files(names, walk.groups, &subdirectories, walk.mode.mirror_output,
                      &walk.own_output);
    if (process_every_file_in_a_directory(walk.context, walk.groups, walk.mode.sample_step) != 0) {
        return 1;
    }
    write_out_ClosedDirnames(subdirectories);
    if (depth >= MAX_WALK_DEPTH) {
        for (int32_t i = 0; i < subdirectories.dirnames.count; ++i) {
            summarise_directory(DirectoryStatus::not_visited, names.input_dir_fullpath,
                                subdirectories.dirnames.names[i]);
            progress_directory_problem();
        }
        return 0;
    }
    return process_every_directory_in_a_level(walk, subdirectories,
                                              static_cast<int16_t>(depth + 1));
}

int walk_tree(CollectedS& context, int16_t depth, WalkMode mode) {
    Walk walk{context, mode, depth < 0 ? int16_t{0} : depth, {}, {}, {}};
    walk.own_output.tranches = !mode.mirror_output;
    make_ClosedFilenames(walk.groups);
    for (ClosedDirnames& list : walk.subdirectories) {
        make_ClosedDirnames(list);
    }
    int status = visit_directory(walk, walk.start_depth);
    free_ClosedFilenames(walk.groups);
    for (ClosedDirnames& list : walk.subdirectories) {
        free_ClosedDirnames(list);
    }
    return status;
}

}  // namespace

int read_directories_recursively(CollectedS& context, int16_t depth) {
    return walk_tree(context, depth, WalkMode{process_a_sample_file, true});
}

int read_directories_recursively_tranche(CollectedS& context, int16_t depth) {
    return walk_tree(context, depth, WalkMode{process_a_sample_file_tranche, false});
}

int root_processing_tranche(CollectedS& context, int16_t depth) {
    FilenamesInfo& names = context.fsa.filenames;
    make_directory_if_it_does_not_exist(names.output_dir_fullpath);
    open_next_tranche_directory(names);
    return read_directories_recursively_tranche(context, depth);
}

}  // namespace capsift
