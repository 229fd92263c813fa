// SPDX-License-Identifier: MIT
// The size standards that capsift knows: a table of the common internal lane standards
// with their fragment lists, and the reading of the names that sample files and users
// give them ("GSLIZ500-250POP6.szs", "GS600LIZ(60-600)+Normalization", "ILS80_500").
// A name resolves to the fragments that matching uses: the definition's list without
// the fragments that it leaves out as anomalously migrating, limited to a range when
// the name carries one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "record/computed_peaks.h"

namespace capsift {

inline constexpr int32_t MAX_STANDARD_FRAGMENTS = 128;  // fragments of a standard in use

// A built-in standard: its name as capsift reports it, the fragments of its
// definition in base pairs, those of them that the definition leaves out, and names
// that sample files carry for it (each resolves to it), ", " between them.
struct BuiltInStandard {
    std::string_view name;
    std::span<const double> fragments;
    std::span<const double> left_out;
    std::string_view file_names;
};

std::span<const BuiltInStandard> built_in_standards();

inline constexpr int32_t MAX_LEFT_OUT = 10;  // fragments a name leaves out, at most

// The fragments of the standard that a sample is sized against, in rising order, and
// those of its definition that it leaves out although the trace shows them: the
// anomalous ones, and those that a range leaves below and above it (counted only).
struct StandardFragments {
    char name[STANDARD_NAME_SIZE];  // as the summary reports it, e.g. "GS600LIZ(60-600)"
    int32_t count;
    double sizes[MAX_STANDARD_FRAGMENTS];
    int32_t left_out_count;
    double left_out[MAX_LEFT_OUT];
    int32_t below_range;  // fragments of the definition below a range's low end
    int32_t above_range;  // and above its high end
};

// Resolves a standard's name as files and users give it: 0 and `out` filled when the
// name is one of the built-in standards, 1 when it is not. Case, blanks and what
// follows the name ("POP6.szs", "+Normalization") do not matter; "-250" after the
// number leaves out that fragment, "(60-600)" limits the fragments to that range.
int16_t resolve_standard_name(std::string_view name, StandardFragments& out);

// The fragments of GeneScan 500 that migrate anomalously, and that its definitions
// leave out, as bits of a set.
inline constexpr uint8_t WITHOUT_250 = 1;
inline constexpr uint8_t WITHOUT_340 = 2;

// Which of them a GeneScan 500 name leaves out ("GS500LIZ-250": WITHOUT_250); -1 for
// a name of another standard, or of none.
int16_t anomalous_left_out(std::string_view name);

// As resolve_standard_name; a GeneScan 500 name leaves out the fragments of `also` as
// well ("GS500LIZ" with WITHOUT_250 is "GS500LIZ-250").
int16_t resolve_standard_name(std::string_view name, uint8_t also, StandardFragments& out);

// The median of the gaps between neighbouring fragments; 0 with fewer than two.
double median_gap(const StandardFragments& standard);

// The built-in standards that a trace is searched for when the sample names none that
// fits: one of each list of fragments, the GeneScan 500 without its 250 bp fragment.
std::span<const std::string_view> detectable_standards();

}  // namespace capsift
