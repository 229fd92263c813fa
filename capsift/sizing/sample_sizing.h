// SPDX-License-Identifier: MIT
// The sizing of one sample, after its read sequence: the peaks of every dye of its
// analysed trace (of its raw trace, less the baseline, when it has no analysed one),
// the standard dye's peaks matched to the size standard, and every peak within the
// matched fragments sized by the Local Southern curve. It reads the record's traces and
// fills the record's computed peaks; it writes no file.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/computed_peaks.h"
#include "record/fsa.h"
#include "record/limits.h"
#include "sizing/local_southern.h"
#include "sizing/off_scale.h"
#include "sizing/peak_finding.h"
#include "sizing/raw_baseline.h"
#include "sizing/size_standards.h"
#include "sizing/standard_choice.h"
#include "sizing/standard_matching.h"

namespace capsift {

// Which standard a run sizes against: the one that each sample names, or one given.
struct SizingRequest {
    bool automatic;
    StandardFragments standard;  // when not automatic
    int32_t min_height = 0;      // RFU of every dye's threshold; 0 for the sample's own
    int32_t first_position = 0;  // of the trace that is sized: no peak before it
    // When automatic: the anomalous GeneScan 500 fragments (WITHOUT_250, WITHOUT_340)
    // that a sample of the run folder leaves out, where its samples name variants of the
    // standard that differ in them; then every sample that names it leaves them out.
    uint8_t folder_left_out = 0;
};

// The sizing's own state and work space, made once for a run that sizes fragments.
struct SizingWork {
    StandardFragments standard;  // the standard used
    StandardMatch match;
    SizingCurve curve;
    Detection detection;
    PeakWork work;
    MatchWork matching;
    BaselineWork baseline;
    OffScaleWork off_scale;
    int32_t* trace;     // the trace of a dye, widened; a raw one less its baseline
    uint8_t* pulled;    // of each peak of the standard dye: 1 pull-up
    uint8_t* excluded;  // of each peak of the standard dye: 1 pull-up or bleed-through
};

// 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_sizing_work(SizingWork& s);
void free_sizing_work(SizingWork& s);

// The STAT record's name of the sample's standard when capsift knows it, which is then
// the standard that the sample names whatever its StdF text says; else null.
const char* known_stat_standard_name(const Fsa& fsa);

// Which anomalous GeneScan 500 fragments the standard that the sample names leaves out
// (see anomalous_left_out); -1 when it names another standard, or none.
int16_t named_anomalous_left_out(const Fsa& fsa);

// Finds, matches and sizes the peaks of the sample in `fsa` into its computed peaks,
// which must have been made (make_ComputedPeaks); the rest of the record is only read.
void size_sample(Fsa& fsa, const SizingRequest& request, SizingWork& s);

}  // namespace capsift
