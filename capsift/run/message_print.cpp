// SPDX-License-Identifier: MIT
// Printing of catalogue texts. Both functions take the format from the catalogue,
// so a name holding "%" is printed as it stands. The time stamps keep the fixed layout
// "Www Mmm dd hh:mm:ss yyyy\n" of the C library's ctime text (the day padded with a
// blank), built here from the local time so that every platform writes the same bytes.
#include "run/message_print.h"

#include <algorithm>
#include <cstdarg>
#include <ctime>

#include "run/terminal_line.h"
#include "system/file_services.h"

namespace capsift {

std::FILE* outlog = nullptr;

namespace {

// Room for one run-log message: the longest catalogue text with two names of a full
// path buffer each needs well under a kilobyte.
constexpr std::size_t LOG_MESSAGE_ROOM = 4096;

int64_t line_ends_logged = 0;

constexpr const char* stamp_format = "%s";
static_assert(message_format::fills<const char*>(stamp_format));
constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_in_range(int value, int count) {
    return value >= 0 && value < count;
}

}  // namespace

void print_text(std::FILE* stream, const char* catalogue_text, ...) {
    if (stream == stdout) {
        clear_terminal_line();
    }
    std::va_list args;
    va_start(args, catalogue_text);
    std::vfprintf(stream, catalogue_text, args);
    va_end(args);
}

void log_text(const char* catalogue_text, ...) {
    if (outlog == nullptr) {
        return;
    }
    // Formatted in memory first, so that the line ends that reach the run log are
    // counted, also those of a name that holds one. A catalogue text with its few
    // names and numbers stays far below this room.
    char text[LOG_MESSAGE_ROOM];
    std::va_list args;
    va_start(args, catalogue_text);
    int length = std::vsnprintf(text, sizeof text, catalogue_text, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    std::size_t size = std::min(static_cast<std::size_t>(length), sizeof text - 1);
    std::fwrite(text, 1, size, outlog);
    line_ends_logged += std::count(text, text + size, '\n');
}

int64_t run_log_lines() {
    return line_ends_logged;
}

void flush_run_log() {
    if (outlog != nullptr) {
        std::fflush(outlog);
    }
}

bool format_time_stamp(const std::tm& local, char (&text)[TIME_STAMP_ROOM]) {
    text[0] = '\0';
    if (!is_in_range(local.tm_wday, 7) || !is_in_range(local.tm_mon, 12)) {
        return false;
    }
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld\n", weekdays[local.tm_wday],
                  months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(local.tm_year) + 1900);
    return true;
}

void write_time_stamp() {
    std::tm local{};
    char text[TIME_STAMP_ROOM];
    if (!read_local_time(local) || !format_time_stamp(local, text)) {
        return;
    }
    print_text(stdout, stamp_format, text);
    log_text(stamp_format, text);
}

int close_run_log() {
    if (outlog == nullptr) {
        return 0;
    }
    bool failed = std::fflush(outlog) != 0 || std::ferror(outlog) != 0;
    failed = std::fclose(outlog) != 0 || failed;
    outlog = nullptr;
    return failed ? 1 : 0;
}

}  // namespace capsift
