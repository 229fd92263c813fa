// SPDX-License-Identifier: MIT
// Buffered text output of the per-sample writers. A writer formats its numbers and
// texts into one block of memory and hands the block to the file when it is full, so
// a trace file of thirty thousand lines costs a handful of writes instead of one
// formatted print per value. The bytes are those of the printf conversions "%d",
// "%ld", "%u" and "%f" of the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "record/decimal_digits.h"
#include "record/fixed_digits.h"

namespace capsift {

// A quarter of a megabyte: most files of a sample go to the file in one or two
// writes.
inline constexpr std::size_t TEXT_OUTPUT_BLOCK = 262144;

// The writers of a thread fill only the first TEXT_OUTPUT_FIRST_PART bytes of their block
// until they have handed TEXT_OUTPUT_WHOLE_AFTER bytes to files, and the whole block
// after that: a short run (a single-file call) maps 16 pages of the block instead of 64,
// each page it maps costing more than the few more writes, and a long run writes its
// files in the fewest writes.
inline constexpr std::size_t TEXT_OUTPUT_FIRST_PART = 65536;
inline constexpr std::size_t TEXT_OUTPUT_WHOLE_AFTER = 1048576;
static_assert(TEXT_OUTPUT_FIRST_PART <= TEXT_OUTPUT_BLOCK);

// Room kept free for one value: "%f" of the largest float is 47 characters.
inline constexpr std::size_t TEXT_OUTPUT_VALUE_ROOM = 64;
static_assert(TEXT_OUTPUT_VALUE_ROOM >= DECIMAL_DIGITS_ROOM &&
              TEXT_OUTPUT_VALUE_ROOM >= FIXED_DIGITS_ROOM);

// One writer's file. The writers of a thread run one after the other, so one block,
// which open_text_output hands out, serves them all: the block is neither on the stack
// (a 64 KB stack could not hold it) nor allocated per sample. The run's first thread
// has one of static storage, each worker of a parallel run one of its own. A TextOutput
// that stays open while the writers run brings a block of its own.
struct TextOutput {
    std::FILE* file;
    const char* path;      // named in the messages; the caller keeps it
    std::size_t used;      // bytes of block filled
    char* block;           // TEXT_OUTPUT_BLOCK bytes; only the filled part is read
    std::size_t capacity;  // bytes of block filled before it goes to the file
    // With no file, a block that collects a text which another thread hands to its file:
    // called when the block is full, it has the text taken away and empties the block.
    void (*drain)(TextOutput& out);
};

// From now on the writers of the calling thread fill `block`, of TEXT_OUTPUT_BLOCK
// bytes, which the caller keeps for as long as the thread writes.
void use_text_block(char* block);

// Creates or empties the file at `path`, a name that capsift chose: a symbolic link in
// its place or in place of a directory below the output root, a FIFO or a device is
// refused, so that nothing planted in an output folder can send the data elsewhere or
// hold the run. Returns 1,
// after writing "Cannot open %s output file." with the path to the run log, when it
// cannot be opened.
[[nodiscard]] int open_text_output(TextOutput& out, const char* path);

// Hands what is left in the block to the file and closes it. When any of the file's
// bytes could not be written, "Error writing %s file." with the path goes to the run
// log and 1 is returned; 0 when the file was written in full.
[[nodiscard]] int close_text_output(TextOutput& out);

void flush_text_output(TextOutput& out);

inline void make_room(TextOutput& out, std::size_t n) {
    if (out.capacity - out.used < n) {
        flush_text_output(out);
    }
}

inline void put_char(TextOutput& out, char c) {
    make_room(out, 1);
    out.block[out.used++] = c;
}

void put_text(TextOutput& out, const char* text, std::size_t n);

// A literal text: the terminator of the array is not written.
template <std::size_t N>
void put_literal(TextOutput& out, const char (&text)[N]) {
    put_text(out, text, N - 1);
}

// A text of the record: up to its terminator, and never past the `width` bytes of its
// field, so a field that a decoder filled to the brim cannot run on.
std::string_view field_text(const char* text, std::size_t width);

// A text of the record, written as `field_text` bounds it.
void put_field_text(TextOutput& out, const char* text, std::size_t width);

// A text in the escaped form of the tab-separated tables: a tab, a line end and a
// backslash as "\t", "\n" and "\\", a double quote, every other byte below 0x20 and every
// byte that is not part of valid UTF-8 as "\xHH"; the other bytes as they are.
void put_escaped(TextOutput& out, std::string_view text);

// A text in HTML, as the content of an element or of an attribute in double quotes: "&",
// "<", ">", a double and a single quote as their entities, a tab and a line end as they
// are, every other byte below 0x20 and every byte that is not part of valid UTF-8 as
// "\xHH", so that no text of a sample can become markup or break the page's encoding.
void put_html_escaped(TextOutput& out, std::string_view text);

// The escaped form of `text`, as put_escaped writes it, into `buffer` of `capacity` bytes
// and terminated; what does not fit is left out, each escape whole or not at all (four
// bytes a byte of text and one for the terminator always fit). For text of a sample
// that goes into a line of the run log.
std::string_view escaped_text(std::string_view text, char* buffer, std::size_t capacity);

// "%d" / "%ld" of any signed value up to 64 bits wide.
inline void put_signed(TextOutput& out, int64_t value) {
    make_room(out, TEXT_OUTPUT_VALUE_ROOM);
    char* at = out.block + out.used;
    out.used += static_cast<std::size_t>(put_decimal(at, value) - at);
}

// "%u" of an unsigned value.
inline void put_unsigned(TextOutput& out, uint64_t value) {
    make_room(out, TEXT_OUTPUT_VALUE_ROOM);
    char* at = out.block + out.used;
    out.used += static_cast<std::size_t>(put_decimal_digits(at, value) - at);
}

// A label and its "%d" value, as in "dyeStdNum:%d".
template <std::size_t N>
void put_named(TextOutput& out, const char (&label)[N], int64_t value) {
    put_literal(out, label);
    put_signed(out, value);
}

// "%f" of a float as printf prints it after the float is promoted to double (see
// put_fixed_digits).
void put_fixed(TextOutput& out, float value);

// A double with three decimals, rounded to the nearest thousandth: a size in base pairs.
void put_three_decimals(TextOutput& out, double value);

// The same text at `at`, which has TEXT_OUTPUT_VALUE_ROOM bytes free; returns its end. For
// a writer that makes the room of a whole line at once.
char* put_three_decimals_at(char* at, double value);

}  // namespace capsift
