// SPDX-License-Identifier: MIT
// Printing of catalogue texts. Both functions take the format from the catalogue,
// so a name holding "%" is printed as it stands. The time stamps keep the fixed layout
// "Www Mmm dd hh:mm:ss yyyy\n" of the C library's ctime text (the day padded with a
// blank), built here from the local time so that every platform writes the same bytes.
#include "run/message_print.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "run/build_kind.h"
#include "run/terminal_line.h"
#include "system/file_services.h"

namespace capsift {

std::FILE* outlog = nullptr;

namespace {

int64_t line_ends_logged = 0;

// The calling thread's: where its messages go, and what runs before its own output.
thread_local MessageCapture* capture = nullptr;
thread_local RunWideOutputGuard output_guard = nullptr;
thread_local RunLogCopy* log_copy = nullptr;

constexpr const char* stamp_format = "%s";
static_assert(message_format::fills<const char*>(stamp_format));
constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_in_range(int value, int count) {
    return value >= 0 && value < count;
}

// Appends a formatted message to one of the capture's blocks, after having the capture
// released when the message does not fit in what is left: it is shorter than MESSAGE_ROOM,
// which every block holds, so it fits the emptied block.
void collect(MessageCapture& into, char* block, std::size_t& used, std::size_t room,
             const char* text, std::size_t size) {
    if (room - used < size) {
        into.make_room(into.owner);
    }
    std::memcpy(block + used, text, size);
    used += size;
}

// Formats a catalogue text with its arguments into `text`; the number of bytes, or -1.
int format_message(char (&text)[MESSAGE_ROOM], const char* catalogue_text, std::va_list args) {
    int length = std::vsnprintf(text, sizeof text, catalogue_text, args);
    return length < 0
               ? -1
               : static_cast<int>(std::min(static_cast<std::size_t>(length), sizeof text - 1));
}

// The message into the thread's copy of its run-log lines, when it has one.
void copy_into_log_copy(const char* text, std::size_t size) {
    if (log_copy == nullptr || log_copy->cut) {
        return;
    }
    if (log_copy->room - log_copy->used < size) {
        log_copy->cut = true;
        return;
    }
    std::memcpy(log_copy->text + log_copy->used, text, size);
    log_copy->used += size;
}

}  // namespace

void print_text(std::FILE* stream, const char* catalogue_text, ...) {
    std::va_list args;
    va_start(args, catalogue_text);
    if (capture != nullptr && stream == stdout) {
        char text[MESSAGE_ROOM];
        int size = format_message(text, catalogue_text, args);
        if (size > 0) {
            collect(*capture, capture->output_text, capture->output_used, capture->rooms.output,
                    text, static_cast<std::size_t>(size));
        }
    } else if (before_run_wide_output()) {
        if (stream == stdout) {
            clear_terminal_line();
        }
        std::vfprintf(stream, catalogue_text, args);
    }
    va_end(args);
}

void log_text(const char* catalogue_text, ...) {
    if (outlog == nullptr) {
        return;
    }
    // Formatted in memory first, so that the line ends that reach the run log are
    // counted, also those of a name that holds one. A catalogue text with its few
    // names and numbers stays far below this room.
    char text[MESSAGE_ROOM];
    std::va_list args;
    va_start(args, catalogue_text);
    int length = format_message(text, catalogue_text, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(length);
    const int64_t line_ends = std::count(text, text + size, '\n');
    copy_into_log_copy(text, size);
    if (capture != nullptr) {
        collect(*capture, capture->log_text, capture->log_used, capture->rooms.log, text, size);
        capture->log_lines += line_ends;
        return;
    }
    if (before_run_wide_output()) {
        std::fwrite(text, 1, size, outlog);
        line_ends_logged += line_ends;
    }
}

CaptureRooms capture_rooms() {
    CaptureRooms rooms{CAPTURED_LOG_ROOM, CAPTURED_OUTPUT_ROOM};
    if constexpr (TEST_BUILD) {
        const char* asked = std::getenv("CAPSIFT_TEST_CAPTURE_ROOM");
        std::size_t room = asked != nullptr ? std::strtoull(asked, nullptr, 10) : 0;
        if (room > 0) {
            room = std::max(room, MESSAGE_ROOM);
            rooms = {std::min(room, rooms.log), std::min(room, rooms.output)};
        }
    }
    return rooms;
}

int64_t run_log_lines() {
    return capture != nullptr ? capture->log_lines : line_ends_logged;
}

void flush_run_log() {
    if (outlog != nullptr && capture == nullptr) {
        std::fflush(outlog);
    }
}

void copy_run_log(RunLogCopy* copy) {
    log_copy = copy;
}

MessageCapture* capture_messages(MessageCapture* into) {
    MessageCapture* before = capture;
    capture = into;
    return before;
}

void release_captured_messages(MessageCapture& from) {
    if (from.output_used > 0) {
        clear_terminal_line();
        std::fwrite(from.output_text, 1, from.output_used, stdout);
    }
    if (outlog != nullptr) {
        std::fwrite(from.log_text, 1, from.log_used, outlog);
        line_ends_logged += from.log_lines;
    }
    from.output_used = 0;
    from.log_used = 0;
    from.log_lines = 0;
}

RunWideOutputGuard guard_run_wide_output(RunWideOutputGuard guard) {
    RunWideOutputGuard before = output_guard;
    output_guard = guard;
    return before;
}

bool before_run_wide_output() {
    // What the guard itself writes does not call it again.
    RunWideOutputGuard guard = output_guard;
    if (guard == nullptr) {
        return true;
    }
    output_guard = nullptr;
    bool go_on = guard();
    output_guard = guard;
    return go_on;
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
