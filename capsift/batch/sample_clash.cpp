// SPDX-License-Identifier: MIT
// Holding the run-wide files against the run's samples before the run. The walk follows
// the one of the run mode without its side effects: it prints nothing of what the run will
// report itself (an entry it skips, a path that does not fit), and makes no directory. A
// sample is compared by identity only when a run-wide file exists, and the names that the
// run writes for it only with the run-wide files that lie in the directory those go to, so
// that a run costs one more listing of its tree and, at most, one status query a sample.
#include "batch/sample_clash.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "batch/output_directory.h"
#include "batch/recursive_walk.h"
#include "batch/sample_names.h"
#include "record/output_files.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/same_files.h"
#include "system/file_services.h"

namespace capsift {

namespace {

using PathBuffer = char[TEXT_BUFFER_SIZE];

// A run-wide file whose directory exists: only such a file can be opened by the run.
struct Watched {
    RunWideFile file;
    FilePlace place;
    // Whether it lies where the files of the samples being listed go (in tranche mode: in
    // a tranche directory, `directory`).
    bool in_outputs = false;
    PathBuffer directory = {};
};

struct Check {
    const FilenamesInfo& names;
    const Parameters& parameters;
    bool tree = false;
    bool tranche = false;
    Watched watched[MAX_RUN_WIDE_FILES] = {};
    int count = 0;
    bool some_exist = false;  // a run-wide file exists, so a sample can be one
    bool root_known = false;  // the output directory exists
    FileIdentity root = {};
    PathBuffer input = {};   // the directory being listed
    PathBuffer output = {};  // where the files of its samples go
    PathBuffer sample = {};  // the entry being looked at
    PathBuffer leaf = {};    // the name of a file written for it
    PathBuffer written = {};
};

int report_sample(const RunWideFile& file, const char* sample) {
    print_message(stdout, samefileerror::table_is_sample, file.named_by, file.path, sample);
    return 1;
}

int report_written(const RunWideFile& file, const char* written, const char* sample) {
    print_message(stdout, samefileerror::table_is_output, file.named_by, file.path, written,
                  sample);
    return 1;
}

// Marks the run-wide files that lie in `directory`, where the files of the samples being
// listed go.
void mark_outputs(Check& check, const char* directory) {
    FileIdentity identity;
    const bool known = query_identity(directory, identity);
    for (int k = 0; k < check.count; ++k) {
        check.watched[k].in_outputs = known && check.watched[k].place.directory == identity;
    }
}

// Marks the run-wide files that lie in a tranche directory of the output directory: the
// only directories that a tranche run writes samples' files into.
void mark_tranche_outputs(Check& check) {
    DirectoryListing listing;
    if (!check.root_known || !open_directory_listing(listing, check.names.output_dir_fullpath)) {
        return;
    }
    while (const char* name = next_directory_entry(listing)) {
        FileIdentity identity;
        if (!is_tranche_directory_name(name, check.names.trndirdata) ||
            join_path_and_filename(check.written, check.names.output_dir_fullpath, name) != 0 ||
            join_path_and_dir(check.written, "") != 0 || !query_identity(check.written, identity)) {
            continue;
        }
        for (int k = 0; k < check.count; ++k) {
            Watched& watched = check.watched[k];
            if (!watched.in_outputs && watched.place.directory == identity) {
                watched.in_outputs = true;
                std::memcpy(watched.directory, check.written, sizeof check.written);
            }
        }
    }
    close_directory_listing(listing);
}

// A sample that is a run-wide file, by identity, links followed.
int check_sample_identity(const Check& check) {
    FileIdentity identity;
    if (!check.some_exist || !query_identity(check.sample, identity)) {
        return 0;
    }
    for (int k = 0; k < check.count; ++k) {
        const Watched& watched = check.watched[k];
        if (watched.place.exists && watched.place.file == identity) {
            return report_sample(watched.file, check.sample);
        }
    }
    return 0;
}

// The name of the file of `output` that the run writes for the sample of base name `base`;
// in tranche mode with the sample's number that the run-wide file's name carries after the
// base, so that it is the name of that number. False when there is no such name.
bool written_name(Check& check, const char* base, const OutputFile& output, const char* like) {
    const char* suffix = check.names.*output.suffix;
    const char* extension = check.names.output_file_extension;
    if (!check.tranche) {
        return join_path_basename_datatype_ext(check.leaf, "", base, suffix, extension) == 0;
    }
    const std::size_t at = std::strlen(base) + 1;
    if (std::strlen(like) <= at) {
        return false;
    }
    int32_t number = 0;
    auto [end, error] = std::from_chars(like + at, like + std::strlen(like), number);
    return error == std::errc{} && end != like + at &&
           join_path_basename_datatype_ext_tranche(check.leaf, "", base, suffix, extension,
                                                   number) == 0;
}

// Where the files of the sample go, for the run-wide file that lies there.
const char* output_directory(const Check& check, const Watched& watched) {
    return check.tranche ? watched.directory : check.output;
}

// A run-wide file that is one of the files that the run writes for the sample `name`: by
// place where it lies where they go, or by identity where it can be reached by another
// name. In tranche mode the number and the tranche directory of a sample's files are known
// only as the run goes: a run-wide file in a tranche directory is held against them by its
// name, whatever the number, and one of other names is not looked for among them.
int check_written_files(Check& check, const char* name) {
    PathBuffer base;
    if (get_basename(name, base, check.names.input_file_extension) != 0) {
        return 0;
    }
    for (int k = 0; k < check.count; ++k) {
        const Watched& watched = check.watched[k];
        const bool by_identity = watched.place.other_names && !check.tranche;
        if (!watched.in_outputs && !by_identity) {
            continue;
        }
        for (const OutputFile& output : output_files) {
            if (check.parameters.*output.flag != 1 ||
                !written_name(check, base, output, watched.place.name) ||
                join_path_and_filename(check.written, output_directory(check, watched),
                                       check.leaf) != 0) {
                continue;
            }
            FileIdentity identity;
            if ((watched.in_outputs && same_entry_name(watched.place.name, check.leaf)) ||
                (by_identity && query_identity(check.written, identity) &&
                 identity == watched.place.file)) {
                return report_written(watched.file, check.written, check.sample);
            }
        }
    }
    return 0;
}

// The checks of one entry, whose path is in `sample`.
int check_sample(Check& check, const char* name) {
    if (check_sample_identity(check) != 0) {
        return 1;
    }
    return check_written_files(check, name);
}

int check_directory(Check& check, int16_t depth);

// Whether the subdirectory at `sample` is the run's own output, which the walk never
// enters.
bool is_own_output(const Check& check, const char* name, bool listing_root) {
    if (!check.root_known) {
        return false;
    }
    if (check.tranche && listing_root && is_tranche_directory_name(name, check.names.trndirdata)) {
        return true;
    }
    FileIdentity identity;
    return query_identity(check.sample, identity) && identity == check.root;
}

// A subdirectory, with the paths extended by its name and cut back after it.
int check_subdirectory(Check& check, const char* name, int16_t depth) {
    const std::size_t input_length = std::strlen(check.input);
    const std::size_t output_length = std::strlen(check.output);
    int status = 0;
    if (join_path_and_dir(check.input, name) == 0 &&
        (check.tranche || join_path_and_dir(check.output, name) == 0)) {
        status = check_directory(check, depth);
    }
    check.input[input_length] = '\0';
    check.output[output_length] = '\0';
    if (!check.tranche) {
        mark_outputs(check, check.output);
    }
    return status;
}

int check_entry(Check& check, const char* name, int16_t depth, bool listing_root) {
    EntryKind kind;
    if (join_path_and_filename(check.sample, check.input, name) != 0 ||
        !query_entry_kind(check.sample, kind)) {
        return 0;  // the run skips it, and says so
    }
    if (kind == EntryKind::directory) {
        return check.tree && depth < MAX_WALK_DEPTH && !is_own_output(check, name, listing_root)
                   ? check_subdirectory(check, name, static_cast<int16_t>(depth + 1))
                   : 0;
    }
    if (!has_extension(name, check.names.input_file_extension,
                       check.names.input_file_extension_length)) {
        return 0;
    }
    return check_sample(check, name);
}

int check_directory(Check& check, int16_t depth) {
    DirectoryListing listing;
    if (!open_directory_listing(listing, check.input)) {
        return 0;
    }
    if (!check.tranche) {
        mark_outputs(check, check.output);
    }
    FileIdentity listed;
    const bool listing_root = check.tranche && check.root_known &&
                              query_identity(check.input, listed) && listed == check.root;
    int status = 0;
    while (const char* name = next_directory_entry(listing)) {
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
            (status = check_entry(check, name, depth, listing_root)) != 0) {
            break;
        }
    }
    close_directory_listing(listing);
    return status;
}

// The run-wide files that the run can open, and what the walk needs to know of them.
void watch_run_wide_files(Check& check) {
    RunWideFile files[MAX_RUN_WIDE_FILES];
    const int count = run_wide_files(check.names, check.parameters, files);
    for (int k = 0; k < count; ++k) {
        Watched& watched = check.watched[check.count];
        watched.file = files[k];
        if (query_file_place(files[k].path, watched.place)) {
            check.some_exist = check.some_exist || watched.place.exists;
            ++check.count;
        }
    }
}

int check_single_sample(Check& check) {
    if (join_path_and_filename(check.sample, check.input, check.names.ABI_filename) != 0) {
        return 0;
    }
    mark_outputs(check, check.output);
    return check_sample(check, check.names.ABI_filename);
}

}  // namespace

int refuse_run_files_on_samples(const FilenamesInfo& names, const Parameters& parameters,
                                const RunSwitches& switches) {
    const bool directory_mode =
        switches.trancheflag || switches.recursiveflag || switches.batchflag;
    Check check{names, parameters};
    check.tree = switches.trancheflag || switches.recursiveflag;
    check.tranche = switches.trancheflag;
    watch_run_wide_files(check);
    check.root_known = query_identity(names.output_dir_fullpath, check.root);
    if (join_path_and_filename(check.input, names.input_dir_fullpath, "") != 0 ||
        join_path_and_filename(check.output, names.output_dir_fullpath, "") != 0) {
        return 0;
    }
    if (!directory_mode) {
        return check_single_sample(check);
    }
    if (check.tranche) {
        mark_tranche_outputs(check);
    }
    return check_directory(check, 0);
}

}  // namespace capsift
