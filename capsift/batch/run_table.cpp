// SPDX-License-Identifier: MIT
// The opening, the whole lines and the closing of a run-wide table. Nothing here
// allocates: the caller's block lives as long as the run.
#include "batch/run_table.h"

#include <cstdio>

#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

int open_run_table(RunTable& table, const char* path, char* block) {
    // The file stays null until the open succeeds, so after a failed open the table counts as not
    // open and closing it returns 0.
    table = RunTable{{nullptr, path, 0, block, TEXT_OUTPUT_BLOCK}, false, 0};
    std::FILE* file = open_for_writing(path, WriteMode::truncate, NameOrigin::user);
    if (file == nullptr) {
        print_message(stdout, ioerror::cannot_open_output, path);
        return 1;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    table.out.file = file;
    return 0;
}

bool run_table_writing(const RunTable& table) {
    return table.out.file != nullptr && !table.write_failed;
}

// Needs an open table, so ask run_table_writing first.
void end_run_table_line(RunTable& table) {
    const auto length = static_cast<int64_t>(table.out.used);
    flush_text_output(table.out);
    // On an unbuffered stream fflush has little left to report; ferror still holds a failure of
    // the write itself.
    if (std::fflush(table.out.file) != 0 || std::ferror(table.out.file) != 0) {
        table.write_failed = true;
        // `whole` does not count this line yet: with 300 there and 50 bytes of a failed line
        // written, the file is cut from 350 to 300.
        truncate_written_file(table.out.file, table.whole);
        return;
    }
    table.whole += length;
}

int close_run_table(RunTable& table) {
    std::FILE* file = table.out.file;
    if (file == nullptr) {
        return 0;
    }
    table.out.file = nullptr;
    // fclose stands first so that the file is closed even after a lost line.
    if (std::fclose(file) != 0 || table.write_failed) {
        print_message(stdout, writeerror::incomplete_file, table.out.path);
        return 1;
    }
    return 0;
}

}  // namespace capsift
