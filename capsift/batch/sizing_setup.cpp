// SPDX-License-Identifier: MIT
// The reading of "-size" at the start of a run. A value that is neither "auto" nor the
// name of a built-in standard is the path of a file of sizes, read whole into a buffer
// of its own that is larger than any file of sizes of a standard can be.
#include "batch/sizing_setup.h"

#include <cstring>
#include <string_view>

#include "run/message_print.h"
#include "run/messages.h"
#include "sizing/sizes_file.h"
#include "system/file_services.h"

namespace capsift {

namespace {

// A line of a size takes some ten bytes; comments make a file larger, not this large.
constexpr int64_t SIZES_FILE_CAPACITY = 65536;

// The file's name as the summary reports the standard: the value as given, which fits.
static_assert(STANDARD_NAME_SIZE >= TEXT_BUFFER_SIZE);
void name_standard(StandardFragments& standard, const char* value) {
    std::size_t n = std::strlen(value);
    std::memcpy(standard.name, value, n);
    standard.name[n] = '\0';
}

int read_sizes_file(const char* path, StandardFragments& standard) {
    static uint8_t text[SIZES_FILE_CAPACITY];
    int64_t high_water = 0;
    int64_t n = read_file_into(path, text, SIZES_FILE_CAPACITY, high_water);
    if (n < 0) {
        print_message(stdout, ioerror::cannot_open_input, path);
        return 1;
    }
    int32_t line = 0;
    std::string_view content(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n));
    switch (n == SIZES_FILE_CAPACITY ? SizesFileError::wrong_count
                                     : parse_sizes(content, standard, line)) {
        case SizesFileError::none:
            name_standard(standard, path);
            return 0;
        case SizesFileError::not_a_size:
            print_message(stdout, sizingerror::not_a_size, line, path);
            return 1;
        case SizesFileError::do_not_rise:
            print_message(stdout, sizingerror::sizes_do_not_rise, line, path);
            return 1;
        case SizesFileError::wrong_count:
            break;
    }
    print_message(stdout, sizingerror::size_count, path, MIN_FILE_SIZES, MAX_STANDARD_FRAGMENTS);
    return 1;
}

int choose_standard(const char* value, SizingRequest& request) {
    request.automatic = std::string_view(value) == "auto";
    if (request.automatic || resolve_standard_name(value, request.standard) == 0) {
        return 0;
    }
    return read_sizes_file(value, request.standard);
}

}  // namespace

int prepare_sizing(CollectedS& context) {
    Fsa& fsa = context.fsa;
    const char* value = fsa.filenames.size_standard;
    if (value[0] == '\0') {
        return 0;
    }
    SizingRun& sizing = context.sizing;
    if (choose_standard(value, sizing.request) != 0) {
        return 1;
    }
    if (make_ComputedPeaks(fsa.computed_peaks) != 0 || make_sizing_work(sizing.work) != 0) {
        print_message(stdout, limiterror::no_run_context);
        return 1;
    }
    sizing.on = true;
    fsa.parameters.abicpeakout = 1;
    return 0;
}

}  // namespace capsift
