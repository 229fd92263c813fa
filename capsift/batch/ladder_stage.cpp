// SPDX-License-Identifier: MIT
// The ladder stage and the calling step. The stage reads each ladder sample once more
// than the pipeline does, so that a folder's samples, in whatever order its groups and
// listing give them, are all called against every ladder of the folder; its messages
// are dropped, for the pipeline tells them when it reaches the ladder in its turn.
#include "batch/ladder_stage.h"

#include <string_view>

#include "batch/folder_ladders.h"
#include "batch/parallel_run.h"
#include "batch/pipeline.h"
#include "batch/quiet_reading.h"
#include "batch/sample_names.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

void assign_folder_ladder(CollectedS& context, const char* name) {
    Fsa& fsa = context.fsa;
    CallingRun& calling = context.calling;
    if (name_folder_sample(fsa, name) != 0) {
        return;
    }
    if (sample_was_read(read_and_size_sample(fsa, context.sizing))) {
        LadderAssignment* assignment = next_ladder(*calling.folder, instrument_run(fsa));
        if (assignment != nullptr) {
            assign_ladder(*calling.panel, fsa.computed_peaks, *assignment);
        }
    }
    inic_filled_Fsa(fsa);
}

void report_refused_ladder(const Fsa& fsa, const Panel& panel, const LadderAssignment& ladder) {
    for (int32_t l = 0; l < ladder.locus_count && l < panel.locus_count; ++l) {
        if (ladder.loci[l].fault != LadderFault::none) {
            log_message(alleleserror::ladder_refused, fsa.filenames.input_filename,
                        static_cast<const char*>(panel.loci[l].name));
        }
    }
}

}  // namespace

void run_ladder_stage(CollectedS& context, const ClosedFilenames& groups) {
    CallingRun& calling = context.calling;
    if (!calling.on) {
        return;
    }
    if (parallel_run_active()) {
        // After an early end nothing more is called; the stage may still run.
        static_cast<void>(commit_handed_over_samples());
    }
    FolderLadders& folder = *calling.folder;
    start_folder(folder);
    QuietReading quiet;
    begin_quiet_reading(quiet);
    GroupInOrder in_order[GROUP_COUNT];
    groups_in_processing_order(groups, in_order);
    for (const GroupInOrder& group : in_order) {
        for (int32_t i = 0; i < group.names->count; ++i) {
            if (calls_as_ladder(group.names->names[i], group.group)) {
                assign_folder_ladder(context, group.names->names[i]);
            }
        }
    }
    end_quiet_reading(quiet);
    make_folder_bins(*calling.panel, folder);
}

void call_sample_alleles(Fsa& fsa, CallingRun& calling, bool read) {
    const Panel& panel = *calling.panel;
    SampleCalls& calls = *calling.calls;
    const ComputedPeaks& peaks = fsa.computed_peaks;
    if (!read || peaks.outcome != SizingOutcome::sized) {
        uncalled_sample(panel, LocusStatus::not_sized, 0, calls);
        return;
    }
    const std::string_view name = fsa.filenames.basename;
    if (calls_as_ladder(name, calling.group)) {
        assign_ladder(panel, peaks, *calling.ladder);
        ladder_calls(panel, *calling.ladder, calls);
        report_refused_ladder(fsa, panel, *calling.ladder);
        return;
    }
    uint16_t flags = 0;
    const Bins* bins = bins_for(*calling.folder, instrument_run(fsa), flags);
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
