// SPDX-License-Identifier: MIT
// Creating output directories. A directory below the output root counts as there only
// when it is a directory itself, reached without a link: a plain file or a link of that
// name counts as missing, and the creation then fails with its message.
#include "batch/output_directory.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "batch/sample_names.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

void make_directory_if_it_does_not_exist(const char* path) {
    if (is_output_directory(path)) {
        return;
    }
    print_message(stdout, proginfo::trying_to_make_directory, path);
    if (make_directory(path) != 0) {
        print_message(stdout, ioerror::cannot_create_directory, path);
    }
}

int create_trn_dir(const char* base, char (&destination)[TEXT_BUFFER_SIZE], const char* stem,
                   int32_t& counter) {
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits - 1, counter);
    (void)error;  // an int32 always fits
    *end = '\0';
    raise_counter(counter);
    std::string_view number{digits};
    if (join_texts(destination, TEXT_BUFFER_SIZE, {base, stem, number, "/"}) != 0) {
        report_path_too_long({base, stem, digits, "/"});
        destination[0] = '\0';
        return 1;
    }
    return 0;
}

void make_directory_if_it_does_not_exist_mod(const char* base,
                                             char (&destination)[TEXT_BUFFER_SIZE],
                                             const char* stem, int32_t& counter) {
    if (create_trn_dir(base, destination, stem, counter) == 0) {
        make_directory_if_it_does_not_exist(destination);
    }
}

void open_next_tranche_directory(FilenamesInfo& names) {
    make_directory_if_it_does_not_exist_mod(names.output_dir_fullpath,
                                            names.trn_output_dir_fullpath, names.trndirdata,
                                            names.trndircounter);
}

bool is_tranche_directory_name(const char* name, const char* stem) {
    std::string_view rest{name};
    if (!rest.starts_with(stem) || rest.size() == std::strlen(stem)) {
        return false;
    }
    rest.remove_prefix(std::strlen(stem));
    return rest.find_first_not_of("0123456789") == std::string_view::npos;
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

}  // namespace capsift
