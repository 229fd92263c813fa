// SPDX-License-Identifier: MIT
// The full help text of capsift, the answer to "--help": what capsift does, the usage forms,
// every option of the option table with its default, the exit statuses and where the
// manual is, on standard output. Beside it the usage text of "-help" stays as it is.
#pragma once

#include <cstdio>

namespace capsift {

// Whether "--help" stands anywhere among the arguments after the program name; it is asked
// before the arguments are read, since it wins over all of them.
bool asks_for_full_help(int argc, const char* const* argv);

// Prints the full help text, naming the version, to `stream`.
void print_full_help(std::FILE* stream, const char* version);

}  // namespace capsift
