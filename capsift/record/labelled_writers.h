// SPDX-License-Identifier: MIT
// Writers of the three labelled-value files of a sample: analysis statistics, the
// machine/tracking/off-scale/scan-rate data, and the dye data. Each opens, writes and
// closes its own file; a file that cannot be opened or written in full is reported in
// the run log, and the writer returns 1 for it (0 for a file written in full). They take
// the record itself, so that no member can be handed over in another's place.
#pragma once

#include "record/closed_containers.h"
#include "record/fsa.h"
#include "record/sample_types.h"

namespace capsift {

// The first `stat.size` records, seven lines each.
[[nodiscard]] int write_out_ABI_stat(const char* path, const ClosedVector<StatData>& stat);

// The machine specification, the run tracking, the off-scale regions of dyes 0 to
// colorn-1 and the scan rates.
[[nodiscard]] int write_out_ABI_MachSpec_Tracking_OffScale_ScanRate(const char* path,
                                                                    const Fsa& fsa);

// The twelve per-dye blocks of dyes 0 to colorn-1.
[[nodiscard]] int write_out_ABI_Dye_data(const char* path, const Fsa& fsa);

}  // namespace capsift
