// SPDX-License-Identifier: MIT
// The reduction walks the scans once per dye in order: the column of each scan never
// falls, so a column is written as soon as the first scan of the next one comes, and
// nothing is kept but the column under way.
#include "batch/report_traces.h"

#include <algorithm>
#include <cmath>

namespace capsift {

namespace {

// The matched standard fragments in scan order: their positions and sizes, read from the
// standard dye's computed peaks.
struct Fragments {
    const ComputedPeak* peaks;
    int32_t count;
};

Fragments standard_fragments(const Fsa& fsa) {
    const ComputedPeaks& c = fsa.computed_peaks;
    if (c.standard_dye < 0 || c.standard_dye >= std::clamp(c.dyes, 0, MAX_COLOR_NUMBER)) {
        return {nullptr, 0};
    }
    return {c.rows[c.standard_dye], std::clamp(c.counts[c.standard_dye], 0, PEAK_DATA_LENGTH)};
}

// The first and last matched fragment: indexes into the fragments, -1 when fewer than two.
struct Ends {
    int32_t first;
    int32_t last;
};

Ends matched_ends(const Fragments& f) {
    Ends ends{-1, -1};
    for (int32_t k = 0; k < f.count; ++k) {
        if (f.peaks[k].standard_size != NO_SIZE) {
            ends.first = ends.first < 0 ? k : ends.first;
            ends.last = k;
        }
    }
    return ends.first >= 0 && ends.first != ends.last ? ends : Ends{-1, -1};
}

// Places the scans of a sized sample in base pairs, walking the matched fragments along
// with the scans, which come in order.
class ScanPlacer {
  public:
    ScanPlacer(const Fragments& f, const Ends& ends) : f_(f), below_(ends.first), last_(ends.last) {
        above_ = next_matched(below_);
    }

    // The base pairs of scan `s`, which is no earlier than the scan asked before.
    double place(int32_t s) {
        while (above_ != last_ && f_.peaks[above_].position <= s) {
            below_ = above_;
            above_ = next_matched(above_);
        }
        const ComputedPeak& a = f_.peaks[below_];
        const ComputedPeak& b = f_.peaks[above_];
        const double run = static_cast<double>(b.position) - a.position;
        const double t = run > 0 ? (s - a.position) / run : 0.0;
        return a.standard_size + t * (b.standard_size - a.standard_size);
    }

  private:
    int32_t next_matched(int32_t k) const {
        do {
            ++k;
        } while (k < last_ && f_.peaks[k].standard_size == NO_SIZE);
        return k;
    }

    const Fragments& f_;
    int32_t below_;
    int32_t above_;
    int32_t last_;
};

// The column under way and its least and greatest value.
struct Column {
    int32_t index;
    int32_t low;
    int32_t high;
};

// A column after the one written before it, `written` (-1 before the first).
void put_column(TextOutput& out, const Column& column, int32_t& written) {
    if (written >= 0) {
        put_char(out, ' ');
    }
    put_signed(out, column.index - written);
    put_char(out, ' ');
    put_signed(out, column.low);
    put_char(out, ' ');
    put_signed(out, column.high);
    written = column.index;
}

}  // namespace

const ClosedMatrix<int16_t>& drawn_trace(const Fsa& fsa) {
    const bool analysed = fsa.analysed_data.colsize > 0 && fsa.analysed_data.rowsize > 0;
    return analysed ? fsa.analysed_data : fsa.raw_data;
}

TraceSpan trace_span(const Fsa& fsa, bool sized) {
    const Fragments f = standard_fragments(fsa);
    const Ends ends = matched_ends(f);
    if (!sized || ends.first < 0) {
        return {false, 0.0, static_cast<double>(std::max(drawn_trace(fsa).colsize, 1))};
    }
    return {true, f.peaks[ends.first].standard_size, f.peaks[ends.last].standard_size};
}

void put_reduced_trace(TextOutput& out, const Fsa& fsa, const TraceSpan& span, int32_t dye) {
    const ClosedMatrix<int16_t>& trace = drawn_trace(fsa);
    if (dye < 0 || dye >= std::min(trace.rowsize, trace.maxrowsize)) {
        return;
    }
    const int16_t* values = trace.data[dye];
    const int32_t scans = std::min(trace.colsize, trace.maxcolsize);
    const Fragments f = standard_fragments(fsa);
    const Ends ends = span.sized ? matched_ends(f) : Ends{-1, -1};
    int32_t first = 0;
    int32_t end = scans;
    if (ends.first >= 0) {
        first = std::clamp(f.peaks[ends.first].position, 0, scans);
        end = std::clamp(f.peaks[ends.last].position + 1, first, scans);
    }
    ScanPlacer placer(f, ends);
    const double width = span.to > span.from ? span.to - span.from : 1.0;
    Column column{-1, 0, 0};
    int32_t written = -1;
    for (int32_t s = first; s < end; ++s) {
        const double x = ends.first >= 0 ? placer.place(s) : static_cast<double>(s);
        const auto index = std::clamp(
            static_cast<int32_t>(std::floor((x - span.from) / width * REPORT_COLUMNS)), 0,
            REPORT_COLUMNS - 1);
        if (index != column.index) {
            if (column.index >= 0) {
                put_column(out, column, written);
            }
            column = {index, values[s], values[s]};
        }
        column.low = std::min<int32_t>(column.low, values[s]);
        column.high = std::max<int32_t>(column.high, values[s]);
    }
    if (column.index >= 0) {
        put_column(out, column, written);
    }
}

}  // namespace capsift
