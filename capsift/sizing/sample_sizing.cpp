// SPDX-License-Identifier: MIT
// The steps of sizing one sample, each a pure function of the record: the trace to
// size, the peaks of every dye, the standard dye and the standard, the match, the
// curve and its fit, the sizes.
#include "sizing/sample_sizing.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "record/closed_containers.h"
#include "record/text_output.h"
#include "sizing/off_scale.h"
#include "sizing/raw_baseline.h"

namespace capsift {

namespace {

// Without the instrument's settings: light smoothing and peaks of two scans' half width.
constexpr int16_t DEFAULT_SMOOTHING = 1;
constexpr int16_t DEFAULT_MIN_WIDTH = 2;

bool has_analysed_trace(const Fsa& fsa) {
    return fsa.analysed_data.colsize > 0 && fsa.analysed_data.rowsize > 0;
}

bool has_raw_trace(const Fsa& fsa) {
    return fsa.raw_data.colsize > 0 && fsa.raw_data.rowsize > 0;
}

// The instrument's peak settings of dye `d`, from its STAT record, when it has them.
PeakSettings instrument_settings(const Fsa& fsa, int32_t d) {
    if (d < fsa.stat.size && d < PK_THRESHOLDS && fsa.stat.data[d].pkThresholds[d] > 0) {
        const StatData& stat = fsa.stat.data[d];
        return {stat.pkThresholds[d], stat.smmothValue, stat.minPeakWith};
    }
    return {0, DEFAULT_SMOOTHING, DEFAULT_MIN_WIDTH};
}

// The peak settings of dye `d`: the instrument's, the user's height and first position
// over them, and the sample's separation.
PeakSettings peak_settings(const Fsa& fsa, int32_t d, const SizingRequest& request,
                           int16_t separation) {
    PeakSettings settings = instrument_settings(fsa, d);
    if (request.min_height > 0) {
        settings.threshold = request.min_height;
    }
    settings.first = request.first_position;
    settings.separation = separation;
    return settings;
}

// Widens a trace of the record into `to`, eight values at a time (vectors of the
// compiler's own types, which it maps to the processor's registers).
void widen(std::span<const int16_t> from, int32_t* to) {
    using Narrow = int16_t __attribute__((vector_size(16)));
    using Wide = int32_t __attribute__((vector_size(32)));
    constexpr size_t step = sizeof(Narrow) / sizeof(int16_t);
    size_t i = 0;
    for (; i + step <= from.size(); i += step) {
        Narrow narrow;
        std::memcpy(&narrow, from.data() + i, sizeof narrow);
        Wide wide = __builtin_convertvector(narrow, Wide);
        std::memcpy(to + i, &wide, sizeof wide);
    }
    std::copy(from.begin() + static_cast<std::ptrdiff_t>(i), from.end(), to + i);
}

// The first STAT record that has the field, among the sample's.
const StatData* stat_with(const Fsa& fsa, bool (*has)(const StatData&)) {
    for (int32_t d = 0; d < fsa.stat.size; ++d) {
        if (has(fsa.stat.data[d])) {
            return &fsa.stat.data[d];
        }
    }
    return nullptr;
}

int32_t standard_dye(const Fsa& fsa) {
    const StatData* stat = stat_with(fsa, [](const StatData& r) { return r.dyeStdNum > 0; });
    int32_t dye = stat != nullptr ? stat->dyeStdNum - 1 : fsa.file_colorn - 1;
    return dye < std::min(fsa.colorn, MAX_COLOR_NUMBER) ? dye : -1;
}

const ClosedMatrix<int16_t>& traces_of(const Fsa& fsa) {
    return has_analysed_trace(fsa) ? fsa.analysed_data : fsa.raw_data;
}

size_t trace_length(const Fsa& fsa) {
    const ClosedMatrix<int16_t>& traces = traces_of(fsa);
    return static_cast<size_t>(std::min(traces.colsize, traces.maxcolsize));
}

// The trace of dye `d`, widened into s.trace; a raw one less its baseline.
std::span<const int32_t> dye_trace(const Fsa& fsa, int32_t d, SizingWork& s) {
    size_t length = trace_length(fsa);
    std::span<const int16_t> recorded(traces_of(fsa).data[d], length);
    if (has_analysed_trace(fsa)) {
        widen(recorded, s.trace);
    } else {
        subtract_baseline(recorded, BASELINE_HALF_WINDOW, s.trace, s.work.smoothed, s.work.kept,
                          s.work.valleys);
    }
    return {s.trace, length};
}

// The peaks of dye `d`, of its trace `trace`, into the dye's row of `c`.
void find_dye_peaks(int32_t d, std::span<const int32_t> trace, const PeakSettings& settings,
                    ComputedPeaks& c, SizingWork& s) {
    std::span<ComputedPeak> row(c.rows[d], static_cast<size_t>(PEAK_DATA_LENGTH));
    c.counts[d] = find_peaks(trace, settings, s.work, row, c.truncated[d]);
}

// The sample's separation of peaks, measured on the peaks of its standard dye, whose
// fragments are single and clean; 0 without a standard dye.
int16_t sample_separation(const Fsa& fsa, const SizingRequest& request, ComputedPeaks& c,
                          SizingWork& s) {
    int32_t d = standard_dye(fsa);
    if (d < 0 || d >= c.dyes) {
        return 0;
    }
    std::span<const int32_t> trace = dye_trace(fsa, d, s);
    find_dye_peaks(d, trace, peak_settings(fsa, d, request, 0), c, s);
    return peak_separation(trace, {c.rows[d], static_cast<size_t>(c.counts[d])}, s.work);
}

void find_all_peaks(const Fsa& fsa, const SizingRequest& request, ComputedPeaks& c, SizingWork& s) {
    c.dyes = std::min({fsa.colorn, traces_of(fsa).rowsize, MAX_COLOR_NUMBER});
    int16_t separation = sample_separation(fsa, request, c, s);
    for (int32_t d = 0; d < c.dyes; ++d) {
        find_dye_peaks(d, dye_trace(fsa, d, s), peak_settings(fsa, d, request, separation), c, s);
    }
    mark_off_scale(fsa, sized_trace_starts(fsa, has_analysed_trace(fsa)),
                   {s.trace, trace_length(fsa)}, c);
}

// The standard that the sample names: the STAT record's, which names what the
// instrument used, else StdF's. A name that is none of the built-in standards is kept
// as the standard's name, for the reports.
SizingOutcome named_standard(const Fsa& fsa, StandardFragments& standard) {
    const StatData* stat = stat_with(fsa, [](const StatData& r) { return r.stdName[0] != 0; });
    if (stat != nullptr && resolve_standard_name(stat->stdName, standard) == 0) {
        return SizingOutcome::sized;
    }
    if (fsa.standard_file_name[0] != 0 &&
        resolve_standard_name(fsa.standard_file_name, standard) == 0) {
        return SizingOutcome::sized;
    }
    const char* name = stat != nullptr ? stat->stdName : fsa.standard_file_name;
    if (name[0] == 0) {
        return SizingOutcome::no_standard;
    }
    std::string_view text = field_text(name, sizeof(StatData::stdName));
    std::copy(text.begin(), text.end(), standard.name);
    standard.name[text.size()] = 0;
    return SizingOutcome::unknown_standard;
}

// Unmatched fragments between the first and the last matched one that a match may
// have: a few low peaks, not a pattern of its own.
int32_t allowed_inner_gaps(int32_t expected) {
    return std::max<int32_t>(2, expected / 8);
}

// Enough of the standard matched to size by: four fragments, half of them, and the
// matched ones in one run but for a few.
bool enough_matched(const StandardMatch& match, int32_t expected) {
    int32_t first = 0;
    while (first < expected && match.peak_of[first] == UNMATCHED) {
        ++first;
    }
    int32_t last = expected - 1;
    while (last > first && match.peak_of[last] == UNMATCHED) {
        --last;
    }
    int32_t gaps = last - first + 1 - match.matched;
    return match.matched >= MIN_CURVE_POINTS && 2 * match.matched >= expected &&
           gaps <= allowed_inner_gaps(expected);
}

SizingOutcome fit_curve(ComputedPeaks& c, SizingWork& s) {
    double positions[MAX_STANDARD_FRAGMENTS];
    double sizes[MAX_STANDARD_FRAGMENTS];
    int32_t n = 0;
    for (int32_t f = 0; f < s.standard.count; ++f) {
        if (s.match.peak_of[f] != UNMATCHED) {
            positions[n] = c.rows[c.standard_dye][s.match.peak_of[f]].position;
            sizes[n++] = s.standard.sizes[f];
        }
    }
    auto count = static_cast<size_t>(n);
    if (build_sizing_curve({positions, count}, {sizes, count}, s.curve) != 0) {
        return SizingOutcome::not_matched;
    }
    c.fit_bp = largest_leave_one_out_residual(s.curve);
    bool rises = sizing_curve_rises(s.curve);
    return rises && c.fit_bp <= POOR_FIT_BP ? SizingOutcome::sized : SizingOutcome::poor_fit;
}

void size_peaks(ComputedPeaks& c, SizingWork& s) {
    for (int32_t d = 0; d < c.dyes; ++d) {
        for (int32_t k = 0; k < c.counts[d]; ++k) {
            ComputedPeak& p = c.rows[d][k];
            if (!size_at(s.curve, p.position, p.size)) {
                p.size = NO_SIZE;
            }
        }
    }
    for (int32_t f = 0; f < s.standard.count; ++f) {
        if (s.match.peak_of[f] != UNMATCHED) {
            c.rows[c.standard_dye][s.match.peak_of[f]].standard_size = s.standard.sizes[f];
        }
    }
}

SizingOutcome size_found_peaks(const Fsa& fsa, const SizingRequest& request, ComputedPeaks& c,
                               SizingWork& s) {
    c.standard_dye = standard_dye(fsa);
    if (c.standard_dye < 0) {
        return SizingOutcome::no_standard;
    }
    SizingOutcome named = SizingOutcome::sized;
    if (request.automatic) {
        named = named_standard(fsa, s.standard);
    } else {
        s.standard = request.standard;
    }
    std::copy(s.standard.name, s.standard.name + STANDARD_NAME_SIZE, c.standard_name);
    if (named != SizingOutcome::sized) {
        return named;
    }
    c.expected = s.standard.count;
    std::span<const ComputedPeak> peaks(c.rows[c.standard_dye],
                                        static_cast<size_t>(c.counts[c.standard_dye]));
    c.matched = match_standard(peaks, s.standard, s.match);
    if (!enough_matched(s.match, s.standard.count)) {
        return SizingOutcome::not_matched;
    }
    SizingOutcome fit = fit_curve(c, s);
    if (fit == SizingOutcome::sized) {
        size_peaks(c, s);
    }
    return fit;
}

void clear(ComputedPeaks& c, SizingWork& s) {
    inic_filled_ComputedPeaks(c);
    s.standard.name[0] = 0;
    s.standard.count = 0;
    s.match.matched = 0;
    s.curve.count = 0;
}

}  // namespace

int16_t make_sizing_work(SizingWork& s) {
    s.trace = make_vector<int32_t>(MAX_DATA_LENGTH);
    int16_t work = make_peak_work(s.work, MAX_DATA_LENGTH);
    s.standard.name[0] = 0;
    s.standard.count = 0;
    return s.trace == nullptr || work != 0 ? 1 : 0;
}

void free_sizing_work(SizingWork& s) {
    free_vector(s.trace);
    free_peak_work(s.work);
    s.trace = nullptr;
}

void size_sample(Fsa& fsa, const SizingRequest& request, SizingWork& s) {
    ComputedPeaks& c = fsa.computed_peaks;
    clear(c, s);
    const Fsa& sample = fsa;
    if (sample.colorn <= 0 || (!has_analysed_trace(sample) && !has_raw_trace(sample))) {
        c.outcome = SizingOutcome::no_trace;
        return;
    }
    find_all_peaks(sample, request, c, s);
    c.outcome = size_found_peaks(sample, request, c, s);
}

}  // namespace capsift
