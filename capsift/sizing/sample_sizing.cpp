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
#include "sizing/pull_up.h"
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
        subtract_baseline(recorded, BASELINE_HALF_WINDOW, s.trace, s.baseline);
    }
    return {s.trace, length};
}

// The peaks of dye `d`, of its trace `trace`, into the dye's row of `c`.
void find_dye_peaks(int32_t d, std::span<const int32_t> trace, const PeakSettings& settings,
                    ComputedPeaks& c, SizingWork& s) {
    std::span<ComputedPeak> row(c.rows[d], static_cast<size_t>(PEAK_DATA_LENGTH));
    c.counts[d] = find_peaks(trace, settings, s.work, row, c.truncated[d]);
}

// The peaks of the standard dye, with the sample's separation of peaks measured on its
// first peaks, whose fragments are single and clean; the separation, 0 without a
// standard dye. Its trace is made once, and searched again only where the separation
// parts maxima otherwise.
int16_t find_standard_peaks(const Fsa& fsa, const SizingRequest& request, ComputedPeaks& c,
                            SizingWork& s) {
    int32_t d = standard_dye(fsa);
    if (d < 0 || d >= c.dyes) {
        return 0;
    }
    std::span<const int32_t> trace = dye_trace(fsa, d, s);
    find_dye_peaks(d, trace, peak_settings(fsa, d, request, 0), c, s);
    int16_t separation =
        peak_separation(trace, {c.rows[d], static_cast<size_t>(c.counts[d])}, s.work);
    if (s.work.closest_parted < separation) {
        find_dye_peaks(d, trace, peak_settings(fsa, d, request, separation), c, s);
    }
    return separation;
}

void find_all_peaks(const Fsa& fsa, const SizingRequest& request, ComputedPeaks& c, SizingWork& s) {
    c.dyes = std::min({fsa.colorn, traces_of(fsa).rowsize, MAX_COLOR_NUMBER});
    int16_t separation = find_standard_peaks(fsa, request, c, s);
    for (int32_t d = 0; d < c.dyes; ++d) {
        if (d != standard_dye(fsa)) {
            find_dye_peaks(d, dye_trace(fsa, d, s), peak_settings(fsa, d, request, separation), c,
                           s);
        }
    }
    mark_off_scale(fsa, sized_trace_starts(fsa, has_analysed_trace(fsa)),
                   static_cast<int32_t>(trace_length(fsa)), s.off_scale, c);
}

const StatData* stat_with_standard(const Fsa& fsa) {
    return stat_with(fsa, [](const StatData& r) { return r.stdName[0] != 0; });
}

// The name of the standard that the sample names, when capsift knows it: the STAT
// record's, which names what the instrument used, else StdF's; null when neither.
const char* known_standard_name(const Fsa& fsa) {
    if (const char* stat_name = known_stat_standard_name(fsa); stat_name != nullptr) {
        return stat_name;
    }
    StandardFragments known;
    if (fsa.standard_file_name[0] != 0 &&
        resolve_standard_name(fsa.standard_file_name, known) == 0) {
        return fsa.standard_file_name;
    }
    return nullptr;
}

