// SPDX-License-Identifier: MIT
// Reading of the command line. An option with a value always consumes the next
// argument, even when that argument is refused because it is itself an option word.
#include "run/options.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "run/bounded_text.h"
#include "run/file_names.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/option_table.h"

namespace capsift {

namespace {

// The words of the table, ended by an empty string, as the token lookup takes them.
constexpr auto option_words = [] {
    std::array<const char*, std::size(option_table) + 1> words{};
    for (std::size_t i = 0; i < std::size(option_table); ++i) {
        words[i] = option_table[i].word;
    }
    words.back() = "";
    return words;
}();

}  // namespace

const char* const* const input_tokens = option_words.data();

namespace {

// Stores the value as text, or refuses it: when it is an option word (missing
// value), when it is empty for a directory, or when it does not fit its buffer.
// Returns 1 when it was refused.
int get_c_string(char* destination, std::size_t capacity, std::size_t room_kept, const char* value,
                 const char* option_word, const char* const* table) {
    if (get_valid_token(value, table) != -1) {
        print_message(stdout, ioerror::value_missing, option_word);
        return 1;
    }
    if (std::strlen(value) + room_kept >= capacity) {
        print_message(stdout, limiterror::argument_too_long, option_word);
        return 1;
    }
    // Cannot fail: the value was measured against the buffer above.
    static_cast<void>(join_texts(destination, capacity, {value}));
    return 0;
}

// Decimal conversion in the manner of atol: leading blanks, an optional sign, digits
// up to the first other character; no digits gives 0. Out of range it clamps.
int32_t to_long_like_atol(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) {
            magnitude = int64_t{INT32_MAX} + 1;
        }
    }
    int64_t value = negative ? -magnitude : magnitude;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int get_long(int32_t& destination, const char* value, const char* option_word,
             const char* const* table) {
    if (get_valid_token(value, table) != -1) {
        print_message(stdout, ioerror::value_missing, option_word);
        return 1;
    }
    destination = to_long_like_atol(value);
    return 0;
}

int read_directory(char (&directory)[TEXT_BUFFER_SIZE], const char* value,
                   const char* option_word) {
    int refused = 1;
    if (value[0] == '\0') {
        // An empty directory would become the file-system root once "/" is appended.
        print_message(stdout, ioerror::value_missing, option_word);
    } else {
        std::size_t room_for_slash = std::string_view{value}.ends_with('/') ? 0 : 1;
        refused = get_c_string(directory, TEXT_BUFFER_SIZE, room_for_slash, value, option_word,
                               input_tokens);
    }
    // Cannot fail: a value that left no room for the "/" was refused, and the default
    // ends in one.
    static_cast<void>(standardize_dir_path(directory));
    return refused;
}

// An empty value would stand for no summary, or no sizing, at all, so it is refused like
// a missing value instead of being taken silently.
int read_non_empty_value(char (&destination)[TEXT_BUFFER_SIZE], const char* value,
                         const char* option_word) {
    if (value[0] == '\0') {
        print_message(stdout, ioerror::value_missing, option_word);
        return 1;
    }
    return get_c_string(destination, TEXT_BUFFER_SIZE, 0, value, option_word, input_tokens);
}

// The trace file named by the user is opened as named.
int read_trace_filename(FilenamesInfo& names, const char* value, const char* option_word) {
    if (get_c_string(names.trace_filename, TEXT_BUFFER_SIZE, 0, value, option_word, input_tokens) !=
        0) {
        return 1;
    }
    names.trace_filename_given = true;
    return 0;
}

// The number of "-j": decimal digits alone, from 0 to MAX_THREADS; anything else is
// refused, and the number stays as it was. Returns 1 when it was refused.
// A number from `low` to `high` in decimal digits alone, into `number`; anything else is
// refused with its message and leaves `number` as it was. Returns 1 when refused.
int read_bounded_number(int32_t& number, const char* value, const char* option_word, int32_t low,
                        int32_t high) {
    if (get_valid_token(value, input_tokens) != -1) {
        print_message(stdout, ioerror::value_missing, option_word);
        return 1;
    }
    int64_t read = 0;
    const char* digit = value;
    for (; std::isdigit(static_cast<unsigned char>(*digit)) && read <= high; ++digit) {
        read = read * 10 + (*digit - '0');
    }
    if (digit == value || *digit != '\0' || read < low || read > high) {
        print_message(stdout, limiterror::value_out_of_range, option_word, low, high);
        return 1;
    }
    number = static_cast<int32_t>(read);
    return 0;
}

// Acts on one option; `value` is the argument after an option that takes a value, and
// null for one that stands alone. Returns 1 when "-files" must end the run.
int read_option(OptionNumber option, const char* value, FilenamesInfo& names, Parameters& settings,
                RunSwitches& switches) {
    const char* word = option_table[option].word;
    switch (option) {
        case IABI:
            switches.refused +=
                get_c_string(names.ABI_filename, TEXT_BUFFER_SIZE, 0, value, word, input_tokens);
            return 0;
        case IDPATH:
            switches.refused += read_directory(names.input_dir_fullpath, value, word);
            return 0;
        case ODPATH:
            switches.refused += read_directory(names.output_dir_fullpath, value, word);
            return 0;
        case OTRACE:
            switches.refused += read_trace_filename(names, value, word);
            return 0;
        case IFEXT:
            switches.refused += get_c_string(names.input_file_extension, EXTENSION_BUFFER_SIZE, 0,
                                             value, word, input_tokens);
            names.input_file_extension_length =
                static_cast<int32_t>(std::strlen(names.input_file_extension));
            return 0;
        case OFEXT:
            switches.refused += get_c_string(names.output_file_extension, EXTENSION_BUFFER_SIZE, 0,
                                             value, word, input_tokens);
            return 0;
        case FILES:
            switches.refused +=
                get_c_string(settings.filespar, TEXT_BUFFER_SIZE, 0, value, word, input_tokens);
            return get_files_parameters(settings);
        case TRNN:
            switches.refused += get_long(names.maxtrnnumber, value, word, input_tokens);
            return 0;
        case SUMMARY:
            switches.refused += read_non_empty_value(names.summary_filename, value, word);
            return 0;
        case SIZE:
            switches.refused += read_non_empty_value(names.size_standard, value, word);
            return 0;
        case PEAKS:
            switches.refused += read_non_empty_value(names.peaks_filename, value, word);
            return 0;
        case ALLELES:
            switches.refused += read_non_empty_value(names.allele_panel, value, word);
            return 0;
        case GENOTYPES:
            switches.refused += read_non_empty_value(names.genotypes_filename, value, word);
            return 0;
        case LADDER:
            switches.refused += read_non_empty_value(names.ladder_filename, value, word);
            return 0;
        case REPORT:
            switches.refused += read_non_empty_value(names.report_filename, value, word);
            return 0;
        case THREADS:
            switches.refused += read_bounded_number(switches.threads, value, word, 0, MAX_THREADS);
            return 0;
        case MIN_HEIGHT:
            switches.refused +=
                read_bounded_number(settings.min_peak_height, value, word, 1, MAX_PEAK_HEIGHT);
            return 0;
        case FIRST_SCAN:
            switches.refused +=
                read_bounded_number(settings.first_scan, value, word, 0, MAX_FIRST_SCAN);
            return 0;
        case TRACEOFF:
            settings.traceoff = 0;
            return 0;
        case TRN:
            switches.trancheflag = true;
            return 0;
        case RECURSIVE:
            switches.recursiveflag = true;
            return 0;
        case BATCH:
            switches.batchflag = true;
            return 0;
        case STRICT:
            switches.strictflag = true;
            return 0;
        case VERSION:
        case VERSION_LONG:
            switches.versionflag = true;
            return 0;
        case HELP:
        case H:
            switches.helpflag = true;
            return 0;
        case HELP_LONG:
            // Answered before the arguments are read (asks_for_full_help).
            return 0;
        case OPTION_COUNT:
            break;
    }
    return 0;
}

// Takes `part` off the front of `rest`; false when `rest` does not start with it.
constexpr bool consume(std::string_view& rest, std::string_view part) {
    if (!rest.starts_with(part)) {
        return false;
    }
    rest.remove_prefix(part.size());
    return true;
}

constexpr bool files_line_names_its_digits(std::string_view rest) {
    constexpr std::size_t count = std::size(files_digits);
    const char count_digit[] = {static_cast<char>('0' + count), '\0'};
    if (!consume(rest, " -files [")) {
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (!consume(rest, "1")) {
            return false;
        }
    }
    if (!consume(rest, "] vector size = ") || !consume(rest, count_digit) || !consume(rest, " /")) {
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (!consume(rest, files_digits[k].name) || !consume(rest, k + 1 < count ? " " : "/")) {
            return false;
        }
    }
    return rest == "\n";
}

}  // namespace

