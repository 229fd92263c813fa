// SPDX-License-Identifier: MIT
// The text rules shared by the tracking, machine and dye decoders: where a text
// lies, the length byte, the width bound and the byte normalisation of the machine
// texts. The normalisation writes into the input buffer itself, within the loaded
// bytes only.
#include "abif/text_entries.h"

#include "abif/input_buffer.h"
#include "abif/tag_lookup.h"

namespace capsift {

namespace {

inline constexpr uint8_t SPECIAL_A = 0xAA;

uint8_t normalise_text_byte(uint8_t byte) {
    if (byte == SPECIAL_A) {
        return 'A';
    }
    return static_cast<int8_t>(byte) <= 0 ? 0 : byte;
}

}  // namespace

void copy_entry_text(int64_t from, int64_t end, int32_t data_size, int32_t count, int32_t max_chars,
                     TextBytes bytes, char* text) {
    int64_t p = from;
    if (static_cast<int8_t>(input_byte(p, count)) + 1 == data_size) {
        ++p;
    }
    int32_t stored = 0;
    for (; p < end && stored < max_chars; ++p) {
        uint8_t byte = input_byte(p, count);
        if (bytes == TextBytes::normalised) {
            byte = normalise_text_byte(byte);
            set_input_byte(p, count, byte);
        }
        text[stored++] = static_cast<char>(byte);
    }
    text[stored] = 0;
}

template <std::endian order>
void read_text_by_pointer_or_value(int32_t count, int64_t entry, int16_t tag_index, int32_t width,
                                   TextBytes bytes, char* text) {
    EntryFields f;
    int16_t status = get_dye_positions<order>(f, entry, count, width, tag_index);
    if (!pos_accepted(f.element_count, count, width)) {
        return;
    }
    if (f.data_size <= INLINE_DATA_SIZE) {
        int64_t from = entry + ENTRY_DATA_FIELD;
        copy_entry_text(from, from + f.data_size, f.data_size, count, width - 1, bytes, text);
    } else if (status == 0) {
        copy_entry_text(f.data_offset, f.data_end, f.data_size, count, width - 1, bytes, text);
    }
}

template void read_text_by_pointer_or_value<std::endian::big>(int32_t, int64_t, int16_t, int32_t,
                                                              TextBytes, char*);
template void read_text_by_pointer_or_value<std::endian::little>(int32_t, int64_t, int16_t, int32_t,
                                                                 TextBytes, char*);

}  // namespace capsift
