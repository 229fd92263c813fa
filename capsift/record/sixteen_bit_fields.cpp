// SPDX-License-Identifier: MIT
// The table of the texts of 16-bit values, filled by the compiler. It lives in this
// one file so that only its compilation pays for making it.
#include "record/sixteen_bit_fields.h"

namespace capsift {

namespace {

constexpr SixteenBitField field_of(int32_t value) {
    SixteenBitField field{};
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[5] = {};
    int ndigit = 0;
    do {
        digits[ndigit++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int n = 0;
    if (value < 0) {
        field.text[n++] = '-';
    }
    while (ndigit > 0) {
        field.text[n++] = digits[--ndigit];
    }
    field.text[n++] = '\t';
    field.length = static_cast<uint8_t>(n);
    return field;
}

constexpr SixteenBitFields make_sixteen_bit_fields() {
    SixteenBitFields table{};
    for (int32_t value = INT16_MIN; value <= INT16_MAX; ++value) {
        table.of[static_cast<uint16_t>(value)] = field_of(value);
    }
    return table;
}

}  // namespace

constinit const SixteenBitFields SIXTEEN_BIT_FIELDS = make_sixteen_bit_fields();

}  // namespace capsift
