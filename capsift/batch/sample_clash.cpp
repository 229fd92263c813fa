// SPDX-License-Identifier: MIT
// Holding the run-wide files and the files that options have the run read against the
// run's samples before the run. The walk follows the one of the run mode without its side
// effects: it prints nothing of what the run will report itself (an entry it skips, a path
// that does not fit), and makes no directory. A sample is compared by identity only when a
// run-wide file exists, and the names that the run writes for it only with the watched
// files that lie in the directory those go to, so that a run costs one more listing of its
// tree and one status query a sample. The same first walk gathers the samples that a file
// written for a sample could be (batch/sample_places.h); only where it found one does a
// second walk look up every name written for every sample among them.
#include "batch/sample_clash.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "batch/output_directory.h"
#include "batch/recursive_walk.h"
#include "batch/sample_names.h"
#include "batch/sample_places.h"
#include "record/output_files.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/same_files.h"
#include "system/file_services.h"

namespace capsift {

namespace {

using PathBuffer = char[TEXT_BUFFER_SIZE];

// A run-wide file whose directory exists (only such a file can be opened by the run), or
// an existing file that an option has the run read before it writes.
struct Watched {
    RunWideFile file;
    FilePlace place;
    bool read = false;  // a file that the run reads: a sample may be it, a written file not
    // Whether it lies where the files of the samples being listed go (in tranche mode: in
    // a tranche directory, `directory`).
    bool in_outputs = false;
    PathBuffer directory = {};
};

constexpr int MAX_WATCHED = MAX_RUN_WIDE_FILES + MAX_READ_FILES;

// The directory of a sample place that lies in any tranche directory: in tranche mode the
// tranche directory and the number of a sample's files are known only as the run goes.
constexpr FileIdentity kAnyTranche = {UINT64_MAX, UINT64_MAX};

enum class Pass {
    watched_files,         // the watched files against the samples; the sample places gathered
    written_over_samples,  // every written name looked up among the sample places
};

struct Check {
    const FilenamesInfo& names;
    const Parameters& parameters;
    bool tree = false;
    bool tranche = false;
    Pass pass = Pass::watched_files;
    Watched watched[MAX_WATCHED] = {};
    int count = 0;
    bool some_exist = false;  // a run-wide file exists, so a sample can be one
    bool root_known = false;  // the output directory exists
    FileIdentity root = {};
    bool output_known = false;  // `output` exists, with this identity
    FileIdentity output_identity = {};
    SamplePlaces places = {};  // samples that lie where a written file would, by directory and name
    SamplePlaces linked = {};  // samples that have other names, by identity
    SamplePlaces tranches = {};   // the output directory's tranche directories, with their paths
    LinkTarget link_target = {};  // where a sample that is a link leads
    PathBuffer input = {};        // the directory being listed
    PathBuffer output = {};       // where the files of its samples go
    PathBuffer sample = {};       // the entry being looked at
    PathBuffer leaf = {};         // the name of a file written for it
    PathBuffer written = {};
};

int report_sample(const RunWideFile& file, const char* sample) {
    print_message(stdout, samefileerror::table_is_sample, file.named_by, file.path, sample);
    return 1;
}

int report_written(const Watched& watched, const char* written, const char* sample) {
    const RunWideFile& file = watched.file;
    if (watched.read) {
        print_message(stdout, samefileerror::input_is_output, file.named_by, file.path, written,
                      sample);
    } else {
        print_message(stdout, samefileerror::table_is_output, file.named_by, file.path, written,
                      sample);
    }
    return 1;
}

int report_over_sample(const char* written, const char* sample, const char* over) {
    print_message(stdout, samefileerror::output_is_sample, written, sample, over);
    return 1;
}

int report_no_memory() {
    print_message(stdout, mallocerror::insufficient_memory, "sample places");
    return 1;
}

// Marks the run-wide files that lie in `directory`, where the files of the samples being
// listed go.
void mark_outputs(Check& check, const char* directory) {
    check.output_known = query_identity(directory, check.output_identity);
    for (int k = 0; k < check.count; ++k) {
        check.watched[k].in_outputs =
            check.output_known && check.watched[k].place.directory == check.output_identity;
    }
}

// Marks the watched files that lie in a tranche directory of the output directory, the
// only directories that a tranche run writes samples' files into, and keeps those
// directories. Returns 1 when they cannot be kept for want of memory.
int mark_tranche_outputs(Check& check) {
    DirectoryListing listing;
    if (!check.root_known || !open_directory_listing(listing, check.names.output_dir_fullpath)) {
        return 0;
    }
    int status = 0;
    while (const char* name = next_directory_entry(listing)) {
        FileIdentity identity;
        if (!is_tranche_directory_name(name, check.names.trndirdata) ||
            join_path_and_filename(check.written, check.names.output_dir_fullpath, name) != 0 ||
            join_path_and_dir(check.written, "") != 0 || !query_identity(check.written, identity)) {
            continue;
        }
        if (!add_sample_place(check.tranches, identity, "", "", check.written)) {
            status = report_no_memory();
            break;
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
    sort_sample_places(check.tranches);
    return status;
}

// Where the sample at `sample` lies, for the sample places: a link is followed.
struct SampleLies {
    bool known = false;
    const char* name = nullptr;  // the entry's name in its directory
    bool link = false;
    bool identified = false;  // `file` is known
    bool other_names = false;
    FileIdentity file;
};

SampleLies where_sample_lies(Check& check, const char* name, const EntryFacts& facts) {
    if (facts.kind == EntryKind::other || facts.kind == EntryKind::directory) {
        return {};  // no file is written over it: the writers refuse what is no regular file
    }
    if (facts.kind != EntryKind::link) {
        return {true, name, false, facts.identified, facts.other_names, facts.identity};
    }
    LinkTarget& target = check.link_target;
    if (!query_link_target(check.sample, target) || !target.exists) {
        return {};
    }
    return {true, target.name, true, true, target.other_names, target.file};
}

// A sample that is a run-wide file, by identity, links followed.
int check_sample_identity(const Check& check, const SampleLies& lies) {
    FileIdentity identity = lies.file;
    if (!check.some_exist || (!lies.identified && !query_identity(check.sample, identity))) {
        return 0;
    }
    for (int k = 0; k < check.count; ++k) {
        const Watched& watched = check.watched[k];
        if (!watched.read && watched.place.exists && watched.place.file == identity) {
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
                return report_written(watched, check.written, check.sample);
            }
        }
    }
    return 0;
}

// Whether `tail` (no longer than `name`) ends `name`, as the file system tells names apart.
bool ends_with(const char* name, std::size_t length, const char* tail, std::size_t tail_length) {
    return tail_length <= length && same_entry_name(name + length - tail_length, tail);
}

// Whether a file named `name` could be one that the run writes for a sample, and then its
// key among the sample places in `leaf`: the name itself, or in tranche mode the name
// without the sample's number, which is known only as the run goes.
bool written_key(Check& check, const char* name) {
    const char* extension = check.names.output_file_extension;
    const std::size_t length = std::strlen(name);
    const std::size_t extension_length = std::strlen(extension);
    if (!ends_with(name, length, extension, extension_length)) {
        return false;
    }
    for (const OutputFile& output : output_files) {
        const char* suffix = check.names.*output.suffix;
        const std::size_t tail = std::strlen(suffix) + extension_length;
        if (check.parameters.*output.flag != 1 || tail > length ||
            join_texts(check.leaf, TEXT_BUFFER_SIZE,
                       {std::string_view(name + length - tail, tail - extension_length)}) != 0 ||
            !same_entry_name(check.leaf, suffix)) {
            continue;
        }
        std::size_t stem = length - tail;
        if (check.tranche) {
            const std::size_t digits = stem;
            while (stem > 0 && name[stem - 1] >= '0' && name[stem - 1] <= '9') {
                --stem;
            }
            if (stem == digits || stem == 0 || name[--stem] != '_') {
                return false;
            }
        }
        return join_texts(check.leaf, TEXT_BUFFER_SIZE,
                          {std::string_view(name, stem), name + length - tail}) == 0;
    }
    return false;
}

// The directory that holds the sample, as it lies: the listed one, or a link's target's.
bool sample_directory(const Check& check, const SampleLies& lies, FileIdentity& directory) {
    if (!lies.link) {
        return query_identity(check.input, directory);
    }
    FilePlace place;
    if (!query_file_place(check.sample, place)) {
        return false;
    }
    directory = place.directory;
    return true;
}

// Keeps the sample among the sample places where a written file could be it. Returns 1
// when it cannot be kept for want of memory.
int gather_sample_place(Check& check, const SampleLies& lies) {
    if (!lies.known) {
        return 0;
    }
    // In tranche mode a written file of other names is not looked for (check_written_files).
    if (lies.other_names && !check.tranche &&
        !add_sample_place(check.linked, lies.file, "", check.sample, "")) {
        return report_no_memory();
    }
    FileIdentity directory;
    if (!written_key(check, lies.name) || !sample_directory(check, lies, directory)) {
        return 0;
    }
    const char* where = "";
    if (check.tranche) {
        const SamplePlace* tranche = find_sample_place(check.tranches, directory, "");
        if (tranche == nullptr ||
            join_path_and_filename(check.written, sample_place_text(check.tranches, tranche->where),
                                   lies.name) != 0) {
            return 0;
        }
        where = check.written;
        directory = kAnyTranche;
    }
    return add_sample_place(check.places, directory, check.leaf, check.sample, where)
               ? 0
               : report_no_memory();
}

// A sample place that the file `leaf` written for the sample at `sample` is: by directory
// and name, or, for a regular file that is there already, by identity.
int check_written_place(Check& check) {
    const FileIdentity* directory = check.tranche        ? &kAnyTranche
                                    : check.output_known ? &check.output_identity
                                                         : nullptr;
    const SamplePlace* hit =
        directory == nullptr ? nullptr : find_sample_place(check.places, *directory, check.leaf);
    if (hit != nullptr) {
        const char* written = sample_place_text(check.places, hit->where);
        if (!check.tranche) {
            written = join_path_and_filename(check.written, check.output, check.leaf) == 0
                          ? check.written
                          : check.leaf;
        }
        return report_over_sample(written, check.sample,
                                  sample_place_text(check.places, hit->sample));
    }
    EntryFacts facts;
    if (check.tranche || !check.output_known ||
        !has_sample_place_on(check.linked, check.output_identity.device) ||
        join_path_and_filename(check.written, check.output, check.leaf) != 0 ||
        !query_entry_facts(check.written, facts) || !facts.identified) {
        return 0;
    }
    hit = find_sample_place(check.linked, facts.identity, "");
    return hit == nullptr ? 0
                          : report_over_sample(check.written, check.sample,
                                               sample_place_text(check.linked, hit->sample));
}

// Every file that the run writes for the sample `name`, looked up among the sample places.
int check_written_over_samples(Check& check, const char* name) {
    PathBuffer base;
    if (get_basename(name, base, check.names.input_file_extension) != 0) {
        return 0;
    }
    for (const OutputFile& output : output_files) {
        if (check.parameters.*output.flag == 1 &&
            join_path_basename_datatype_ext(check.leaf, "", base, check.names.*output.suffix,
                                            check.names.output_file_extension) == 0 &&
            check_written_place(check) != 0) {
            return 1;
        }
    }
    return 0;
}

// The checks of one entry, whose path is in `sample`.
int check_sample(Check& check, const char* name, const EntryFacts& facts) {
    if (check.pass == Pass::written_over_samples) {
        return check_written_over_samples(check, name);
    }
    const SampleLies lies = where_sample_lies(check, name, facts);
    if (check_sample_identity(check, lies) != 0 || check_written_files(check, name) != 0) {
        return 1;
    }
    return gather_sample_place(check, lies);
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
    EntryFacts facts;
    if (join_path_and_filename(check.sample, check.input, name) != 0 ||
        !query_entry_facts(check.sample, facts)) {
        return 0;  // the run skips it, and says so
    }
    if (facts.kind == EntryKind::directory) {
        return check.tree && depth < MAX_WALK_DEPTH && !is_own_output(check, name, listing_root)
                   ? check_subdirectory(check, name, static_cast<int16_t>(depth + 1))
                   : 0;
    }
    if (!has_extension(name, check.names.input_file_extension,
                       check.names.input_file_extension_length)) {
        return 0;
    }
    return check_sample(check, name, facts);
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

// A run-wide file that the run can open, or a file that it reads and that exists.
void watch_file(Check& check, const RunWideFile& file, bool read) {
    Watched& watched = check.watched[check.count];
    watched = Watched{};
    watched.file = file;
    watched.read = read;
    if (query_file_place(file.path, watched.place) && (!read || watched.place.exists)) {
        check.some_exist = check.some_exist || (!read && watched.place.exists);
        ++check.count;
    }
}

// The run-wide files and the files that options have the run read before it writes, and
// what the walk needs to know of them.
void watch_files(Check& check) {
    RunWideFile files[MAX_RUN_WIDE_FILES];
    const int count = run_wide_files(check.names, check.parameters, files);
    for (int k = 0; k < count; ++k) {
        watch_file(check, files[k], false);
    }
    RunWideFile read[MAX_READ_FILES];
    const int read_count = read_files(check.names, read);
    for (int k = 0; k < read_count; ++k) {
        watch_file(check, read[k], true);
    }
}

int check_single_sample(Check& check) {
    if (join_path_and_filename(check.sample, check.input, check.names.ABI_filename) != 0) {
        return 0;
    }
    // A sample that is not there yet is still held against the files written for it.
    EntryFacts facts;
    if (!query_entry_facts(check.sample, facts)) {
        facts = EntryFacts{};
    }
    mark_outputs(check, check.output);
    return check_sample(check, check.names.ABI_filename, facts);
}

// The walk of the run mode, or its one sample.
int walk(Check& check, bool directory_mode) {
    return directory_mode ? check_directory(check, 0) : check_single_sample(check);
}

// The first walk, and, where it found samples that a written file could be, the second.
int look(Check& check, bool directory_mode) {
    if ((check.tranche && mark_tranche_outputs(check) != 0) || walk(check, directory_mode) != 0) {
        return 1;
    }
    if (check.places.count == 0 && check.linked.count == 0) {
        return 0;
    }
    sort_sample_places(check.places);
    sort_sample_places(check.linked);
    check.pass = Pass::written_over_samples;
    return walk(check, directory_mode);
}

}  // namespace

int refuse_run_files_on_samples(const FilenamesInfo& names, const Parameters& parameters,
                                const RunSwitches& switches) {
    const bool directory_mode =
        switches.trancheflag || switches.recursiveflag || switches.batchflag;
    Check check{names, parameters};
    check.tree = switches.trancheflag || switches.recursiveflag;
    check.tranche = switches.trancheflag;
    watch_files(check);
    check.root_known = query_identity(names.output_dir_fullpath, check.root);
    if (join_path_and_filename(check.input, names.input_dir_fullpath, "") != 0 ||
        join_path_and_filename(check.output, names.output_dir_fullpath, "") != 0) {
        return 0;
    }
    const int status = look(check, directory_mode);
    free_sample_places(check.places);
    free_sample_places(check.linked);
    free_sample_places(check.tranches);
    return status;
}

}  // namespace capsift
