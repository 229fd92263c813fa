// SPDX-License-Identifier: MIT
// The survey reads the names of each sample's standard alone (its messages dropped; StdF only
// where the STAT records name no known standard), from the file's directory and the data of
// those entries where that reads what the whole file would, and keeps, of those that name
// GeneScan 500, which anomalous fragments each name leaves out.
#include "batch/standard_survey.h"

#include "abif/read_sequence.h"
#include "batch/parallel_run.h"
#include "batch/pipeline.h"
#include "batch/quiet_reading.h"
#include "sizing/sample_sizing.h"

namespace capsift {

namespace {

// What the folder's samples leave out: the first sample's set, whether another's
// differs, and all of them together.
struct Variants {
    int16_t first = -1;
    bool differ = false;
    uint8_t all = 0;
};

// StdF only where the STAT records name no standard that capsift knows.
bool file_name_wanted(const Fsa& fsa) {
    return known_stat_standard_name(fsa) == nullptr;
}

int16_t read_names(Fsa& fsa) {
    return fsa.parameters.endian != 0 ? read_standard_names_BIG_ENDIAN(fsa, file_name_wanted)
                                      : read_standard_names_LITTLE_ENDIAN(fsa, file_name_wanted);
}

void note_sample(Fsa& fsa, const char* name, Variants& v) {
    if (name_folder_sample(fsa, name) == 0 && sample_was_read(read_names(fsa))) {
        int16_t left_out = named_anomalous_left_out(fsa);
        if (left_out >= 0) {
            v.differ = v.differ || (v.first >= 0 && left_out != v.first);
            v.first = v.first < 0 ? left_out : v.first;
            v.all = static_cast<uint8_t>(v.all | left_out);
        }
    }
    inic_filled_Fsa(fsa);
}

}  // namespace

void survey_folder_standards(CollectedS& context, const ClosedFilenames& groups) {
    SizingRequest& request = context.sizing.request;
    if (!context.sizing.on || !request.automatic) {
        return;
    }
    if (parallel_run_active()) {
        // After an early end nothing more is sized; the survey may still run.
        static_cast<void>(commit_handed_over_samples());
    }
    QuietReading quiet;
    begin_quiet_reading(quiet);
    Variants variants;
    for (const NameList* names :
         {&groups.laddernames, &groups.profilenames, &groups.posnames, &groups.negnames}) {
        for (int32_t i = 0; i < names->count; ++i) {
            note_sample(context.fsa, names->names[i], variants);
        }
    }
    end_quiet_reading(quiet);
    request.folder_left_out = variants.differ ? variants.all : 0;
}

}  // namespace capsift
