// SPDX-License-Identifier: MIT
// The start of a run that sizes fragments ("-size"): the standard that the value names
// ("auto" for the one each sample names, a built-in standard, or a file of sizes) and
// the sizing's work space and computed peaks, made once. A file of sizes that cannot
// be read or used, or a name that is no built-in standard, ends the run before any
// sample; "-size list" lists the built-in standards instead of running.
#pragma once

#include "batch/run_context.h"

namespace capsift {

// Nothing without "-size". Returns -1 to go on with the run, else the exit status of a
// run that ends here: 0 once "-size list" has listed the built-in standards on standard
// output; 1, after its message on standard output, when the file of sizes cannot be read
// or used, the name is no built-in standard or leaves too few fragments, or the space
// cannot be allocated.
[[nodiscard]] int prepare_sizing(CollectedS& context);

}  // namespace capsift
