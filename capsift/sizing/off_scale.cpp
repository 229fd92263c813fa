// SPDX-License-Identifier: MIT
// The off-scale mark. The regions of every OffS entry, shifted by each possible first
// scan of the sized trace, are counted in a difference array over the trace's indexes;
// one running sum turns it into the marked indexes, a second into their running count,
// which tells of each peak at once whether its extent holds one. So the work grows with
// the trace, the regions and the peaks, never with their product.
#include "sizing/off_scale.h"

#include <algorithm>

namespace capsift {

namespace {

int32_t analysed_length(const Fsa& fsa) {
    return std::min(fsa.analysed_data.colsize, fsa.analysed_data.maxcolsize);
}

int32_t raw_length(const Fsa& fsa) {
    return std::min(fsa.raw_data.colsize, fsa.raw_data.maxcolsize);
}

const StatData* first_stat(const Fsa& fsa) {
    return fsa.stat.size > 0 ? &fsa.stat.data[0] : nullptr;
}

void add_start(TraceStarts& starts, int64_t first) {
    auto scan = static_cast<int32_t>(std::clamp<int64_t>(first, 0, INT32_MAX));
    if (std::find(starts.first, starts.first + starts.count, scan) == starts.first + starts.count) {
        starts.first[starts.count++] = scan;
    }
}

// Adds 1 at the first index of every region and takes 1 off after its last; returns
// whether a region meets the trace. `work` is cleared when the first one does, so that a
// sample without regions costs nothing more.
bool count_regions(const Fsa& fsa, const TraceStarts& starts, std::span<int32_t> work) {
    bool any = false;
    const ClosedMatrix<OffsScale>& regions = fsa.offscale;
    const int32_t rows = std::min(regions.rowsize, regions.maxrowsize);
    const int32_t columns = std::min(regions.colsize, regions.maxcolsize);
    const auto last = static_cast<int64_t>(work.size()) - 1;
    for (int32_t d = 0; d < rows; ++d) {
        for (int32_t k = 0; k < columns; ++k) {
            const OffsScale& r = regions.data[d][k];
            // A row shorter than the longest holds zeros after its own regions.
            if (r.stop < r.start || (r.start == 0 && r.stop == 0)) {
                continue;
            }
            for (int32_t s = 0; s < starts.count; ++s) {
                int64_t from = std::max<int64_t>(int64_t{r.start} - starts.first[s], 0);
                int64_t to = std::min<int64_t>(int64_t{r.stop} - starts.first[s], last);
                if (from <= to) {
                    if (!any) {
                        std::fill(work.begin(), work.end(), 0);
                        any = true;
                    }
                    ++work[static_cast<size_t>(from)];
                    if (to < last) {
                        --work[static_cast<size_t>(to + 1)];
                    }
                }
            }
        }
    }
    return any;
}

// Whether indexes begin..end hold a marked one, by the running count of marked indexes.
bool holds_marked(std::span<const int32_t> marked, int32_t begin, int32_t end) {
    if (marked.empty()) {
        return false;
    }
    const auto last = static_cast<int32_t>(marked.size()) - 1;
    begin = std::clamp(begin, 0, last);
    end = std::clamp(end, begin, last);
    int32_t before = begin > 0 ? marked[static_cast<size_t>(begin - 1)] : 0;
    return marked[static_cast<size_t>(end)] > before;
}

}  // namespace

TraceStarts sized_trace_starts(const Fsa& fsa, bool analysed) {
    TraceStarts starts{{0, 0, 0}, 0};
    const int32_t length = analysed_length(fsa);
    const int32_t raw = raw_length(fsa);
    if (!analysed || length == raw) {
        add_start(starts, 0);
        return starts;
    }
    const StatData* stat = first_stat(fsa);
    if (stat != nullptr && int64_t{stat->analStopPt} - stat->analStartPt + 1 == length) {
        add_start(starts, stat->analStartPt);
        return starts;
    }
    add_start(starts, 0);
    if (stat != nullptr) {
        add_start(starts, stat->analStartPt);
    }
    if (raw > length) {
        add_start(starts, raw - length);
    }
    return starts;
}

void mark_off_scale(const Fsa& fsa, const TraceStarts& starts, std::span<int32_t> work,
                    ComputedPeaks& c) {
    if (!count_regions(fsa, starts, work)) {
        return;  // find_peaks cleared every mark
    }
    int32_t covering = 0;  // regions over index i
    int32_t marked = 0;    // marked indexes up to i
    for (int32_t& w : work) {
        covering += w;
        marked += covering > 0 ? 1 : 0;
        w = marked;
    }
    for (int32_t d = 0; d < c.dyes; ++d) {
        for (int32_t k = 0; k < c.counts[d]; ++k) {
            ComputedPeak& p = c.rows[d][k];
            p.off_scale = holds_marked(work, p.begin, p.end);
        }
    }
}

}  // namespace capsift
