// SPDX-License-Identifier: MIT
// The text of every 16-bit signed value with the tab after it, as one table made at
// compile time: the trace and run-condition files are almost all such values, and
// with the table each of them is one copy of eight bytes. An entry holds the "%d"
// digits, the tab and, in its last byte, the length of digits and tab together; the
// copy stores all eight bytes, so the caller keeps SIXTEEN_BIT_FIELD_SIZE bytes free.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace capsift {

inline constexpr std::size_t SIXTEEN_BIT_FIELD_SIZE = 8;

struct SixteenBitField {
    char text[SIXTEEN_BIT_FIELD_SIZE - 1];  // "-32768\t" at the longest
    uint8_t length;                         // bytes of text used, the tab included
};
static_assert(sizeof(SixteenBitField) == SIXTEEN_BIT_FIELD_SIZE);

// Indexed by the value's 16 bits: entry 0xFFFF is "-1\t".
struct SixteenBitFields {
    SixteenBitField of[65536];
};

extern const SixteenBitFields SIXTEEN_BIT_FIELDS;

// Writes the digits of `value` and a tab at `at`; returns the end of them. The entry
// is read as one 64-bit word, whose last byte in memory is the length.
inline char* put_sixteen_bit_field(char* at, int16_t value) {
    uint64_t field;
    std::memcpy(&field, &SIXTEEN_BIT_FIELDS.of[static_cast<uint16_t>(value)], sizeof field);
    std::memcpy(at, &field, sizeof field);
    constexpr int length_shift = std::endian::native == std::endian::little ? 56 : 0;
    return at + ((field >> length_shift) & 0xFF);
}

}  // namespace capsift
