// SPDX-License-Identifier: MIT
// The traces of a sample as the run's report draws them: reduced to a fixed number of
// screen columns, each column the least and the greatest value of the scans that fall in
// it, so that a peak keeps its height however many scans share its column. A sized
// sample's columns span the base pairs of its matched standard fragments, a scan placed
// by straight lines between the fragments around it; any other sample's span its scans.
#pragma once

#include <cstdint>

#include "record/fsa.h"
#include "record/text_output.h"

namespace capsift {

// The columns of a reduced trace: about the width of an electropherogram on a screen,
// where a column's line from its least to its greatest value shows every peak.
inline constexpr int32_t REPORT_COLUMNS = 800;

// What the columns span: base pairs from `from` to `to`, or scans.
struct TraceSpan {
    bool sized;
    double from;
    double to;
};

// The span of the sample's drawing: the base pairs of its first and last matched
// standard fragment when it was sized and has two of them, else its scans.
TraceSpan trace_span(const Fsa& fsa, bool sized);

// The trace that the drawing shows, and that the computed peaks' positions index: the
// analysed one, else the raw one.
const ClosedMatrix<int16_t>& drawn_trace(const Fsa& fsa);

// The scans of each column: column c holds the scans from `starts[c]` up to
// `starts[c + 1]`, none when the two are equal.
struct TraceColumns {
    int32_t starts[REPORT_COLUMNS + 1];
};

// The columns of the sample's scans over `span`, the same for every dye.
void place_columns(const Fsa& fsa, const TraceSpan& span, TraceColumns& columns);

// Writes the reduced trace of `dye`: for every column that holds a scan, the step from
// the column before (the first from column -1), the least and the greatest value,
// separated by blanks.
void put_reduced_trace(TextOutput& out, const Fsa& fsa, const TraceColumns& columns, int32_t dye);

}  // namespace capsift
