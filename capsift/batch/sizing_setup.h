// SPDX-License-Identifier: MIT
// The start of a run that sizes fragments ("-size"): the standard that the value names
// ("auto" for the one each sample names, a built-in standard, or a file of sizes) and
// the sizing's work space and computed peaks, made once. A file of sizes that cannot
// be read or used ends the run before any sample.
#pragma once

#include "batch/run_context.h"

namespace capsift {

// Nothing without "-size". Returns 1, after its message on standard output, when the
// file of sizes cannot be read or used, or the space cannot be allocated.
[[nodiscard]] int prepare_sizing(CollectedS& context);

}  // namespace capsift
