// SPDX-License-Identifier: MIT
// STR allele calling from a run folder's own allelic ladder: the one header that the run
// includes. How the pieces are called:
//
//   once per run:         the panel, from a built-in kit's text (find_builtin_kit) or a
//                         panel file's, by parse_panel (a refusal names the line);
//                         per worker one SampleCalls, made once (it is plain fixed storage).
//   per run folder:       each ladder sample, once sized: assign_ladder into a
//                         LadderAssignment of its own, and ladder_calls for its own lines;
//                         then make_bins over the folder's assignments (refused ones are left
//                         out and counted). The bins are only read afterwards, by every worker.
//   per other sample:     call_sample, with the kind that sample_kind gives for its name and
//                         group; a folder without usable ladder gets no_ladder_calls. The run
//                         may then add FLAG_OTHER_RUN_LADDER (or FLAG_LADDER_REFUSED) to every
//                         locus that it called against another run's ladders.
//
// Nothing here allocates, writes a file or prints; every function reads its inputs and fills
// its output only.
#pragma once

#include <cstdint>

#include "alleles/bins.h"
#include "alleles/builtin_kits.h"
#include "alleles/ladder_assignment.h"
#include "alleles/panel.h"
#include "alleles/sample_calls.h"
#include "record/computed_peaks.h"

namespace capsift {

// The run's settings of calling beyond the panel.
struct CallSettings {
    int32_t threshold;  // RFU for every locus; 0: the panel's
};

// Calls the alleles of a sized sample against the bins. A sample that was not sized gets
// not_sized on every locus; bins of no ladder give no_ladder.
void call_sample(const Panel& panel, const Bins& bins, const CallSettings& settings,
                 const ComputedPeaks& peaks, SampleKind kind, SampleCalls& out);

// A ladder sample's own lines: status ladder on every locus with its assigned alleles, and
// FLAG_LADDER_REFUSED on the loci whose assignment failed.
void ladder_calls(const Panel& panel, const LadderAssignment& ladder, SampleCalls& out);

// Every locus with `status` (no_ladder, not_sized) and no peak; `flags` on each.
void uncalled_sample(const Panel& panel, LocusStatus status, uint16_t flags, SampleCalls& out);

}  // namespace capsift
