// SPDX-License-Identifier: MIT
// Opening, filling and closing of the writers' buffered text output. The stream
// itself is left unbuffered: the block is the buffer, and every hand-over to the
// file is one large write.
#include "record/text_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

// On a page of its own, so that the first part of the block spans 16 pages, not 17.
alignas(4096) char first_thread_block[TEXT_OUTPUT_BLOCK];
thread_local char* writers_block = first_thread_block;
// The part of the block that the thread's writers fill, and the bytes they have handed
// to files so far, up to TEXT_OUTPUT_WHOLE_AFTER.
thread_local std::size_t writers_capacity = TEXT_OUTPUT_FIRST_PART;
thread_local std::size_t writers_handed = 0;

void note_handed(std::size_t n) {
    writers_handed += std::min(n, TEXT_OUTPUT_WHOLE_AFTER - writers_handed);
    if (writers_handed == TEXT_OUTPUT_WHOLE_AFTER) {
        writers_capacity = TEXT_OUTPUT_BLOCK;
    }
}

}  // namespace

void use_text_block(char* block) {
    writers_block = block;
}

int open_text_output(TextOutput& out, const char* path) {
    out.used = 0;
    out.path = path;
    out.drain = nullptr;
    out.block = writers_block;
    out.capacity = writers_capacity;
    out.file = open_for_writing(path, WriteMode::truncate, NameOrigin::capsift);
    if (out.file == nullptr) {
        log_message(ioerror::cannot_open_output, path);
        return 1;
    }
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return 0;
}

void flush_text_output(TextOutput& out) {
    if (out.file == nullptr) {
        out.drain(out);
        return;
    }
    std::fwrite(out.block, 1, out.used, out.file);
    note_handed(out.used);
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
    if (n > out.capacity && out.file == nullptr) {
        // A collecting block takes a long text in parts, each drained in its turn.
        for (std::size_t part = 0; n > 0; text += part, n -= part) {
            make_room(out, 1);
            part = std::min(n, out.capacity - out.used);
            std::memcpy(out.block + out.used, text, part);
            out.used += part;
        }
        return;
    }
    if (n > out.capacity) {
        std::fwrite(text, 1, n, out.file);
        note_handed(n);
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

namespace {

// The length of the valid UTF-8 sequence of more than one byte that begins at `at`, or 0:
// no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // The second byte's range depends on the lead, which keeps out overlong forms,
    // surrogates and code points above U+10FFFF.
    const unsigned char second = byte(at + 1);
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = at + 2; i < at + length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Hands the escaped form of `text` to `put` (a text and its length), piece by piece.
// The bytes below 0x80 that HTML text or an attribute in double quotes takes as
// markup, as their entities; null for every other byte.
const char* html_entity(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        default:
            return nullptr;
    }
}

// Hands the escaped form of `text` to `put` (a text and its length), piece by piece: the
// tables' form, or with `html` the page's, where markup becomes entities and a tab, a
// line end and a backslash stay as they are.
template <class Put>
void escape(std::string_view text, bool html, Put put) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        auto byte = static_cast<unsigned char>(c);
        std::size_t length = byte >= 0x80 ? utf8_sequence_length(text, at) : 0;
        const char* entity = html ? html_entity(c) : nullptr;
        if (length > 0) {
            put(text.data() + at, length);
            at += length - 1;
        } else if (entity != nullptr) {
            put(entity, std::strlen(entity));
        } else if (html && (c == '\t' || c == '\n' || c == '\\')) {
            put(&c, 1);
        } else if (c == '\t') {
            put("\\t", 2);
        } else if (c == '\n') {
            put("\\n", 2);
        } else if (c == '\\') {
            put("\\\\", 2);
        } else if (byte < 0x20 || byte >= 0x80 || c == '"') {
            const char code[] = {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
            put(code, sizeof code);
        } else {
            put(&c, 1);
        }
    }
}

}  // namespace

void put_escaped(TextOutput& out, std::string_view text) {
    escape(text, false, [&out](const char* piece, std::size_t n) { put_text(out, piece, n); });
}

void put_html_escaped(TextOutput& out, std::string_view text) {
    escape(text, true, [&out](const char* piece, std::size_t n) { put_text(out, piece, n); });
}

std::string_view escaped_text(std::string_view text, char* buffer, std::size_t capacity) {
    std::size_t used = 0;
    bool full = false;
    escape(text, false, [&](const char* piece, std::size_t n) {
        full = full || used + n >= capacity;
        if (!full) {
            std::memcpy(buffer + used, piece, n);
            used += n;
        }
    });
    buffer[used] = '\0';
    return {buffer, used};
}

void put_three_decimals(TextOutput& out, double value) {
    make_room(out, TEXT_OUTPUT_VALUE_ROOM);
    char* at = out.block + out.used;
    out.used += static_cast<std::size_t>(put_three_decimals_at(at, value) - at);
}

char* put_three_decimals_at(char* at, double value) {
    // Thousandths as an integer, digit by digit: a size is far below 2^53 thousandths;
    // larger values go through the general conversion.
    constexpr double exact_limit = 9.0e15;
    if (!(std::fabs(value) * 1000.0 < exact_limit)) {
        std::to_chars_result r =
            std::to_chars(at, at + TEXT_OUTPUT_VALUE_ROOM, value, std::chars_format::fixed, 3);
        return r.ec == std::errc{} ? r.ptr : at;
    }
    // Ties go to the even thousandth, as printf's "%.3f" takes a value that lies on one.
    auto thousandths = static_cast<int64_t>(std::nearbyint(std::fabs(value) * 1000.0));
    char* end = at;
    if (std::signbit(value)) {
        *end++ = '-';
    }
    end = put_decimal_digits(end, static_cast<uint64_t>(thousandths / 1000));
    *end++ = '.';
    const auto fraction = static_cast<int>(thousandths % 1000);
    *end++ = static_cast<char>('0' + fraction / 100);
    *end++ = static_cast<char>('0' + fraction / 10 % 10);
    *end++ = static_cast<char>('0' + fraction % 10);
    return end;
}

void put_fixed(TextOutput& out, float value) {
    make_room(out, FIXED_DIGITS_ROOM);
    char* at = out.block + out.used;
    out.used += static_cast<std::size_t>(put_fixed_digits(at, value) - at);
}

}  // namespace capsift
