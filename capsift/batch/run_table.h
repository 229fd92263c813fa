// SPDX-License-Identifier: MIT
// A run-wide table that the user names ("-summary", "-genotypes"): opened through the
// file services as a name the user gave, unbuffered, so that each line reaches the file
// in one write when it is ended; a line that did not reach the file whole (a full disk)
// is taken back, the file cut to its last whole line, and no line follows it, so that
// the file only ever holds whole lines.
#pragma once

#include <cstdint>

#include "record/text_output.h"

namespace capsift {

struct RunTable {
    TextOutput out;     // the open table; `out.file` is null when none is written
    bool write_failed;  // a line did not reach the file in full
    int64_t whole;      // bytes of the whole lines in the file
};

// Empties or creates the table at `path` (which must stay valid until it is closed);
// its lines are formatted in `block`, of TEXT_OUTPUT_BLOCK bytes. Returns 1, after
// "Cannot open %s output file." with the path on standard output, when it cannot be
// opened.
[[nodiscard]] int open_run_table(RunTable& table, const char* path, char* block);

// Whether lines go to the table: one is open, and no line of it has been lost.
bool run_table_writing(const RunTable& table);

// Hands the line formatted in the block to the file, whole.
void end_run_table_line(RunTable& table);

// Closes the table. Returns 1, after "Error writing %s file." with its path on
// standard output, when a line could not be written in full; 0 also when none is open.
[[nodiscard]] int close_run_table(RunTable& table);

}  // namespace capsift
