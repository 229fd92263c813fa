// SPDX-License-Identifier: MIT
// Opening, filling and closing of the writers' buffered text output. The stream
// itself is left unbuffered: the block is the buffer, and every hand-over to the
// file is one large write.
#include "record/text_output.h"

#include <cstring>

#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

char first_thread_block[TEXT_OUTPUT_BLOCK];
thread_local char* writers_block = first_thread_block;

}  // namespace

void use_text_block(char* block) {
    writers_block = block;
}

int open_text_output(TextOutput& out, const char* path) {
    out.used = 0;
    out.path = path;
    out.block = writers_block;
    out.file = open_for_writing(path, WriteMode::truncate, NameOrigin::capsift);
    if (out.file == nullptr) {
        log_message(ioerror::cannot_open_output, path);
        return 1;
    }
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return 0;
}

void flush_text_output(TextOutput& out) {
    std::fwrite(out.block, 1, out.used, out.file);
    out.used = 0;
}

int close_text_output(TextOutput& out) {
    flush_text_output(out);
    bool failed = std::ferror(out.file) != 0;
    failed = std::fclose(out.file) != 0 || failed;
    out.file = nullptr;
    if (failed) {
        log_message(writeerror::incomplete_file, out.path);
        return 1;
    }
    return 0;
}

void put_text(TextOutput& out, const char* text, std::size_t n) {
    make_room(out, n);
    if (n > TEXT_OUTPUT_BLOCK) {
        std::fwrite(text, 1, n, out.file);
        return;
    }
    std::memcpy(out.block + out.used, text, n);
    out.used += n;
}

std::string_view field_text(const char* text, std::size_t width) {
    const void* terminator = std::memchr(text, '\0', width);
    return {text, terminator == nullptr
                      ? width
                      : static_cast<std::size_t>(static_cast<const char*>(terminator) - text)};
}

void put_field_text(TextOutput& out, const char* text, std::size_t width) {
    const std::string_view field = field_text(text, width);
    put_text(out, field.data(), field.size());
}

void put_fixed(TextOutput& out, float value) {
    make_room(out, FIXED_DIGITS_ROOM);
    char* at = out.block + out.used;
    out.used += static_cast<std::size_t>(put_fixed_digits(at, value) - at);
}

}  // namespace capsift
