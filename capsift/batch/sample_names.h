// SPDX-License-Identifier: MIT
// The names of a sample and of the entries of a directory run: the small path
// operations, the extension test, the report of a path that does not fit, and the
// building of one sample's names into the file-name set.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "run/filenames_info.h"
#include "run/parameters.h"

namespace capsift {

// Each returns 0, or 1 with the destination unchanged when the result does not fit.
[[nodiscard]] int join_path_and_filename(char (&destination)[TEXT_BUFFER_SIZE],
                                         const char* directory, const char* name);
[[nodiscard]] int join_path_and_dir(char (&path)[TEXT_BUFFER_SIZE], const char* name);
[[nodiscard]] int get_basename(const char* name, char (&destination)[TEXT_BUFFER_SIZE],
                               const char* extension);
[[nodiscard]] int join_path_basename_datatype_ext(char (&destination)[TEXT_BUFFER_SIZE],
                                                  const char* directory, const char* base,
                                                  const char* suffix, const char* extension);
[[nodiscard]] int join_path_basename_datatype_ext_tranche(char (&destination)[TEXT_BUFFER_SIZE],
                                                          const char* directory, const char* base,
                                                          const char* suffix, const char* extension,
                                                          int32_t number);

// Whether the first occurrence of the extension ends the name: a sample file's name.
[[nodiscard]] bool has_extension(const char* name, const char* extension, int32_t length);

// 0 when the first occurrence of the extension ends the name; otherwise prints
// "The file extension is different" with the name and returns 1.
[[nodiscard]] int check_extention(const char* name, const char* extension, int32_t length);

// Prints "The path is too long, skipped: " with the parts joined: the whole path that
// did not fit, so that the user can find what was left out. A path longer than any
// three buffers of the set is named by its second part alone.
void report_path_too_long(std::initializer_list<const char*> parts);

// Builds the base name, the input path and the seven output names of a sample, and
// the names of the files that an option adds when `selected` has their flags on.
// Returns 1 when one of them would not fit its buffer, after naming the path that did
// not fit (the input path or the output name); the caller then skips the sample (the
// names already built are of no use).
[[nodiscard]] int create_filenames(FilenamesInfo& names, const char* sample_name,
                                   const Parameters* selected = nullptr);

// The names of a sample in tranche mode: the seven output names carry
// `trnfileaccounter` and lie in the current tranche directory. Returns 1 as
// `create_filenames` does, and also when there is no usable tranche directory (without
// a word then: the directory's own message named the path that did not fit).
[[nodiscard]] int create_filenames_tranche(FilenamesInfo& names, const char* sample_name,
                                           const Parameters* selected = nullptr);

}  // namespace capsift
