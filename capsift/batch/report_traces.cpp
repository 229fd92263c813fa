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

// Finds the scans of a sized sample's base pairs, walking the matched fragments along
// with the base pairs, which come in order: the inverse of placing a scan by straight
// lines between the matched fragments around it.
class ScanFinder {
  public:
    ScanFinder(const Fragments& f, const Ends& ends) : f_(f), below_(ends.first), last_(ends.last) {
        above_ = next_matched(below_);
    }

    // The scan, with its fraction, at `bp`, which is no smaller than the one asked before.
    double scan_at(double bp) {
        while (above_ != last_ && f_.peaks[above_].standard_size <= bp) {
            below_ = above_;
            above_ = next_matched(above_);
        }
        const ComputedPeak& a = f_.peaks[below_];
        const ComputedPeak& b = f_.peaks[above_];
        const double run = b.standard_size - a.standard_size;
        const double t = run > 0 ? (bp - a.standard_size) / run : 0.0;
        return a.position + t * (static_cast<double>(b.position) - a.position);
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

// A column after the one written before it, `written` (-1 before the first), its room
// made once.
void put_column(TextOutput& out, int32_t column, int32_t low, int32_t high, int32_t& written) {
    make_room(out, 3 * (DECIMAL_DIGITS_ROOM + 1));
    char* at = out.block + out.used;
    if (written >= 0) {
        *at++ = ' ';
    }
    at = put_decimal(at, column - written);
    *at++ = ' ';
    at = put_decimal(at, low);
    *at++ = ' ';
    at = put_decimal(at, high);
    out.used = static_cast<std::size_t>(at - out.block);
    written = column;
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

void place_columns(const Fsa& fsa, const TraceSpan& span, TraceColumns& columns) {
    const ClosedMatrix<int16_t>& trace = drawn_trace(fsa);
    const int32_t scans = std::clamp(std::min(trace.colsize, trace.maxcolsize), 0, MAX_DATA_LENGTH);
    const Fragments f = standard_fragments(fsa);
    const Ends ends = span.sized ? matched_ends(f) : Ends{-1, -1};
    if (ends.first < 0) {
        // Scans: the columns share them out evenly.
        for (int32_t c = 0; c <= REPORT_COLUMNS; ++c) {
            columns.starts[c] =
                static_cast<int32_t>(static_cast<int64_t>(c) * scans / REPORT_COLUMNS);
        }
        return;
    }
    const int32_t first = std::clamp(f.peaks[ends.first].position, 0, scans);
    const int32_t end = std::clamp(f.peaks[ends.last].position + 1, first, scans);
    ScanFinder finder(f, ends);
    const double width = span.to - span.from;
    // A column begins with the first scan at or beyond its first base pair.
    int32_t start = first;
    for (int32_t c = 0; c < REPORT_COLUMNS; ++c) {
        const double scan = finder.scan_at(span.from + width * c / REPORT_COLUMNS);
        start = std::clamp(static_cast<int32_t>(std::ceil(scan)), start, end);
        columns.starts[c] = start;
    }
    columns.starts[0] = first;
    columns.starts[REPORT_COLUMNS] = end;
}

void put_reduced_trace(TextOutput& out, const Fsa& fsa, const TraceColumns& columns, int32_t dye) {
    const ClosedMatrix<int16_t>& trace = drawn_trace(fsa);
    if (dye < 0 || dye >= std::min(trace.rowsize, trace.maxrowsize)) {
        return;
    }
    const int16_t* values = trace.data[dye];
    int32_t written = -1;
    for (int32_t c = 0; c < REPORT_COLUMNS; ++c) {
        const int32_t from = columns.starts[c];
        const int32_t to = columns.starts[c + 1];
        if (from < to) {
            int32_t low = values[from];
            int32_t high = values[from];
            for (int32_t k = from + 1; k < to; ++k) {
                low = std::min<int32_t>(low, values[k]);
                high = std::max<int32_t>(high, values[k]);
            }
            put_column(out, c, low, high, written);
        }
    }
}

}  // namespace capsift
