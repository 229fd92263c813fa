// SPDX-License-Identifier: MIT
// The two ways capsift prints a catalogue text: to a terminal stream, and to the
// run log; and the start and end stamps of a run, which go to both. The format is
// always a text of the catalogue; names go in as arguments. A call names its text
// (`tagerror::not_found`) and the build checks the arguments against the text's "%s"
// and "%d" fields; a text picked at run time from a table goes through the unchecked
// forms, and its table is checked where it is declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <type_traits>

#include "run/messages.h"

namespace capsift {

// The run log of the whole run; opened and closed by main only. Null while no run
// log is open: what would go to it is then dropped.
extern std::FILE* outlog;

namespace message_format {

// Never defined: reached in a constant evaluation, it stops the build there.
void arguments_do_not_match_the_catalogue_text();

template <class T>
inline constexpr bool is_text = std::is_same_v<T, const char*> || std::is_same_v<T, char*>;

// What printf reads as an int after the default promotions.
template <class T>
inline constexpr bool is_number =
    std::is_integral_v<T> && !std::is_same_v<T, bool> &&
    (sizeof(T) < sizeof(int) || (sizeof(T) == sizeof(int) && std::is_signed_v<T>));

// Whether the arguments fill the fields of `text` in order, a text for each "%s" and
// a number for each "%d"; "%%" takes none, and any other field is refused.
template <class... Args>
constexpr bool fills(const char* text) {
    constexpr bool texts[] = {is_text<Args>..., false};
    constexpr bool numbers[] = {is_number<Args>..., false};
    std::size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        if (*p == '%') {
            continue;
        }
        bool filled = n < sizeof...(Args) && ((*p == 's' && texts[n]) || (*p == 'd' && numbers[n]));
        if (!filled) {
            return false;
        }
        ++n;
    }
    return n == sizeof...(Args);
}

// Whether a table's texts take no argument.
template <class Name, std::size_t N>
constexpr bool take_no_argument(const MessageRow<Name> (&table)[N]) {
    for (const MessageRow<Name>& row : table) {
        if (!fills<>(row.text)) {
            return false;
        }
    }
    return true;
}

}  // namespace message_format

// A named catalogue text whose fields the arguments `Args` fill; made at compile time.
template <class... Args>
struct CatalogueText {
    template <class Name>
    consteval CatalogueText(Name name) : text(catalogue_text(name)) {
        if (!message_format::fills<Args...>(text)) {
            message_format::arguments_do_not_match_the_catalogue_text();
        }
    }
    const char* text;
};

// Prints a catalogue text, named, with its arguments to a terminal stream; to standard
// output after clearing the terminal line (run/terminal_line.h).
void print_text(std::FILE* stream, const char* catalogue_text, ...);
template <class... Args>
void print_message(std::FILE* stream, std::type_identity_t<CatalogueText<Args...>> message,
                   Args... args) {
    print_text(stream, message.text, args...);
}

// Writes a catalogue text, named, with its arguments to the run log.
void log_text(const char* catalogue_text, ...);
template <class... Args>
void log_message(std::type_identity_t<CatalogueText<Args...>> message, Args... args) {
    log_text(message.text, args...);
}

// The number of line ends written to the run log so far in this run: the number of
// the last complete line, by which a line of the run log can be found again. On a
// thread that collects its messages, the line ends collected.
int64_t run_log_lines();

// Room for one formatted message, its closing zero included: what does not fit is cut
// there. The longest catalogue text with two names of a full path buffer each needs well
// under a kilobyte.
inline constexpr std::size_t MESSAGE_ROOM = 4096;

// What a worker of a parallel run collects of one sample for standard output and the
// run log, in blocks of its own made once at start, until the thread that commits the
// run's samples in order hands it to the streams. A block always holds the largest
// message, so that a message always fits once the block is emptied.
inline constexpr std::size_t CAPTURED_LOG_ROOM = 65536;
inline constexpr std::size_t CAPTURED_OUTPUT_ROOM = 16384;
static_assert(CAPTURED_LOG_ROOM >= MESSAGE_ROOM && CAPTURED_OUTPUT_ROOM >= MESSAGE_ROOM);

// The room of each block: the sizes above, or in a test build the room that the
// environment's CAPSIFT_TEST_CAPTURE_ROOM gives, but never less than MESSAGE_ROOM, so that
// the tests reach the partial commits that full-size blocks seldom need.
struct CaptureRooms {
    std::size_t log;
    std::size_t output;
};
CaptureRooms capture_rooms();

struct MessageCapture {
    char* log_text;  // `rooms.log` bytes
    std::size_t log_used;
    int64_t log_lines;  // line ends among them
    char* output_text;  // `rooms.output` bytes, for standard output
    std::size_t output_used;
    CaptureRooms rooms;
    // Called with `owner` when a message does not fit in what is left: it must have the
    // capture released in the run's order (release_captured_messages), which empties it.
    void (*make_room)(void* owner);
    void* owner;
};

// From now on the messages of the calling thread to standard output and to the run log
// go to `capture`; with null, to the streams again. Returns where they went before.
MessageCapture* capture_messages(MessageCapture* capture);

// Hands what the capture holds to standard output and the run log, counting the run
// log's lines, and empties it.
void release_captured_messages(MessageCapture& capture);

// A copy of the run-log lines that the calling thread writes, for the run's report,
// which shows each sample's lines beside it: whole lines, as many as fit in `room`.
struct RunLogCopy {
    char* text;  // `room` bytes
    std::size_t room;
    std::size_t used;
    bool cut;  // a line did not fit, nor does any after it
};

// From now on the run-log lines of the calling thread are also copied into `copy`; with
// null, no longer.
void copy_run_log(RunLogCopy* copy);

// Set by a parallel run for the thread that drives it (null to end): called before that
// thread itself writes to standard output, the run log or the summary table, so that
// what the workers collected for the samples before comes first. False when the run has
// ended early: the thread's own output is then dropped, as a one-thread run would not
// have got so far. Returns the guard before.
using RunWideOutputGuard = bool (*)();
RunWideOutputGuard guard_run_wide_output(RunWideOutputGuard guard);
bool before_run_wide_output();

// Hands the run log's lines to the file, at the end of every sample, so that a full
// disk shows while the run goes on and no more than one sample's lines wait in memory.
void flush_run_log();

// Room for the text of a time stamp, also of a broken-down time out of its ranges.
inline constexpr std::size_t TIME_STAMP_ROOM = 64;

// Formats a broken-down local time in the 24-character ctime layout,
// "Www Mmm dd hh:mm:ss yyyy" with the day padded with a blank, and a line end. Returns
// false, with an empty text, when its weekday or month is out of range.
bool format_time_stamp(const std::tm& local, char (&text)[TIME_STAMP_ROOM]);

// Writes the local time as formatted above, first to standard output, then to the run
// log. Writes nothing when the time is unavailable.
void write_time_stamp();

// Closes the run log. Returns 1 when any of its bytes could not be written during the
// whole run (the stream keeps its error state), else 0.
[[nodiscard]] int close_run_log();

}  // namespace capsift
