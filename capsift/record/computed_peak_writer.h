// SPDX-License-Identifier: MIT
// The writer of the computed peak file (_CPeakData): a header line, then one
// tab-separated line per peak that capsift found, dye by dye (dyes counted from 0), each
// dye's peaks in position order:
//   dye  dye_name  position  height  begin  end  area  size  standard_size
// The dye name is the sample's (DyeN), escaped as in the summary table; a size that the
// peak does not have is left empty, others have three decimals.
#pragma once

#include "record/fsa.h"

namespace capsift {

// Returns 0 for a file written in full; 1, after its message in the run log, for one
// that could not be opened or written in full.
[[nodiscard]] int write_out_computed_peaks(const char* path, const Fsa& fsa);

}  // namespace capsift
