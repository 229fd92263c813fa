// SPDX-License-Identifier: MIT
// The two tree modes, recursive and tranche mode, and the walk of a directory tree
// that they share: each directory is scanned and its samples processed as in batch
// mode, then its subdirectory names are printed, then each subdirectory is visited in
// listing order (pre-order, depth first), down to MAX_WALK_DEPTH levels below the
// input directory.
//
// In tranche mode every output goes into numbered directories TRNdirData1/,
// TRNdirData2/, ... directly below the output directory, at most `maxtrnnumber`
// samples each, and every output name carries the sample's number within its
// tranche directory.
#pragma once

#include <cstdint>

#include "batch/run_context.h"

namespace capsift {

// Directories of depth 0 (the input directory) to 3 are processed; the
// subdirectories of a depth-3 directory are printed but not entered.
inline constexpr int16_t MAX_WALK_DEPTH = 3;

// Recursive mode: the output directories mirror the input tree and are created top
// down. The walk starts in `input_dir_fullpath` at the given depth (a negative depth
// counts as 0); both path members hold their old values again afterwards. Returns 1
// when the trace file cannot be opened for appending, which ends the walk at once.
[[nodiscard]] int read_directories_recursively(CollectedS& context, int16_t depth);

// The walk of tranche mode: only `input_dir_fullpath` follows the walk, no output
// directory is made per input directory, and the samples go through the tranche
// pipeline. Returns as `read_directories_recursively` does.
[[nodiscard]] int read_directories_recursively_tranche(CollectedS& context, int16_t depth);

// Tranche mode: creates the output directory and the first tranche directory, then
// walks the tree below `input_dir_fullpath`. Returns 1 when the trace file cannot be
// opened.
[[nodiscard]] int root_processing_tranche(CollectedS& context, int16_t depth);

}  // namespace capsift
