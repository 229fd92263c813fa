// SPDX-License-Identifier: MIT
// The reading of "-size" at the start of a run. "auto" and "list" are words of their own;
// a value that names an existing entry, or holds a path separator, is a file of sizes,
// read whole into a buffer of its own that is larger than any file of sizes of a standard
// can be; anything else must name a built-in standard as "-size list" lists them, so that
// a mistyped file name is refused instead of being read as a standard that its text
// happens to contain.
#include "batch/sizing_setup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "run/message_print.h"
#include "run/messages.h"
#include "sizing/local_southern.h"
#include "sizing/sizes_file.h"
#include "system/file_services.h"

namespace capsift {

namespace {

// A line of a size takes some ten bytes; comments make a file larger, not this large.
constexpr int32_t SIZES_FILE_CAPACITY = 65536;

// The file's name as the summary reports the standard: the value as given, which fits.
static_assert(STANDARD_NAME_SIZE >= TEXT_BUFFER_SIZE);
void name_standard(StandardFragments& standard, const char* value) {
    std::size_t n = std::strlen(value);
    std::memcpy(standard.name, value, n);
    standard.name[n] = '\0';
}

int refuse_sizes(SizesFileError error, int32_t line, const char* path) {
    switch (error) {
        case SizesFileError::none:
            return 0;
        case SizesFileError::not_a_size:
            print_message(stdout, sizingerror::not_a_size, line, path);
            return 1;
        case SizesFileError::do_not_rise:
            print_message(stdout, sizingerror::sizes_do_not_rise, line, path);
            return 1;
        case SizesFileError::line_too_long:
            print_message(stdout, sizingerror::sizes_line_too_long, line, path, MAX_SIZES_LINE);
            return 1;
        case SizesFileError::wrong_count:
            break;
    }
    print_message(stdout, sizingerror::size_count, path, MIN_FILE_SIZES, MAX_STANDARD_FRAGMENTS);
    return 1;
}

// A file larger than the buffer: the line that the buffer cuts is too long when the
// buffer already holds more of it than a line may have, else the file is too large.
int refuse_cut_file(std::string_view whole_lines, std::string_view cut_line, const char* path) {
    if (cut_line.size() > static_cast<std::size_t>(MAX_SIZES_LINE)) {
        auto line = static_cast<int32_t>(std::count(whole_lines.begin(), whole_lines.end(), '\n'));
        print_message(stdout, sizingerror::sizes_line_too_long, line + 1, path, MAX_SIZES_LINE);
    } else {
        print_message(stdout, sizingerror::sizes_file_too_large, path, SIZES_FILE_CAPACITY);
    }
    return 1;
}

// The sizes of the file; its whole lines are read first, so that what is wrong with one
// of them is told before the file's size.
int read_sizes_file(const char* path, StandardFragments& standard) {
    static uint8_t text[SIZES_FILE_CAPACITY + 1];
    int64_t high_water = 0;
    int64_t n = read_file_into(path, text, SIZES_FILE_CAPACITY + 1, high_water);
    if (n < 0) {
        print_message(stdout, ioerror::cannot_open_input, path);
        return 1;
    }
    std::string_view content(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n));
    bool cut = n > SIZES_FILE_CAPACITY;
    std::string_view whole_lines = cut ? content.substr(0, content.rfind('\n') + 1) : content;
    int32_t line = 0;
    SizesFileError error = parse_sizes(whole_lines, standard, line);
    if (cut && (error == SizesFileError::none || error == SizesFileError::wrong_count)) {
        return refuse_cut_file(whole_lines, content.substr(whole_lines.size()), path);
    }
    if (refuse_sizes(error, line, path) != 0) {
        return 1;
    }
    name_standard(standard, path);
    return 0;
}

// The names of the built-in standards, ", " between them.
const char* built_in_names() {
    static char names[1024];
    std::size_t used = 0;
    for (const BuiltInStandard& b : built_in_standards()) {
        std::string_view separator = used == 0 ? "" : ", ";
        if (used + separator.size() + b.name.size() < sizeof names) {
            used += separator.copy(names + used, separator.size());
            used += b.name.copy(names + used, b.name.size());
        }
    }
    names[used] = '\0';
    return names;
}

// Whether `value` is `name`, case and blanks aside.
bool same_name(std::string_view value, std::string_view name) {
    std::size_t at = 0;
    for (char c : value) {
        if (c == ' ' || c == '\t') {
            continue;
        }
        char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (at == name.size() || name[at++] != upper) {
            return false;
        }
    }
    return at == name.size();
}

// A built-in standard as the user names it: a name of "-size list", and after it a
// fragment to leave out ("-250") or a range ("(60-600)"), as the summary would report it.
int given_standard(const char* value, StandardFragments& standard) {
    if (resolve_standard_name(value, standard) != 0 || !same_name(value, standard.name)) {
        print_message(stdout, sizingerror::unknown_given_standard, value, built_in_names());
        return 1;
    }
    if (standard.count < MIN_CURVE_POINTS) {
        print_message(stdout, sizingerror::too_few_fragments, value, standard.count,
                      MIN_CURVE_POINTS);
        return 1;
    }
    return 0;
}

bool names_a_file(const char* value) {
    EntryKind kind{};
    return std::strpbrk(value, "/\\") != nullptr || query_entry_kind(value, kind);
}

int choose_standard(const char* value, SizingRequest& request) {
    request.automatic = std::string_view(value) == "auto";
    if (request.automatic) {
        return 0;
    }
    return names_a_file(value) ? read_sizes_file(value, request.standard)
                               : given_standard(value, request.standard);
}

// "-size list": every built-in standard, its fragments and names that files carry for it,
// a line each on standard output.
void list_standards() {
    std::fputs("standard\tfragments (bp)\tnames in sample files\n", stdout);
    for (const BuiltInStandard& b : built_in_standards()) {
        std::fwrite(b.name.data(), 1, b.name.size(), stdout);
        const char* separator = "\t";
        for (double size : b.fragments) {
            if (std::find(b.left_out.begin(), b.left_out.end(), size) == b.left_out.end()) {
                std::fprintf(stdout, "%s%g", separator, size);
                separator = " ";
            }
        }
        std::fputc('\t', stdout);
        std::fwrite(b.file_names.data(), 1, b.file_names.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace

int prepare_sizing(CollectedS& context) {
    Fsa& fsa = context.fsa;
    const char* value = fsa.filenames.size_standard;
    if (value[0] == '\0') {
        return -1;
    }
    if (std::string_view(value) == "list") {
        list_standards();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    SizingRun& sizing = context.sizing;
    if (choose_standard(value, sizing.request) != 0) {
        return 1;
    }
    if (make_ComputedPeaks(fsa.computed_peaks) != 0 || make_sizing_work(sizing.work) != 0) {
        print_message(stdout, limiterror::no_run_context);
        return 1;
    }
    sizing.request.min_height = fsa.parameters.min_peak_height;
    sizing.request.first_position = fsa.parameters.first_scan;
    sizing.on = true;
    fsa.parameters.abicpeakout = 1;
    return -1;
}

}  // namespace capsift
