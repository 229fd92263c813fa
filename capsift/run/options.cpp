// SPDX-License-Identifier: MIT
// Reading of the command line. An option with a value always consumes the next
// argument, even when that argument is refused because it is itself an option word.
#include "run/options.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "run/bounded_text.h"
#include "run/file_names.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

enum OptionNumber : int32_t {
    IABI,
    IDPATH,
    ODPATH,
    OTRACE,
    IFEXT,
    OFEXT,
    FILES,
    TRNN,
    TRACEOFF,
    TRN,
    RECURSIVE,
    BATCH,
    HELP,
    H,
    SUMMARY,
    STRICT,
    VERSION,
    VERSION_LONG,
    HELP_LONG,
    THREADS,
};

// Stores the value as text, or refuses it: when it is an option word (missing
// value), when it is empty for a directory, or when it does not fit its buffer.
void get_c_string(char* destination, std::size_t capacity, std::size_t room_kept, const char* value,
                  const char* option_word, const char* const* table) {
    if (get_valid_token(value, table) != -1) {
        print_message(stdout, ioerror::value_missing, option_word);
        return;
    }
    if (std::strlen(value) + room_kept >= capacity) {
        print_message(stdout, limiterror::argument_too_long, option_word);
        return;
    }
    join_texts(destination, capacity, {value});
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

void get_long(int32_t& destination, const char* value, const char* option_word,
              const char* const* table) {
    if (get_valid_token(value, table) != -1) {
        print_message(stdout, ioerror::value_missing, option_word);
        return;
    }
    destination = to_long_like_atol(value);
}

void read_directory(char (&directory)[TEXT_BUFFER_SIZE], const char* value,
                    const char* option_word) {
    if (value[0] == '\0') {
        // An empty directory would become the file-system root once "/" is appended.
        print_message(stdout, ioerror::value_missing, option_word);
    } else {
        std::size_t room_for_slash = std::string_view{value}.ends_with('/') ? 0 : 1;
        get_c_string(directory, TEXT_BUFFER_SIZE, room_for_slash, value, option_word, input_tokens);
    }
    standardize_dir_path(directory);
}

// An empty name would stand for no summary at all, so it is refused like a missing
// value instead of being taken silently.
void read_summary_filename(char (&destination)[TEXT_BUFFER_SIZE], const char* value,
                           const char* option_word) {
    if (value[0] == '\0') {
        print_message(stdout, ioerror::value_missing, option_word);
        return;
    }
    get_c_string(destination, TEXT_BUFFER_SIZE, 0, value, option_word, input_tokens);
}

// The number of "-j": decimal digits alone, from 0 to MAX_THREADS; anything else is
// refused and the number stays as it was.
void read_thread_count(int32_t& threads, const char* value, const char* option_word) {
    if (get_valid_token(value, input_tokens) != -1) {
        print_message(stdout, ioerror::value_missing, option_word);
        return;
    }
    int32_t number = 0;
    const char* digit = value;
    for (; std::isdigit(static_cast<unsigned char>(*digit)) && number <= MAX_THREADS; ++digit) {
        number = number * 10 + (*digit - '0');
    }
    if (digit == value || *digit != '\0' || number > MAX_THREADS) {
        print_message(stdout, limiterror::value_out_of_range, option_word, 0, MAX_THREADS);
        return;
    }
    threads = number;
}

bool takes_value(int32_t option) {
    return (option >= IABI && option <= TRNN) || option == SUMMARY || option == THREADS;
}

// Acts on an option that takes a value. Returns 1 when "-files" must end the run.
int read_value_option(int32_t option, const char* value, FilenamesInfo& names,
                      Parameters& settings) {
    const char* word = input_tokens[option];
    switch (option) {
        case IABI:
            get_c_string(names.ABI_filename, TEXT_BUFFER_SIZE, 0, value, word, input_tokens);
            return 0;
        case IDPATH:
            read_directory(names.input_dir_fullpath, value, word);
            return 0;
        case ODPATH:
            read_directory(names.output_dir_fullpath, value, word);
            return 0;
        case OTRACE:
            get_c_string(names.trace_filename, TEXT_BUFFER_SIZE, 0, value, word, input_tokens);
            return 0;
        case IFEXT:
            get_c_string(names.input_file_extension, EXTENSION_BUFFER_SIZE, 0, value, word,
                         input_tokens);
            names.input_file_extension_length =
                static_cast<int32_t>(std::strlen(names.input_file_extension));
            return 0;
        case OFEXT:
            get_c_string(names.output_file_extension, EXTENSION_BUFFER_SIZE, 0, value, word,
                         input_tokens);
            return 0;
        case FILES:
            get_c_string(settings.filespar, TEXT_BUFFER_SIZE, 0, value, word, input_tokens);
            return get_files_parameters(settings);
        case TRNN:
            get_long(names.maxtrnnumber, value, word, input_tokens);
            return 0;
        default:
            read_summary_filename(names.summary_filename, value, word);
            return 0;
    }
}

void read_switch_option(int32_t option, Parameters& settings, RunSwitches& switches) {
    switch (option) {
        case TRACEOFF:
            settings.traceoff = 0;
            break;
        case TRN:
            switches.trancheflag = true;
            break;
        case RECURSIVE:
            switches.recursiveflag = true;
            break;
        case BATCH:
            switches.batchflag = true;
            break;
        case STRICT:
            switches.strictflag = true;
            break;
        case VERSION:
        case VERSION_LONG:
            switches.versionflag = true;
            break;
        default:
            switches.helpflag = true;
            break;
    }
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
        int32_t option = get_valid_token(argv[i], input_tokens);
        if (takes_value(option)) {
            if (i + 1 >= argc) {
                print_message(stdout, ioerror::value_missing, input_tokens[option]);
            } else if (option == THREADS) {
                read_thread_count(switches.threads, argv[i + 1], input_tokens[option]);
            } else if (read_value_option(option, argv[i + 1], names, settings) != 0) {
                return 1;
            }
            i += 2;
        } else if (option >= TRACEOFF) {
            read_switch_option(option, settings, switches);
            i += 1;
        } else {
            print_message(stdout, ioerror::unrecognized_argument, argv[i]);
            ++switches.unrecognized;
            i += 1;
        }
    }
    return 0;
}

}  // namespace capsift