// The usage text is printed unchecked, line by line: line 0 takes the program name,
// the other lines nothing.
static_assert(message_format::fills<const char*>(help_msg_info[0]));
static_assert([] {
    for (std::size_t i = 1; i < std::size(help_msg_info); ++i) {
        if (!message_format::fills<>(help_msg_info[i])) {
            return false;
        }
    }
    return true;
}());

// The usage line of "-files" shows one "1" for each of its digits, their count and the
// names of their flags in the order of the digits.
static_assert(std::size(files_digits) < 10 && files_line_names_its_digits(help_msg_info[8]));

void get_help_msg_info(const char* program_name, const char* const* table) {
    print_text(stderr, table[0], program_name);
    for (int i = 1; table[i][0] != '\0'; ++i) {
        print_text(stderr, table[i]);
    }
}

int read_arguments(int argc, const char* const* argv, FilenamesInfo& names, Parameters& settings,
                   RunSwitches& switches) {
    int i = 1;
    while (i < argc) {
        int32_t number = get_valid_token(argv[i], input_tokens);
        if (number < 0) {
            print_message(stdout, ioerror::unrecognized_argument, argv[i]);
            ++switches.unrecognized;
            i += 1;
        } else if (const OptionRow& option = option_table[number];
                   option.kind == OptionKind::stands_alone) {
            // An option that stands alone never ends the run.
            static_cast<void>(read_option(option.number, nullptr, names, settings, switches));
            i += 1;
        } else {
            if (i + 1 >= argc) {
                print_message(stdout, ioerror::value_missing, option.word);
                ++switches.refused;
            } else if (read_option(option.number, argv[i + 1], names, settings, switches) != 0) {
                return 1;
            }
            i += 2;
        }
    }
    return 0;
}

}  // namespace capsift
