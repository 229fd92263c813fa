// SPDX-License-Identifier: MIT
// The plausibility rules. Range rules accept the edges (hour 24, minute and second 60,
// month and day 0); ordering compares to the second and ignores the hundredths. A
// finding is a line in the run log and nothing else: no value is changed.
#include "abif/validation_rules.h"

#include "run/bounded_text.h"
#include "run/message_print.h"

namespace capsift {

namespace {

// Every finding goes through here: the caller evaluates the rule, and the result is 1 for a broken
// one, so callers may return it directly or ignore it.
int16_t report(bool broken, vetrule rule) {
    if (broken) {
        log_text(catalogue_text(rule));
    }
    return broken ? 1 : 0;
}

// The rules of the date and of the time of each tracking slot, in slot order.
struct SlotRules {
    vetrule date;
    vetrule time;
};
// Indexed by the same slot number as the tracking events, so the rows must follow the order of the
// events.
constexpr SlotRules slot_rules[TRACKING_EVENTS] = {
    {vetrule::electrophoresis_start_date, vetrule::electrophoresis_start_time},
    {vetrule::electrophoresis_stop_date, vetrule::electrophoresis_stop_time},
    {vetrule::collection_start_date, vetrule::collection_start_time},
    {vetrule::collection_stop_date, vetrule::collection_stop_time},
};

}  // namespace

// Month and day are tested separately from each other, so 31 February passes. An all-zero date
// still fails, through its year.
int16_t check_date(int16_t year, uint8_t month, uint8_t day, vetrule rule) {
    return report(year < 1900 || year > 3000 || month > 12 || day > 31, rule);
}

int16_t check_time(uint8_t hour, uint8_t minute, uint8_t second, uint8_t /*hsecond*/,
                   vetrule rule) {
    return report(hour > 24 || minute > 60 || second > 60, rule);
}

// Compares from year down to second and lets the first difference decide: 10:00:00 against
// 09:59:59 on one day is settled by the hour, 10 over 9, and is broken. Equal date-times pass.
int16_t compare_date_time(const AbiDate& first_date, const AbiTime& first_time,
                          const AbiDate& second_date, const AbiTime& second_time, vetrule rule) {
    const int first[] = {first_date.year, first_date.month,  first_date.day,
                         first_time.hour, first_time.minute, first_time.second};
    const int second[] = {second_date.year, second_date.month,  second_date.day,
                          second_time.hour, second_time.minute, second_time.second};
    for (int i = 0; i < 6; ++i) {
        if (first[i] != second[i]) {
            return report(first[i] > second[i], rule);
        }
    }
    return 0;
}

// One wrong slot can cause several lines. Slot 0, for example, has a date rule and a time rule and
// takes part in two orderings.
void validate_Tracking_tag(Tracking tracking) {
    for (int16_t k = 0; k < TRACKING_EVENTS; ++k) {
        const TrackingEvent& e = tracking.events[k];
        check_date(e.date.year, e.date.month, e.date.day, slot_rules[k].date);
        check_time(e.time.hour, e.time.minute, e.time.second, e.time.hsecond, slot_rules[k].time);
    }
    struct Ordering {
        int first;
        int second;
        vetrule rule;
    };
    // The numbers are slot indices, the one expected to be earlier first. Slots 1 and 2 are not
    // compared, so a collection may start before the electrophoresis stops.
    constexpr Ordering orderings[] = {
        {0, 1, vetrule::electrophoresis_order},
        {0, 2, vetrule::start_order},
        {1, 3, vetrule::stop_order},
        {2, 3, vetrule::collection_order},
    };
    for (const Ordering& o : orderings) {
        const TrackingEvent& a = tracking.events[o.first];
        const TrackingEvent& b = tracking.events[o.second];
        compare_date_time(a.date, a.time, b.date, b.time, o.rule);
    }
}

void validate_DyeN_data(char* const* dyen, int32_t colorn) {
    for (int32_t d = 0; d < colorn; ++d) {
        // A negative result means no known wrong name.
        int16_t name = search_string(dyen[d], DYEN_ERROR_STRINGS);
        if (name >= 0) {
            // The position in the name list serves directly as the rule, so "ER" at position 3
            // becomes er_dye_name. The names must therefore stay in step with the first rules of
            // the enum.
            report(true, static_cast<vetrule>(name));
        }
    }
}

// Date and time are checked independently, so one record can give two lines. The texts are fixed
// and do not say which record was at fault.
void validate_ABI_stat(const StatData* stat, int32_t colorn) {
    for (int32_t d = 0; d < colorn; ++d) {
        const StatData& s = stat[d];
        check_date(s.analDate.year, s.analDate.month, s.analDate.day, vetrule::stat_date);
        check_time(s.analTime.hour, s.analTime.minute, s.analTime.second, s.analTime.hsecond,
                   vetrule::stat_time);
    }
}

}  // namespace capsift
