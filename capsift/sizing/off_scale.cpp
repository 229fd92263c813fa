// SPDX-License-Identifier: MIT
// The off-scale mark. The regions of every OffS entry, shifted by each possible first
// scan of the sized trace and cut to it, are sorted and joined where they overlap, so
// that a binary search tells of each peak whether its extent meets one. So the work
// grows with the regions and the peaks, never with their product nor with the trace
// (a difference array over the trace's indexes, cleared and summed for every sample,
// cost more than the rest of the mark).
#include "sizing/off_scale.h"

#include <algorithm>

#include "record/closed_containers.h"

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

// Every region of every dye under every start, cut to the trace's `length` indexes, into
// `regions`; returns how many.
int32_t collect_regions(const Fsa& fsa, const TraceStarts& starts, int32_t length,
                        Region* regions) {
    const ClosedMatrix<OffsScale>& offs = fsa.offscale;
    // At most MAX_MARKED_REGIONS, which the work space holds.
    const int32_t rows = std::min({offs.rowsize, offs.maxrowsize, MAX_COLOR_NUMBER});
    const int32_t columns = std::min({offs.colsize, offs.maxcolsize, OFFS_DATA_LENGTH});
    const int64_t last = int64_t{length} - 1;
    int32_t count = 0;
    for (int32_t d = 0; d < rows; ++d) {
        for (int32_t k = 0; k < columns; ++k) {
            const OffsScale& r = offs.data[d][k];
            // A row shorter than the longest holds zeros after its own regions.
            if (r.stop < r.start || (r.start == 0 && r.stop == 0)) {
                continue;
            }
            for (int32_t s = 0; s < std::min(starts.count, MAX_TRACE_STARTS); ++s) {
                int64_t from = std::max<int64_t>(int64_t{r.start} - starts.first[s], 0);
                int64_t to = std::min<int64_t>(int64_t{r.stop} - starts.first[s], last);
                if (from <= to) {
                    regions[count++] = {static_cast<int32_t>(from), static_cast<int32_t>(to)};
                }
            }
        }
    }
    return count;
}

// Sorts the regions and joins those that overlap or touch, so that both their starts
// and their ends rise; returns how many are left.
int32_t join_regions(Region* regions, int32_t count) {
    std::sort(regions, regions + count,
              [](const Region& a, const Region& b) { return a.from < b.from; });
    int32_t joined = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (joined > 0 && regions[k].from <= int64_t{regions[joined - 1].to} + 1) {
            regions[joined - 1].to = std::max(regions[joined - 1].to, regions[k].to);
        } else {
            regions[joined++] = regions[k];
        }
    }
    return joined;
}

// Whether indexes begin..end, cut to the trace as the regions are, meet one of the
// joined `regions`: the first region that ends at begin or after starts at end or
// before.
bool meets_region(std::span<const Region> regions, int32_t length, int32_t begin, int32_t end) {
    const int32_t last = length - 1;
    begin = std::clamp(begin, 0, last);
    end = std::clamp(end, begin, last);
    auto first = std::lower_bound(regions.begin(), regions.end(), begin,
                                  [](const Region& r, int32_t at) { return r.to < at; });
    return first != regions.end() && first->from <= end;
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

int16_t make_off_scale_work(OffScaleWork& work) {
    work.regions = make_vector<Region>(MAX_MARKED_REGIONS);
    return work.regions != nullptr ? 0 : 1;
}

void free_off_scale_work(OffScaleWork& work) {
    free_vector(work.regions);
    work = OffScaleWork{};
}

void mark_off_scale(const Fsa& fsa, const TraceStarts& starts, int32_t length, OffScaleWork& work,
                    ComputedPeaks& c) {
    int32_t count = length > 0 ? collect_regions(fsa, starts, length, work.regions) : 0;
    if (count == 0) {
        return;  // find_peaks cleared every mark
    }
    std::span<const Region> regions(work.regions,
                                    static_cast<size_t>(join_regions(work.regions, count)));
    for (int32_t d = 0; d < c.dyes; ++d) {
        for (int32_t k = 0; k < c.counts[d]; ++k) {
            ComputedPeak& p = c.rows[d][k];
            p.off_scale = meets_region(regions, length, p.begin, p.end);
        }
    }
}

}  // namespace capsift
