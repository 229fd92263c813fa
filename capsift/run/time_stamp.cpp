// SPDX-License-Identifier: MIT
// Time stamps of the run, in the fixed layout "Www Mmm dd hh:mm:ss yyyy\n" of the C
// library's ctime text (the day padded with a blank), built here from the local time so
// that every platform writes the same bytes.
#include "run/time_stamp.h"

#include <cstdio>
#include <ctime>

#include "run/message_print.h"
#include "system/file_services.h"

namespace capsift {

namespace {

constexpr const char* stamp_format = "%s";
constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_in_range(int value, int count) {
    return value >= 0 && value < count;
}

}  // namespace

void write_time_stamp() {
    std::tm local{};
    if (!read_local_time(local) || !is_in_range(local.tm_wday, 7) ||
        !is_in_range(local.tm_mon, 12)) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld\n", weekdays[local.tm_wday],
                  months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(local.tm_year) + 1900);
    print_message(stdout, stamp_format, text);
    log_message(stamp_format, text);
}

}  // namespace capsift
