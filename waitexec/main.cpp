// SPDX-License-Identifier: MIT
// waitexec: started by another process with a time-out in milliseconds and the path of a program,
// it waits for that process (its parent) to end and then runs the program once. If the parent is
// still running when the time-out is used up it prints "Timed out." and runs nothing. Messages are
// written to standard output without a line end (but the usage that "--help" asks for); the exit
// status does not reflect the result of the program that was run, and a standard output whose
// reader has gone does not change it.
#include <cstdio>

#include "launcher.h"
#include "process_table.h"

namespace {

constexpr const char* USAGE_MESSAGE =
    "This program requires a timeout parameter and a path to execute parameter";
constexpr const char* TIMED_OUT_MESSAGE = "Timed out.";
constexpr const char* DOUBLE_QUOTE_MESSAGE =
    "The path to execute contains a double quote, which no file name can hold.";
constexpr const char* PERCENT_SIGN_MESSAGE =
    "The path to execute contains a percent sign, which the command interpreter would expand.";
constexpr const char* NO_PARENT_MESSAGE =
    "This process is not in the process list, so there is no parent to wait for.";

// "--help" alone: the usage, as for any call with too few arguments, but with its line
// ended, since a person asked for it at a prompt.
bool asks_for_help(int argc, ArgChar** argv) {
    static constexpr ArgChar help[] = {'-', '-', 'h', 'e', 'l', 'p', 0};
    if (argc != 2) {
        return false;
    }
    const ArgChar* word = argv[1];
    int i = 0;
    while (help[i] != 0 && word[i] == help[i]) {
        ++i;
    }
    return help[i] == 0 && word[i] == 0;
}

const char* refusal_message(PathRefusal refusal) {
    switch (refusal) {
        case PathRefusal::double_quote:
            return DOUBLE_QUOTE_MESSAGE;
        case PathRefusal::percent_sign:
            return PERCENT_SIGN_MESSAGE;
        case PathRefusal::none:
            break;
    }
    return nullptr;
}

int launch(int argc, ArgChar** argv) {
    keep_running_on_broken_pipe();
    if (argc < 3) {
        std::fputs(USAGE_MESSAGE, stdout);
        if (asks_for_help(argc, argv)) {
            std::fputc('\n', stdout);
        }
        return 1;
    }
    const std::int32_t timeout_ms = decimal_to_int32(argv[1]);
    const ArgChar* path = argv[2];
    if (const char* refusal = refusal_message(program_path_refusal(path))) {
        std::fputs(refusal, stdout);
        return 1;
    }
    const OwnParent parent = find_own_parent();
    if (parent.at_start == ParentAtStart::unseen) {
        std::fputs(NO_PARENT_MESSAGE, stdout);
        return 1;
    }
    if (wait_for_parent_exit(parent, timeout_ms) == WaitOutcome::timed_out) {
        std::fputs(TIMED_OUT_MESSAGE, stdout);
        return 0;
    }
    run_program(path);
    return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return launch(argc, argv);
}
#else
int main(int argc, char** argv) {
    return launch(argc, argv);
}
#endif
