// SPDX-License-Identifier: MIT
// Tranche mode: the input tree is walked as in recursive mode, but every output goes
// into numbered directories TRNdirData1/, TRNdirData2/, ... directly below the output
// directory, at most `maxtrnnumber` samples each, and every output name carries the
// sample's number within its tranche directory.
#pragma once

#include <cstdint>

#include "run/filenames_info.h"
#include "run/run_context.h"

namespace capsift {

// Builds the tranche names of a sample (its number is `trnfileaccounter`, its
// directory `trn_output_dir_fullpath`), then runs the counter step. The number is
// used up also when the names do not fit (1 is returned, the name that does not fit
// named) or when there is no usable tranche directory (1 is returned without a word:
// the directory's own message named the path that did not fit).
int create_filenames_tranche(FilenamesInfo& names, const char* sample_name);

// The counter step: the next sample number, and the next tranche directory (made
// current, and created when missing) once the number passes `maxtrnnumber`.
void advance_tranche_counter(FilenamesInfo& names);

// Creates the output directory and the first tranche directory, then walks the tree
// below `input_dir_fullpath`. Returns 1 when the trace file cannot be opened.
int root_processing_tranche(CollectedS& context, int16_t depth);

}  // namespace capsift
