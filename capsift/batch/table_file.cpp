// SPDX-License-Identifier: MIT
// The table files: the block drains into the file through the table, which counts what
// it handed over; the stream's state is checked when lines are ended, and the file cut
// back to its last whole line when it shows an error.
#include "batch/table_file.h"

#include <cstddef>
#include <type_traits>

#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

// The table's block is its first member, so the table is found from it.
static_assert(std::is_standard_layout_v<TableFile> && offsetof(TableFile, out) == 0);

void drain_into_file(TextOutput& out) {
    TableFile& table = *reinterpret_cast<TableFile*>(&out);
    if (!table.write_failed) {
        std::fwrite(out.block, 1, out.used, table.file);
        table.handed += static_cast<int64_t>(out.used);
    }
    out.used = 0;
}

}  // namespace

int open_table_file(TableFile& table, const char* path, char* block) {
    table.handed = 0;
    table.whole = 0;
    table.write_failed = false;
    std::FILE* file = open_for_writing(path, WriteMode::truncate, NameOrigin::user);
    if (file == nullptr) {
        print_message(stdout, ioerror::cannot_open_output, path);
        return 1;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    table.file = file;
    table.out = TextOutput{nullptr, path, 0, block, TEXT_OUTPUT_BLOCK, drain_into_file};
    return 0;
}

bool table_written(const TableFile& table) {
    return table.file != nullptr && !table.write_failed;
}

void end_table_lines(TableFile& table) {
    flush_text_output(table.out);
    if (std::fflush(table.file) != 0 || std::ferror(table.file) != 0) {
        table.write_failed = true;
        static_cast<void>(truncate_written_file(table.file, table.whole));
        return;
    }
    table.whole = table.handed;
}

int close_table_file(TableFile& table) {
    std::FILE* file = table.file;
    if (file == nullptr) {
        return 0;
    }
    table.file = nullptr;
    bool failed = std::fclose(file) != 0 || table.write_failed;
    if (failed) {
        print_message(stdout, writeerror::incomplete_file, table.out.path);
        return 1;
    }
    return 0;
}

}  // namespace capsift
