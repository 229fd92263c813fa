// SPDX-License-Identifier: MIT
// The allele calls of one sample: per locus of the panel, the peaks of the locus (each with
// its designation and whether it was called, or why not), the called alleles in size order,
// the locus's status and its flags. The storage is fixed and made once, one per worker;
// every sample overwrites it.
#pragma once

#include <cstdint>
#include <string_view>

#include "alleles/panel.h"

namespace capsift {

// What became of a peak of a locus.
enum class PeakDecision : int16_t {
    called = 0,
    below_threshold,  // lower than the analytical threshold
    stutter,          // one repeat shorter than a larger peak, below the stutter ratio of it
    minus_a,          // 1 bp from a larger peak, below MINUS_A_RATIO of it
    pull_up,          // at the scan of a far higher peak of another dye
    spike,            // at the same scan in every dye
    minor,            // below SECOND_ALLELE_RATIO of the locus's highest allele
    no_bin,           // a peak of a locus without repeat (Amelogenin) outside its bins
};

inline constexpr std::string_view DECISION_WORDS[] = {
    "called", "below_threshold", "stutter", "minus_a", "pull_up", "spike", "minor", "no_bin"};

enum class LocusStatus : int16_t {
    called = 0,
    review,     // called, but a flag asks a person to look
    no_call,    // nothing above the threshold
    ladder,     // a ladder sample's own locus: its alleles as assigned
    no_ladder,  // the run folder has no usable ladder
    not_sized,  // the sample was not sized
};

inline constexpr std::string_view STATUS_WORDS[] = {"called", "review",    "no_call",
                                                    "ladder", "no_ladder", "not_sized"};

// The flags of a locus, a bit each, in the order of FLAG_WORDS.
enum LocusFlag : uint16_t {
    FLAG_OFF_LADDER = 1u << 0,         // a called designation between ladder alleles
    FLAG_OVER_TWO = 1u << 1,           // more than two alleles: a mixture or an artefact
    FLAG_OFF_SCALE = 1u << 2,          // a called peak where the file marks the trace off-scale
    FLAG_IMBALANCE = 1u << 3,          // two alleles of heights far apart
    FLAG_PEAKS_IN_NEGATIVE = 1u << 4,  // a negative control with peaks above the threshold
    FLAG_CONTROL_MISMATCH = 1u << 5,   // a positive control that is not the kit's control DNA
    FLAG_LADDER_REFUSED = 1u << 6,     // a ladder of the run folder was refused
    FLAG_OTHER_RUN_LADDER = 1u << 7,   // called against the ladders of another run
};

inline constexpr std::string_view FLAG_WORDS[] = {
    "off_ladder",        "over_two",         "off_scale",      "imbalance",
    "peaks_in_negative", "control_mismatch", "ladder_refused", "other_run_ladder"};
inline constexpr int32_t FLAG_COUNT = 8;

// The flags that make a called locus one to review.
inline constexpr uint16_t REVIEW_FLAGS = FLAG_OFF_LADDER | FLAG_OVER_TWO | FLAG_OFF_SCALE |
                                         FLAG_PEAKS_IN_NEGATIVE | FLAG_CONTROL_MISMATCH;

// Peaks kept per locus (the tallest), and alleles listed: a ladder's lines list all its alleles.
inline constexpr int32_t MAX_LOCUS_PEAKS = MAX_LADDER_ALLELES;
inline constexpr int32_t MAX_CALLED_ALLELES = MAX_LADDER_ALLELES;

struct LocusPeak {
    int32_t dye;
    int32_t index;     // in the dye's computed peaks
    int32_t position;  // index into the sized trace
    int32_t height;
    double size;  // bp
    bool off_scale;
    bool off_ladder;  // designated by its size between bins
    bool designated;  // has a designation
    Designation designation;
    PeakDecision decision;
};

struct LocusCalls {
    LocusStatus status;
    uint16_t flags;  // LocusFlag bits
    int32_t peak_count;
    int32_t peaks_left_out;               // peaks of the locus beyond MAX_LOCUS_PEAKS, the lowest
    LocusPeak peaks[MAX_LOCUS_PEAKS];     // in size order
    int32_t allele_count;                 // called alleles: distinct designations
    int32_t alleles[MAX_CALLED_ALLELES];  // indexes into `peaks`, in size order
};

struct SampleCalls {
    int32_t locus_count;
    LocusCalls loci[MAX_LOCI];  // as the panel's loci
};

// What calling knows of a sample beyond its peaks: a control, or not.
enum class SampleKind : int16_t {
    case_sample = 0,
    positive_control,
    negative_control,
};

// The sample groups of a run folder as calling sees them.
enum class SampleGroup : int16_t { profile = 0, ladder, positive_control, negative_control };

// A sample of the positive- or negative-control group is that control; so is a sample whose
// name holds "positive", or "negative" or "blank" (any case), as real runs name them.
SampleKind sample_kind(std::string_view name, SampleGroup group);

}  // namespace capsift
