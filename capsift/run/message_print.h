// SPDX-License-Identifier: MIT
// The two ways capsift prints a catalogue text: to a terminal stream, and to the
// run log. The format is always a text of the catalogue; names go in as arguments.
#pragma once

#include <cstdint>
#include <cstdio>

namespace capsift {

// The run log of the whole run; opened and closed by main only. Null while no run
// log is open: what would go to it is then dropped.
extern std::FILE* outlog;

// Prints a catalogue text with its arguments to a terminal stream.
void print_message(std::FILE* stream, const char* catalogue_text, ...);

// Writes a catalogue text with its arguments to the run log.
void log_message(const char* catalogue_text, ...);

// The number of line ends written to the run log so far in this run: the number of
// the last complete line, by which a line of the run log can be found again.
int64_t run_log_lines();

}  // namespace capsift