// The standard that the sample names, without the anomalous fragments in `also` as
// well. A name that is none of the built-in standards is kept as the standard's name,
// for the reports.
SizingOutcome named_standard(const Fsa& fsa, uint8_t also, StandardFragments& standard) {
    if (const char* known = known_standard_name(fsa); known != nullptr) {
        static_cast<void>(resolve_standard_name(known, also, standard));
        return SizingOutcome::sized;
    }
    const StatData* stat = stat_with_standard(fsa);
    const char* name = stat != nullptr ? stat->stdName : fsa.standard_file_name;
    if (name[0] == 0) {
        return SizingOutcome::no_standard;
    }
    std::string_view text = field_text(name, sizeof(StatData::stdName));
    std::copy(text.begin(), text.end(), standard.name);
    standard.name[text.size()] = 0;
    return SizingOutcome::unknown_standard;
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

int32_t sized_length(const Fsa& fsa) {
    const ClosedMatrix<int16_t>& traces =
        has_analysed_trace(fsa) ? fsa.analysed_data : fsa.raw_data;
    return std::min(traces.colsize, traces.maxcolsize);
}

// The median of a sample of a raw trace's values: its level, which an analysed trace
// has at 0.
int32_t raw_level(std::span<const int16_t> trace) {
    constexpr int32_t SAMPLES = 255;
    int32_t values[SAMPLES];
    int32_t n = 0;
    size_t stride = std::max<size_t>(1, trace.size() / SAMPLES);
    for (size_t i = 0; i < trace.size() && n < SAMPLES; i += stride) {
        values[n++] = trace[i];
    }
    std::nth_element(values, values + n / 2, values + n);
    return n > 0 ? values[n / 2] : 0;
}

DyeTraces dye_traces(const Fsa& fsa, int32_t dyes) {
    bool analysed = has_analysed_trace(fsa);
    const ClosedMatrix<int16_t>& traces = analysed ? fsa.analysed_data : fsa.raw_data;
    DyeTraces t{};
    t.dyes = dyes;
    auto length = static_cast<size_t>(sized_length(fsa));
    for (int32_t d = 0; d < dyes; ++d) {
        t.trace[d] = std::span<const int16_t>(traces.data[d], length);
        t.baseline[d] = analysed ? 0 : raw_level(t.trace[d]);
    }
    return t;
}

// The standard dye's peaks, with its bleed-through and pull-up marked.
StandardPeaks standard_peaks(const Fsa& fsa, const ComputedPeaks& c, SizingWork& s) {
    auto n = static_cast<size_t>(c.counts[c.standard_dye]);
    std::span<const ComputedPeak> peaks(c.rows[c.standard_dye], n);
    PullUpMarks marks{{s.pulled, n}, {s.excluded, n}};
    mark_pull_up(peaks, c.standard_dye, dye_traces(fsa, c.dyes),
                 std::span<int32_t>(s.work.scratch, n), marks);
    return {peaks, marks.excluded, marks.pulled, sized_length(fsa), &s.matching};
}

// Whether the standard dye's name, or else the number of dyes, says LIZ (else ROX).
bool liz_dye(const Fsa& fsa, int32_t dye) {
    std::string_view name = field_text(fsa.dye_dyen.data[dye], DYE_TEXT_SIZE);
    if (name.find("LIZ") != std::string_view::npos) {
        return true;
    }
    return name.find("ROX") == std::string_view::npos && fsa.file_colorn >= MAX_COLOR_NUMBER;
}

void take_trial(const Trial& t, const StandardFragments& standard, StandardSource from,
                ComputedPeaks& c) {
    std::copy(standard.name, standard.name + STANDARD_NAME_SIZE, c.standard_name);
    c.expected = standard.count;
    c.matched = t.matched;
    c.fit_bp = t.fit_bp;
    c.fault = t.fault;
    c.standard_from = from;
}

// The sample's own standard, else the detected one. When neither fits, the named
// standard's refusal stands; a sample that names none stays no_standard.
SizingOutcome size_automatically(const Fsa& fsa, uint8_t folder_left_out, const StandardPeaks& p,
                                 ComputedPeaks& c, SizingWork& s) {
    SizingOutcome named = named_standard(fsa, folder_left_out, s.standard);
    Trial own{named, 0, 0, MatchFault::none};
    if (named == SizingOutcome::sized) {
        own = try_standard(p, s.standard, s.match, s.curve);
        take_trial(own, s.standard, StandardSource::file, c);
        if (own.outcome == SizingOutcome::sized) {
            return own.outcome;
        }
    } else {
        std::copy(s.standard.name, s.standard.name + STANDARD_NAME_SIZE, c.standard_name);
    }
    SizingOutcome detected = detect_standard(p, liz_dye(fsa, c.standard_dye), s.detection);
    if (detected == SizingOutcome::sized) {
        s.standard = s.detection.standard;
        s.match = s.detection.match;
        s.curve = s.detection.curve;
        take_trial(s.detection.trial, s.standard, StandardSource::detected, c);
        return detected;
    }
    if (detected == SizingOutcome::ambiguous_standard) {
        take_trial(s.detection.trial, s.detection.standard, StandardSource::none, c);
        std::copy(s.detection.other, s.detection.other + STANDARD_NAME_SIZE, c.other_standard);
        return detected;
    }
    return own.outcome;
}

SizingOutcome size_found_peaks(const Fsa& fsa, const SizingRequest& request, ComputedPeaks& c,
                               SizingWork& s) {
    c.standard_dye = standard_dye(fsa);
    if (c.standard_dye < 0) {
        return SizingOutcome::no_standard;
    }
    StandardPeaks p = standard_peaks(fsa, c, s);
    SizingOutcome outcome;
    if (request.automatic) {
        outcome = size_automatically(fsa, request.folder_left_out, p, c, s);
    } else {
        s.standard = request.standard;
        Trial given = try_standard(p, s.standard, s.match, s.curve);
        take_trial(given, s.standard, StandardSource::given, c);
        outcome = given.outcome;
    }
    if (outcome == SizingOutcome::sized) {
        size_peaks(c, s);
    }
    return outcome;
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
    s.pulled = make_vector<uint8_t>(PEAK_DATA_LENGTH);
    s.excluded = make_vector<uint8_t>(PEAK_DATA_LENGTH);
    int16_t work = make_peak_work(s.work, MAX_DATA_LENGTH);
    int16_t matching = make_match_work(s.matching);
    int16_t baseline = make_baseline_work(s.baseline, MAX_DATA_LENGTH, BASELINE_HALF_WINDOW);
    int16_t off_scale = make_off_scale_work(s.off_scale);
    s.standard.name[0] = 0;
    s.standard.count = 0;
    bool made = s.trace != nullptr && s.pulled != nullptr && s.excluded != nullptr && work == 0 &&
                matching == 0 && baseline == 0 && off_scale == 0;
    return made ? 0 : 1;
}

void free_sizing_work(SizingWork& s) {
    free_vector(s.trace);
    free_vector(s.pulled);
    free_vector(s.excluded);
    free_peak_work(s.work);
    free_match_work(s.matching);
    free_baseline_work(s.baseline);
    free_off_scale_work(s.off_scale);
    s.trace = nullptr;
    s.pulled = nullptr;
    s.excluded = nullptr;
}

const char* known_stat_standard_name(const Fsa& fsa) {
    StandardFragments known;
    const StatData* stat = stat_with_standard(fsa);
    return stat != nullptr && resolve_standard_name(stat->stdName, known) == 0 ? stat->stdName
                                                                               : nullptr;
}

int16_t named_anomalous_left_out(const Fsa& fsa) {
    const char* known = known_standard_name(fsa);
    return known != nullptr ? anomalous_left_out(known) : -1;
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
