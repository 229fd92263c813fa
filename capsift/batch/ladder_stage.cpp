// SPDX-License-Identifier: MIT
// The ladder stage and the calling step. A folder's ladder samples go through the pipeline
// first, each once, as every sample does, so that none is read twice; each leaves its
// assignment in a slot of its own, which only its own record writes, and the run's thread
// reads the slots only once they are all committed.
#include "batch/ladder_stage.h"

#include <string_view>

#include "batch/folder_ladders.h"
#include "batch/parallel_run.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

void report_refused_ladder(const Fsa& fsa, const Panel& panel, const LadderAssignment& ladder) {
    for (int32_t l = 0; l < ladder.locus_count && l < panel.locus_count; ++l) {
        if (ladder.loci[l].fault != LadderFault::none) {
            log_message(alleleserror::ladder_refused, fsa.filenames.input_filename,
                        static_cast<const char*>(panel.loci[l].name));
        }
    }
}

// A ladder sample's own lines, from its assignment, which goes into its slot of the
// folder's ladders when it has one.
void call_ladder(Fsa& fsa, CallingRun& calling) {
    const Panel& panel = *calling.panel;
    const int32_t slot = calling.ladder_slot;
    FolderLadders& folder = *calling.folder;
    LadderAssignment& assignment = slot >= 0 ? folder.assignments[slot] : *calling.ladder;
    assign_ladder(panel, fsa.computed_peaks, assignment);
    if (slot >= 0) {
        folder.ladder_runs[slot] = instrument_run(fsa);
        folder.assigned[slot] = true;
    }
    ladder_calls(panel, assignment, *calling.calls);
    report_refused_ladder(fsa, panel, assignment);
}

}  // namespace

void begin_ladder_stage(CollectedS& context) {
    if (parallel_run_active()) {
        // After an early end nothing more is committed; the stage may still begin.
        static_cast<void>(commit_handed_over_samples());
    }
    start_folder(*context.calling.folder);
}

void end_ladder_stage(CollectedS& context) {
    if (parallel_run_active()) {
        static_cast<void>(commit_handed_over_samples());
    }
    make_folder_bins(*context.calling.panel, *context.calling.folder);
}

void call_sample_alleles(Fsa& fsa, CallingRun& calling, bool read) {
    const Panel& panel = *calling.panel;
    SampleCalls& calls = *calling.calls;
    const ComputedPeaks& peaks = fsa.computed_peaks;
    const std::string_view name = fsa.filenames.basename;
    const bool ladder = calls_as_ladder(name, calling.group);
    if (read && ladder) {
        call_ladder(fsa, calling);
    }
    if (!read || peaks.outcome != SizingOutcome::sized) {
        uncalled_sample(panel, LocusStatus::not_sized, 0, calls);
        return;
    }
    if (ladder) {
        return;
    }
    uint16_t flags = 0;
    const Bins* bins = bins_for(*calling.folder, instrument_run(fsa), calling.given_bins, flags);
    if (bins == nullptr) {
        uncalled_sample(panel, LocusStatus::no_ladder, flags, calls);
        return;
    }
    call_sample(panel, *bins, calling.settings, peaks, sample_kind(name, calling.group), calls);
    for (int32_t l = 0; l < calls.locus_count; ++l) {
        calls.loci[l].flags |= flags;
    }
}

}  // namespace capsift
