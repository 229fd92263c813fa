// SPDX-License-Identifier: MIT
// Output directories of the directory run modes: a missing one is created, one level
// only, with mode 02774 (set-group-ID, rwx for owner and group, r for others; the
// umask applies), and the numbered tranche directories below the output directory.
#pragma once

#include <cstdint>

#include "run/filenames_info.h"
#include "run/parameters.h"

namespace capsift {

// When the path is no output directory (see is_output_directory: below the output root,
// a link counts as none), prints "Cannot open directory but try to make:" with it and
// creates it; a failure gives "Cannot create directory:".
void make_directory_if_it_does_not_exist(const char* path);

// The destination becomes base + stem + counter + "/", and the counter rises by one.
// Returns 1 when that path would not fit: it is reported, the destination is emptied
// (so that no sample is written to a stale tranche directory) and the counter rises
// all the same.
[[nodiscard]] int create_trn_dir(const char* base, char (&destination)[TEXT_BUFFER_SIZE],
                                 const char* stem, int32_t& counter);

// `create_trn_dir`, then `make_directory_if_it_does_not_exist` on the new directory.
void make_directory_if_it_does_not_exist_mod(const char* base,
                                             char (&destination)[TEXT_BUFFER_SIZE],
                                             const char* stem, int32_t& counter);

// The next tranche directory below the output directory, made current and created
// when missing.
void open_next_tranche_directory(FilenamesInfo& names);

// Whether the name is that of a tranche directory: the stem followed by a number.
[[nodiscard]] bool is_tranche_directory_name(const char* name, const char* stem);

// The tranche counter step after every sample: the next sample number, and the next
// tranche directory once the number passes `maxtrnnumber`.
void advance_tranche_counter(FilenamesInfo& names);

}  // namespace capsift
