// SPDX-License-Identifier: MIT
// The plausibility rules. Range rules accept the edges (hour 24, minute and second 60,
// month and day 0); ordering compares to the second and ignores the hundredths. A
// finding is a line in the run log and nothing else: no value is changed.
#include "abif/validation_rules.h"

#include "run/bounded_text.h"
#include "run/message_print.h"

namespace capsift {

namespace {

enum VetMessage : int16_t {
    VET_ELECTROPHORESIS_ORDER = 5,
    VET_START_ORDER = 6,
    VET_STOP_ORDER = 7,
    VET_COLLECTION_ORDER = 8,
    VET_FIRST_SLOT_DATE = 9,  // then time, and the next slot's date and time
    VET_STAT_DATE = 17,
    VET_STAT_TIME = 18,
};

int16_t report(bool broken, int16_t message) {
    if (broken) {
        log_text(veterrormessage[message]);
    }
    return broken ? 1 : 0;
}

}  // namespace

int16_t check_date(int16_t year, uint8_t month, uint8_t day, int16_t message) {
    return report(year < 1900 || year > 3000 || month > 12 || day > 31, message);
}

int16_t check_time(uint8_t hour, uint8_t minute, uint8_t second, uint8_t /*hsecond*/,
                   int16_t message) {
    return report(hour > 24 || minute > 60 || second > 60, message);
}

int16_t compare_date_time(const AbiDate& first_date, const AbiTime& first_time,
                          const AbiDate& second_date, const AbiTime& second_time, int16_t message) {
    const int first[] = {first_date.year, first_date.month,  first_date.day,
                         first_time.hour, first_time.minute, first_time.second};
    const int second[] = {second_date.year, second_date.month,  second_date.day,
                          second_time.hour, second_time.minute, second_time.second};
    for (int i = 0; i < 6; ++i) {
        if (first[i] != second[i]) {
            return report(first[i] > second[i], message);
        }
    }
    return 0;
}

void validate_Tracking_tag(Tracking tracking) {
    for (int16_t k = 0; k < TRACKING_EVENTS; ++k) {
        const TrackingEvent& e = tracking.events[k];
        int16_t date_message = static_cast<int16_t>(VET_FIRST_SLOT_DATE + 2 * k);
        check_date(e.date.year, e.date.month, e.date.day, date_message);
        check_time(e.time.hour, e.time.minute, e.time.second, e.time.hsecond,
                   static_cast<int16_t>(date_message + 1));
    }
    struct Ordering {
        int first;
        int second;
        int16_t message;
    };
    constexpr Ordering orderings[] = {
        {0, 1, VET_ELECTROPHORESIS_ORDER},
        {0, 2, VET_START_ORDER},
        {1, 3, VET_STOP_ORDER},
        {2, 3, VET_COLLECTION_ORDER},
    };
    for (const Ordering& o : orderings) {
        const TrackingEvent& a = tracking.events[o.first];
        const TrackingEvent& b = tracking.events[o.second];
        compare_date_time(a.date, a.time, b.date, b.time, o.message);
    }
}

void validate_DyeN_data(char* const* dyen, int32_t colorn) {
    for (int32_t d = 0; d < colorn; ++d) {
        int16_t name = search_string(dyen[d], DYEN_ERROR_STRINGS);
        if (name >= 0) {
            log_text(veterrormessage[name]);
        }
    }
}

void validate_ABI_stat(const StatData* stat, int32_t colorn) {
    for (int32_t d = 0; d < colorn; ++d) {
        const StatData& s = stat[d];
        check_date(s.analDate.year, s.analDate.month, s.analDate.day, VET_STAT_DATE);
        check_time(s.analTime.hour, s.analTime.minute, s.analTime.second, s.analTime.hsecond,
                   VET_STAT_TIME);
    }
}

}  // namespace capsift
