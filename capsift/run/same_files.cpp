// SPDX-License-Identifier: MIT
// Telling whether two of the run's own files are one. Where both exist, their
// identities decide, so that a link or another spelling of the path is seen; where one
// does not exist yet, their places do (the directory that would hold it, and its name), so
// that "log.txt", "./log.txt" and "d/../log.txt" are one. Where neither directory exists,
// neither file can be opened, and the paths are compared with the "." components and
// doubled separators left out. A file that the run reads first (a panel, a file of sizes,
// a ladder) is one of them only where it exists.
#include "run/same_files.h"

#include <cstdio>
#include <cstring>

#include "run/message_print.h"
#include "run/messages.h"
#include "run/option_table.h"
#include "system/file_services.h"

namespace capsift {

namespace {

// The path without "." components and doubled separators.
void plain_path(const char* path, char (&plain)[TEXT_BUFFER_SIZE]) {
    std::size_t used = 0;
    for (const char* at = path; *at != '\0';) {
        const char* end = std::strchr(at, '/');
        std::size_t length = end == nullptr ? std::strlen(at) : static_cast<std::size_t>(end - at);
        bool skipped = length == 0 ? at != path : (length == 1 && at[0] == '.');
        if (!skipped && used + length + 1 < TEXT_BUFFER_SIZE) {
            if (used > 0 && plain[used - 1] != '/') {
                plain[used++] = '/';
            }
            std::memcpy(plain + used, at, length);
            used += length;
            if (length == 0) {
                plain[used++] = '/';  // the root
            }
        }
        at = end == nullptr ? at + length : end + 1;
    }
    plain[used] = '\0';
}

bool same_file(const char* first, const char* second) {
    FilePlace a;
    FilePlace b;
    bool first_placed = query_file_place(first, a);
    bool second_placed = query_file_place(second, b);
    if (first_placed || second_placed) {
        return first_placed && second_placed && same_place(a, b);
    }
    char plain_first[TEXT_BUFFER_SIZE];
    char plain_second[TEXT_BUFFER_SIZE];
    plain_path(first, plain_first);
    plain_path(second, plain_second);
    return std::strcmp(plain_first, plain_second) == 0;
}

// Whether two paths name one file that exists.
bool same_existing_file(const char* first, const char* second) {
    FileIdentity a;
    FileIdentity b;
    return query_identity(first, a) && query_identity(second, b) && a == b;
}

}  // namespace

int run_wide_files(const FilenamesInfo& names, const Parameters& parameters,
                   RunWideFile (&files)[MAX_RUN_WIDE_FILES]) {
    int count = 0;
    files[count++] = {names.log_filename, "run log"};
    if (parameters.traceoff == 1) {
        files[count++] = {names.trace_filename, option_table[OTRACE].word};
    }
    const RunWideFile tables[] = {{names.summary_filename, option_table[SUMMARY].word},
                                  {names.peaks_filename, option_table[PEAKS].word},
                                  {names.genotypes_filename, option_table[GENOTYPES].word},
                                  {names.report_filename, option_table[REPORT].word}};
    for (const RunWideFile& table : tables) {
        if (table.path[0] != '\0') {
            files[count++] = table;
        }
    }
    return count;
}

int read_files(const FilenamesInfo& names, RunWideFile (&files)[MAX_READ_FILES]) {
    int count = 0;
    const RunWideFile values[] = {{names.size_standard, option_table[SIZE].word},
                                  {names.allele_panel, option_table[ALLELES].word},
                                  {names.ladder_filename, option_table[LADDER].word}};
    for (const RunWideFile& value : values) {
        if (value.path[0] != '\0') {
            files[count++] = value;
        }
    }
    return count;
}

bool same_place(const FilePlace& first, const FilePlace& second) {
    if (first.exists && second.exists) {
        return first.file == second.file;
    }
    return first.directory == second.directory && same_entry_name(first.name, second.name);
}

int refuse_same_files(const FilenamesInfo& names, const Parameters& parameters) {
    RunWideFile files[MAX_RUN_WIDE_FILES];
    const int count = run_wide_files(names, parameters, files);
    for (int later = 1; later < count; ++later) {
        for (int earlier = 0; earlier < later; ++earlier) {
            if (same_file(files[later].path, files[earlier].path)) {
                print_message(stdout, samefileerror::same_file, files[later].path,
                              files[earlier].path);
                return 1;
            }
        }
    }
    // The files that the run reads before it writes: a table written over one would lose it.
    RunWideFile inputs[MAX_READ_FILES];
    const int input_count = read_files(names, inputs);
    for (int i = 0; i < input_count; ++i) {
        for (int k = 0; k < count; ++k) {
            if (same_existing_file(files[k].path, inputs[i].path)) {
                print_message(stdout, samefileerror::table_is_input, files[k].named_by,
                              files[k].path, inputs[i].named_by, inputs[i].path);
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace capsift
