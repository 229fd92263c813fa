// SPDX-License-Identifier: MIT
// A run-wide table file that the user names (the summary table, the peak table, the
// run's report): emptied or created at the start of the run through the file services,
// which refuse a link, a FIFO or a device in its place, and written without a buffer of
// the stream's, so that whatever is handed to it is in the file. Its text is handed
// over in whole lines: a part that did not reach the file whole (a full disk) is taken
// back, the file cut to its last whole line, and nothing more is written to it, so that
// the file only ever holds whole lines.
#pragma once

#include <cstdint>
#include <cstdio>

#include "record/text_output.h"

namespace capsift {

struct TableFile {
    // Its block: text put here reaches the file through the table, which counts it.
    TextOutput out;
    std::FILE* file;    // null when no file is written
    int64_t handed;     // bytes handed to the file
    int64_t whole;      // bytes of the whole lines in the file
    bool write_failed;  // a part did not reach the file in full
};

// Opens the file at `path` with `block` (TEXT_OUTPUT_BLOCK bytes) as its text block.
// Returns 1, after "Cannot open %s output file." with the path on standard output, when
// it cannot be opened. The path and the block must stay valid until it is closed.
[[nodiscard]] int open_table_file(TableFile& table, const char* path, char* block);

// Whether text goes to the file: one is open, and nothing of it has been lost.
bool table_written(const TableFile& table);

// Hands what the block holds to the file, which ends in whole lines; a part that did not
// reach it whole is taken back, and the file is written no further.
void end_table_lines(TableFile& table);

// Closes the file. Returns 1, after "Error writing %s file." with its path on standard
// output, when anything could not be written in full; 0 also when no file is open.
[[nodiscard]] int close_table_file(TableFile& table);

}  // namespace capsift
