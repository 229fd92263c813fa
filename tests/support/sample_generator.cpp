// SPDX-License-Identifier: MIT
// Puts together the entries of one realistic sample file: the traces and peak tables of every dye,
// the per-dye analysis and dye data, the capillary run conditions, the run events and the machine
// data of a 3100. The values follow what such instruments write (texts of 4 bytes or less held in
// the entry, names as length-prefixed texts, one 12-byte scan-rate record), so the reader sees the
// same shapes as in real files.
#include "support/sample_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "support/synthetic_traces.h"

namespace support {
namespace {

// Builds the entries of one sample in memory and serialises them. One seeded generator passes
// through every step in a fixed order, so adding, removing or moving a draw changes all that is
// drawn after it. The run events come first, because the time of analysis stored with each dye is
// counted from the end of data collection. The steps then append to one shared list, which is
// sorted at the end, so their order matters for the draws and not for the directory. The date
// arithmetic also serves the run folder planner.
struct CivilDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t days_from_civil(CivilDate date) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down to their
    // 400-year era.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    // Days since 1 March: for 14 May, (153 * 2 + 2) / 5 = 61 days of March and April, plus 13,
    // gives 74.
    const unsigned day_of_year =
        (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2003-05-14 this is 5 * 146097 + 1169 - 719468 = 12186.
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

// The inverse of days_from_civil, by the same March-based years: 12186 gives back 2003-05-14.
CivilDate civil_from_days(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    // Leap days are taken out before dividing by 365. Without that, day 1460, the leap day that
    // ends the fourth year, would count as the first day of the fifth.
    const unsigned year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // January and February go back to the calendar year that follows their March-based one.
    return {static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr std::array<std::string_view, 5> kFiveDyeNames = {"6-FAM", "VIC", "NED", "PET", "LIZ"};
constexpr std::array<std::string_view, 5> kFourDyeNames = {"5-FAM", "JOE", "NED", "ROX", ""};
constexpr std::array<std::string_view, 5> kWavelengths = {"522", "554", "575", "595", "655"};
// In the order of the array that run_events returns; add_tracking pairs the two by index.
constexpr std::array<std::string_view, 4> kEventTexts = {
    "Start Run", "Stop Run", "Collection Started", "Collection Stopped"};
constexpr size_t kMaxSampleNameLength = 63;
constexpr int kScanRatePeriod = 160;

// Data-number of dye d (0-based) in the raw and the analysed trace entries.
int raw_data_number(int dye) {
    // The fifth dye cannot follow on as 5, since DATA 5 to 8 hold the capillary channels written
    // by add_machine_data.
    return dye < 4 ? dye + 1 : 105;
}
int analysed_data_number(int dye) {
    // The first four dyes take 9 to 12, just after the capillary channels.
    return dye < 4 ? dye + 9 : 205;
}

// Any count below 5 uses the four-dye names; `dye` must be below `dye_count`.
std::string_view dye_name(int dye, int dye_count) {
    return dye_count == 5 ? kFiveDyeNames[dye] : kFourDyeNames[dye];
}

std::vector<uint8_t> random_bytes(size_t count, Rng& rng) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        // Keeps the low 8 bits of a full draw, so the generator moves on by one step per byte.
        byte = static_cast<uint8_t>(next_random(rng));
    }
    return bytes;
}

void add_signals(std::vector<Entry>& entries, const SampleOptions& options, Rng& rng) {
    const int dye_count = options.dye_count;
    const int scan_count = options.scan_count;
    for (int dye = 0; dye < dye_count; ++dye) {
        // The last dye stays the size standard even when fragments are given, so fragments meant
        // for that dye are not placed. With a single dye, that dye is the standard and no fragment
        // is used.
        const bool placed = !options.fragments.empty() && dye < dye_count - 1;
        // All five entries of a dye come from this one signal, which keeps the peak table, its
        // count and the off-scale regions in step with the traces.
        const DyeSignal signal = placed ? fragment_dye(dye, options.fragments, scan_count, rng)
                                        : synthesize_dye(dye, dye_count, scan_count, rng);
        entries.push_back(short_array("DATA", raw_data_number(dye), signal.raw));
        entries.push_back(short_array("DATA", analysed_data_number(dye), signal.analysed));
        entries.push_back(peak_table("PEAK", dye + 1, signal.peaks));
        entries.push_back(short_value("PK_#", dye + 1, static_cast<int16_t>(signal.peaks.size())));
        entries.push_back(off_scale("OffS", dye + 1, signal.off_scale));
    }
}

StatRecord analysis_statistics(int dye_count, int scan_count, int16_t peak_threshold,
                               Moment analysed_at, int16_t standard_peaks) {
    StatRecord stat;
    stat.hasAnalData = 1;
    stat.wasSizeCalled = 1;
    stat.analDate = analysed_at.date;
    stat.analTime = analysed_at.time;
    // The same 12% of the run at which the trace generator starts to place peaks: 4000 scans give
    // 480.
    stat.analStartPt = scan_count * 12 / 100;
    // A sample without scans would otherwise stop at -1.
    stat.analStopPt = std::max(0, scan_count - 1);
    stat.baselined = 1;
    stat.multicomped = 1;
    stat.smmothValue = 1;
    stat.minPeakWith = 2;
    stat.startSize = 35;
    stat.stopSize = 500;
    stat.paramName = "GS500Analysis";
    stat.stdName = dye_count == 5 ? "GS500LIZ" : "GS500ROX";
    stat.dyeStdNum = static_cast<int16_t>(dye_count);
    for (int dye = 0; dye < dye_count; ++dye) {
        // The last dye, the size standard, has a fixed threshold of its own; the caller's value
        // goes to the others.
        stat.pkThresholds[dye] = dye == dye_count - 1 ? 50 : peak_threshold;
    }
    stat.sizeMethod = "LSQR";
    stat.pkCorrMethod = "NONE";
    stat.corrLimit = 90;
    stat.numDyeStdPks = 16;
    // A short run may hold fewer standard peaks than the 16 expected: a count of 5 is reported as
    // 5 detected and 5 matched.
    stat.numDetStdPks = std::min<int16_t>(16, standard_peaks);
    stat.numMatchedPks = stat.numDetStdPks;
    return stat;
}

void add_dye_data(std::vector<Entry>& entries, const SampleOptions& options, int dye_count,
                  Moment analysed_at, Rng& rng) {
    const std::string name = options.sample_name.substr(0, kMaxSampleNameLength);
    // Makes the same choice as the peak placement: the full standard from kStandardMinScans on,
    // evenly spread peaks below it. The two conditions must change together, or the statistics no
    // longer fit the trace.
    const int16_t standard_peaks = static_cast<int16_t>(options.scan_count >= kStandardMinScans
                                                            ? kStandardFragments
                                                            : peak_count_for(options.scan_count));
    // Computed once, as every dye's STAT entry carries the same record.
    const StatRecord stat = analysis_statistics(
        dye_count, options.scan_count, options.peak_threshold, analysed_at, standard_peaks);
    for (int dye = 0; dye < dye_count; ++dye) {
        const int number = dye + 1;
        entries.push_back(stat_entry("STAT", number, stat));
        entries.push_back(byte_array("SdIC", number, random_bytes(192, rng)));
        entries.push_back(byte_array("SdCs", number, random_bytes(192, rng)));
        entries.push_back(char_array("SdSM", number, "Recp"));
        entries.push_back(p_string("DyeN", number, dye_name(dye, dye_count)));
        entries.push_back(p_string("DyeS", number, dye_count == 5 ? "Any5Dye" : "Any4Dye"));
        entries.push_back(c_string("DyeZ", number, kWavelengths[dye]));
        // Odd dye numbers store the name through p_string and even ones through c_string, so a
        // sample with two or more dyes holds it in both forms.
        entries.push_back(number % 2 == 1 ? p_string("SMPL", number, name)
                                          : c_string("SMPL", number, name));
        entries.push_back(ccdf_pair("CCDF", number, static_cast<int16_t>(100 + dye),
                                    static_cast<int16_t>(random_between(rng, 0, 50))));
        entries.push_back(long_value("AOFF", number, random_between(rng, 0, 40)));
        entries.push_back(short_value("SdOk", number, 1));
        entries.push_back(
            short_value("SdNm", number, static_cast<int16_t>(random_between(rng, 1, 5))));
    }
}

void with_random_hundredths(Moment& moment, Rng& rng) {
    moment.time.hsecond = static_cast<uint8_t>(random_between(rng, 0, 99));
}

// Tag numbers 1 to 4: electrophoresis start and stop, data collection start and stop. Collection
// starts a few seconds into electrophoresis and stops a few seconds after it.
std::array<Moment, 4> run_events(const SampleOptions& options, Rng& rng) {
    const Moment electrophoresis_start = options.run_start;
    Moment collection_start = add_seconds(electrophoresis_start, random_between(rng, 5, 40));
    // Counted from the start of collection, not of electrophoresis, so all scans fit in. With 4000
    // scans, a start at 09:12:30 and a draw of 10, collection starts at 09:12:40 and
    // electrophoresis stops 1200 seconds later, at 09:32:40.
    Moment electrophoresis_stop = add_seconds(collection_start, run_seconds(options.scan_count));
    Moment collection_stop = add_seconds(electrophoresis_stop, random_between(rng, 1, 10));
    // The events lie at least one whole second apart, so random hundredths cannot swap them. The
    // electrophoresis start keeps the caller's value.
    for (Moment* moment : {&collection_start, &electrophoresis_stop, &collection_stop}) {
        with_random_hundredths(*moment, rng);
    }
    // Ordered by tag number, not by time: collection starts before electrophoresis stops.
    return {electrophoresis_start, electrophoresis_stop, collection_start, collection_stop};
}

void add_tracking(std::vector<Entry>& entries, const std::array<Moment, 4>& events) {
    for (int k = 0; k < 4; ++k) {
        entries.push_back(date_value("RUND", k + 1, events[k].date));
        entries.push_back(time_value("RUNT", k + 1, events[k].time));
        entries.push_back(p_string("EVNT", k + 1, kEventTexts[k]));
    }
}

void add_machine_data(std::vector<Entry>& entries, const SampleOptions& options, int dye_count,
                      Rng& rng) {
    entries.push_back(long_value("InSc", 1, random_between(rng, 10, 22)));
    entries.push_back(long_value("InVt", 1, random_between(rng, 10, 30) * 100));
    entries.push_back(long_value("Tmpr", 1, 60));
    entries.push_back(p_string("MCHN", 1, "3100-1465-027"));
    entries.push_back(p_string("DySN", 1, dye_count == 5 ? "G5" : "F"));
    entries.push_back(c_string("CMNT", 1, "Run"));
    entries.push_back(p_string("StdA", 1, dye_count == 5 ? "LIZ" : "ROX"));
    entries.push_back(char_array("MODL", 1, "3100"));
    // Three characters and the length byte make 4 bytes, which still fit in the entry itself.
    entries.push_back(p_string("TUBE", 1, options.well.substr(0, 3)));
    entries.push_back(short_value("LANE", 1, static_cast<int16_t>(options.capillary)));
    entries.push_back(short_value("LNTD", 1, 36));
    entries.push_back(short_value("NAVG", 1, 1));
    entries.push_back(short_value("OFFS", 1, 0));
    entries.push_back(short_value("TRKI", 1, 0));
    entries.push_back(short_value("NLNE", 1, 16));
    entries.push_back(scan_rates("Rate", 1, {{{0, 0, 0, 0}, kScanRatePeriod, 1}}));
    // Far fewer points than scans: 4000 scans give 125, and even an empty run gives one.
    const int points = capillary_point_count(options.scan_count);
    for (int channel = 0; channel < 4; ++channel) {
        // Numbers 5 to 8, between the raw and the analysed traces of the first four dyes.
        entries.push_back(
            short_array("DATA", 5 + channel, capillary_channel(channel, points, rng)));
    }
}

bool directory_order(const Entry& a, const Entry& b) {
    return a.name != b.name ? a.name < b.name : a.number < b.number;
}

}  // namespace

// Works on whole seconds; the hundredths pass through unchanged.
Moment add_seconds(Moment moment, int64_t seconds) {
    const int64_t day_seconds = 24 * 60 * 60;
    const int64_t time_of_day =
        moment.time.hour * 3600 + moment.time.minute * 60 + moment.time.second + seconds;
    // Rounds down for negative times too. 40000 seconds before 09:12:30 is 33150 - 40000 = -6850,
    // a shift of -1 day, which leaves second 79550, or 22:05:50 of the day before.
    const int64_t day_shift =
        (time_of_day >= 0 ? time_of_day : time_of_day - day_seconds + 1) / day_seconds;
    const int64_t second_of_day = time_of_day - day_shift * day_seconds;
    // Going through a day count lets month ends and leap years work out without special cases.
    const CivilDate date = civil_from_days(
        days_from_civil({moment.date.year, moment.date.month, moment.date.day}) + day_shift);
    moment.date = {static_cast<int16_t>(date.year), static_cast<uint8_t>(date.month),
                   static_cast<uint8_t>(date.day)};
    moment.time.hour = static_cast<uint8_t>(second_of_day / 3600);
    moment.time.minute = static_cast<uint8_t>(second_of_day / 60 % 60);
    moment.time.second = static_cast<uint8_t>(second_of_day % 60);
    return moment;
}

int64_t run_seconds(int scan_count) {
    constexpr int kMillisecondsPerScan = 285;
    // Widened before multiplying, so large counts do not overflow. 4000 scans give 1140 + 60 =
    // 1200 seconds, and no scans still give 60.
    return static_cast<int64_t>(scan_count) * kMillisecondsPerScan / 1000 + 60;
}

Image sample_image(const SampleOptions& requested) {
    SampleOptions options = requested;
    // Clamped before use: the name and wavelength tables have five places, and the scan count
    // becomes the length of the traces.
    options.dye_count = std::clamp(options.dye_count, 1, 5);
    options.scan_count = std::max(0, options.scan_count);
    const int dye_count = options.dye_count;
    Rng rng{options.seed};
    const std::array<Moment, 4> events = run_events(options, rng);
    // events[3] is the stop of data collection, the latest of the four, so the analysis falls
    // after the whole run.
    const Moment analysed_at = add_seconds(events[3], random_between(rng, 300, 7200));
    Image image;
    image.entries.push_back(short_value("Dye#", 1, static_cast<int16_t>(dye_count)));
    add_signals(image.entries, options, rng);
    add_dye_data(image.entries, options, dye_count, analysed_at, rng);
    add_tracking(image.entries, events);
    add_machine_data(image.entries, options, dye_count, rng);
    // The steps append dye by dye, while the directory is ordered by tag; entries with equal name
    // and number would keep the order in which they were added.
    std::stable_sort(image.entries.begin(), image.entries.end(), directory_order);
    return image;
}

std::vector<uint8_t> generate_sample(const SampleOptions& options) {
    return build(sample_image(options));
}

}  // namespace support
