// SPDX-License-Identifier: MIT
// The tranche counters and the entry of tranche mode. Only the input path follows the
// walk; `output_dir_fullpath` stays as the options left it, and the tranche directory
// changes only in the counter step, so two samples of equal names from different
// input directories always get different numbers or directories.
#include "batch/tranche_mode.h"

#include "batch/output_directory.h"
#include "batch/recursive_walk.h"
#include "run/file_names.h"

namespace capsift {

namespace {

void open_next_tranche_directory(FilenamesInfo& names) {
    make_directory_if_it_does_not_exist_mod(names.output_dir_fullpath,
                                            names.trn_output_dir_fullpath, names.trndirdata,
                                            names.trndircounter);
}

}  // namespace

int create_filenames_tranche(FilenamesInfo& names, const char* sample_name) {
    int status = names.trn_output_dir_fullpath[0] == '\0'
                     ? 1
                     : create_filenames_numbered(names, sample_name);
    advance_tranche_counter(names);
    return status;
}

void advance_tranche_counter(FilenamesInfo& names) {
    // Compared before raising, so that a largest possible `maxtrnnumber` cannot make
    // the counter overflow.
    if (names.trnfileaccounter >= names.maxtrnnumber) {
        open_next_tranche_directory(names);
        names.trnfileaccounter = 1;
    } else {
        ++names.trnfileaccounter;
    }
}

int root_processing_tranche(CollectedS& context, int16_t depth) {
    FilenamesInfo& names = context.fsa.filenames;
    make_directory_if_it_does_not_exist(names.output_dir_fullpath);
    open_next_tranche_directory(names);
    return read_directories_recursively_tranche(context, depth);
}

}  // namespace capsift
