// SPDX-License-Identifier: MIT
// Opening, filling and closing of the writers' buffered text output. The stream
// itself is left unbuffered: the block is the buffer, and every hand-over to the
// file is one large write.
#include "record/text_output.h"

#include <cmath>
#include <cstring>

#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

int open_text_output(TextOutput& out, const char* path) {
    out.used = 0;
    out.path = path;
    out.file = open_for_writing(path, WriteMode::truncate);
    if (out.file == nullptr) {
        log_message(ioerrormsg[2], path);
        return 1;
    }
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return 0;
}

void flush_text_output(TextOutput& out) {
    std::fwrite(out.block, 1, out.used, out.file);
    out.used = 0;
}

void close_text_output(TextOutput& out) {
    flush_text_output(out);
    bool failed = std::ferror(out.file) != 0;
    failed = std::fclose(out.file) != 0 || failed;
    out.file = nullptr;
    if (failed) {
        log_message(writeerrormsg[0], out.path);
    }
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

void put_field_text(TextOutput& out, const char* text, std::size_t width) {
    const void* terminator = std::memchr(text, '\0', width);
    std::size_t n = terminator == nullptr
                        ? width
                        : static_cast<std::size_t>(static_cast<const char*>(terminator) - text);
    put_text(out, text, n);
}

void put_fixed(TextOutput& out, float value) {
    if (std::isnan(value) || std::isinf(value)) {
        if (std::signbit(value)) {
            put_char(out, '-');
        }
        if (std::isnan(value)) {
            put_literal(out, "nan");
        } else {
            put_literal(out, "inf");
        }
        return;
    }
    make_room(out, TEXT_OUTPUT_VALUE_ROOM);
    char* at = out.block + out.used;
    std::to_chars_result written = std::to_chars(
        at, at + TEXT_OUTPUT_VALUE_ROOM, static_cast<double>(value), std::chars_format::fixed, 6);
    out.used += static_cast<std::size_t>(written.ptr - at);
}

}  // namespace capsift
