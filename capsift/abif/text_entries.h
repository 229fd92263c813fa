// SPDX-License-Identifier: MIT
// Reading of texts from directory entries, shared by the event texts, the machine
// specification texts and the dye texts. A text lies in the entry itself when its
// data size is 4 or less, otherwise at the data offset; it may begin with a length
// byte, recognised only by its value plus one being the data size (so a text whose
// first character happens to match loses that character).
#pragma once

#include <bit>
#include <cstdint>

namespace capsift {

enum class TextBytes {
    as_stored,   // every byte copied unchanged
    normalised,  // 0xAA becomes 'A', zero and bytes from 0x80 up become zero, in the buffer too
};

// Copies the bytes from `from` up to `end` into `text`, after the length byte when
// there is one, at most `max_chars` of them, and ends the text after the last one.
void copy_entry_text(int64_t from, int64_t end, int32_t data_size, int32_t count, int32_t max_chars,
                     TextBytes bytes, char* text);

// Reads the text of the entry at `entry` into a field of `width` bytes (terminator
// included), with `width` as the limit of its count and size. A refused element
// count leaves the field unchanged; a text in the entry is copied whatever the later
// checks said; a refused text at an offset leaves the field unchanged.
template <std::endian order>
void read_text_by_pointer_or_value(int32_t count, int64_t entry, int16_t tag_index, int32_t width,
                                   TextBytes bytes, char* text);

}  // namespace capsift
