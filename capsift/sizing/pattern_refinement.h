// SPDX-License-Identifier: MIT
// The second look at a grown standard match: every matched fragment's peak is chosen
// again by the pattern of the whole standard. Growth foretells a fragment from the two
// matched before it, a straight line that is off by up to a third of the distance
// beside the primer front, where the mobility bends; so a bump inside its window can
// win over the fragment's peak just outside it. Here each fragment is foretold from
// the matched fragments on both sides of it, or, at the ends, from the two nearest;
// a bump gives way to a peak of the standard's height where the spacing of the others
// points, and a peak off that place to one in place.
#pragma once

#include <cstdint>
#include <span>

#include "sizing/size_standards.h"
#include "sizing/standard_matching.h"

namespace capsift {

// Chooses again the peak of every matched fragment of `peak_of` (indexes into `peaks`,
// position order, or UNMATCHED) by the pattern of the other matched fragments, until
// no choice changes (a few passes at most). The order of the matched peaks, and which
// fragments are matched, stay as they are.
void refine_by_pattern(std::span<const CandidatePeak> peaks, const StandardFragments& standard,
                       double typical, int32_t* peak_of);

}  // namespace capsift
