// SPDX-License-Identifier: MIT
// The computed peaks of a sample: the peaks that capsift finds in its traces, one row
// per dye, with their sizes in base pairs, and how the sample was sized (the standard,
// the fragments matched, the fit, or the reason why it was not). Filled by the sizing
// of fragments, read by the _CPeakData writer and the summary table; made once for a
// run that sizes fragments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "record/limits.h"

namespace capsift {

// The size of a peak that has none: outside the sized range, or the sample not sized.
inline constexpr double NO_SIZE = -1.0;

// The name of a standard in use, terminator included: a built-in one, or the path of
// a file of sizes as "-size" gave it.
inline constexpr int32_t STANDARD_NAME_SIZE = 256;

struct ComputedPeak {
    int32_t position;  // index into the trace that was sized
    int32_t height;    // the trace at `position`
    int32_t begin;     // where the peak starts and ends, indexes as `position`
    int32_t end;
    int64_t area;          // the trace over begin..end above the line joining its ends
    double size;           // base pairs, or NO_SIZE
    double standard_size;  // the matched standard fragment's size, or NO_SIZE
    bool off_scale;        // begin..end meets a region that the file marks off scale
};

// Whether a sample was sized, or the one reason why not.
enum class SizingOutcome : int16_t {
    sized = 0,
    no_standard,         // no standard named, or the standard dye beyond the decoded dyes
    unknown_standard,    // the named standard is none of the built-in ones
    not_matched,         // too few of the standard's fragments found in the standard dye
    no_trace,            // no trace to find peaks in
    poor_fit,            // a leave-one-out residual over the bound, or a curve that does not rise
    implausible,         // the match fails a test of what a standard that was run shows
    ambiguous_standard,  // detection: standards that fit but size the peaks differently
};

inline constexpr std::string_view SIZING_WORDS[] = {
    "sized",    "no_standard", "unknown_standard", "not_matched",
    "no_trace", "poor_fit",    "implausible",      "ambiguous_standard"};

// The test of a match that refused it (SizingOutcome::implausible).
enum class MatchFault : int16_t {
    none = 0,
    curve,              // the mobility curve falls or bends sharply
    close_pairs,        // a close pair of the standard's fragments is not on two peaks
    heights,            // too many matched peaks far below the others
    unmatched_peaks,    // too many strong peaks of the standard dye left unmatched inside
    missing_fragments,  // the standard's next fragments are foretold inside the trace
    sizes,              // the sizes start far from the trace's own beginning
    peaks_beyond,       // strong peaks of the standard dye before or after its fragments
};

// Which test failed, as the run log tells it.
inline constexpr std::string_view MATCH_FAULT_TEXTS[] = {
    "",
    "the mobility curve is not smooth and rising",
    "a close pair of its fragments is not on two peaks",
    "its matched peaks are not of comparable height",
    "strong peaks of the standard dye are left between its fragments",
    "its next fragments would lie inside the trace, which shows no peak for them",
    "its sizes do not begin near the start of the trace",
    "strong peaks of the standard dye stand before its first or after its last fragment, where "
    "it has none: name every fragment that the trace shows, give a built-in standard with a "
    "range, or leave a primer front out with -firstscan",
};
static_assert(std::size(MATCH_FAULT_TEXTS) == static_cast<size_t>(MatchFault::peaks_beyond) + 1,
              "one text for every test of a match");

// Where the standard that sized a sample came from.
enum class StandardSource : int16_t {
    none = 0,  // not sized by any
    file,      // the one that the sample names
    detected,  // found among the built-in standards
    given,     // "-size" with a name or a file of sizes
};

inline constexpr std::string_view STANDARD_SOURCE_WORDS[] = {"", "file", "detected", "given"};

struct ComputedPeaks {
    ComputedPeak* rows[MAX_COLOR_NUMBER];  // PEAK_DATA_LENGTH peaks each
    int32_t counts[MAX_COLOR_NUMBER];
    bool truncated[MAX_COLOR_NUMBER];        // more peaks than the capacity: the first ones kept
    int32_t dyes;                            // rows filled
    int32_t standard_dye;                    // row of the standard dye, -1 when none
    char standard_name[STANDARD_NAME_SIZE];  // the standard used; empty when none
    int32_t matched;                         // fragments of the standard matched
    int32_t expected;                        // fragments of the standard
    double fit_bp;  // the largest leave-one-out residual of a curve; else 0
    SizingOutcome outcome;
    MatchFault fault;                         // with SizingOutcome::implausible
    StandardSource standard_from;             // the standard tried, or used
    char other_standard[STANDARD_NAME_SIZE];  // with ambiguous_standard: the second one
};

// 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_ComputedPeaks(ComputedPeaks& c);
// Empties it for the next sample.
void inic_filled_ComputedPeaks(ComputedPeaks& c);
void free_ComputedPeaks(ComputedPeaks& c);

}  // namespace capsift
