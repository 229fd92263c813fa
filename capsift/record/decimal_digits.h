// SPDX-License-Identifier: MIT
// The decimal digits of an integer, as "%d", "%ld" and "%u" print them, for the text
// writers' hot path: a trace file is tens of thousands of small numbers. A table made
// at compile time holds the text of every value below 10,000, so a value of up to
// four digits is one copy of four bytes and a value below 10^8 is two; only larger
// values take std::to_chars. The copies always store four bytes, whatever the number
// of digits, so the caller keeps DECIMAL_DIGITS_ROOM bytes free.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

namespace capsift {

// A sign and the 20 digits of the largest 64-bit value.
inline constexpr std::size_t DECIMAL_DIGITS_ROOM = 21;

inline constexpr uint32_t FOUR_DIGIT_LIMIT = 10000;

// The text of every value below 10,000.
struct FourDigitTable {
    char left[FOUR_DIGIT_LIMIT][4];    // the digits without leading zeros, then zero bytes
    char padded[FOUR_DIGIT_LIMIT][4];  // four digits, with leading zeros
    uint8_t length[FOUR_DIGIT_LIMIT];  // number of digits in `left`
};

constexpr FourDigitTable make_four_digit_table() {
    FourDigitTable table{};
    for (uint32_t value = 0; value < FOUR_DIGIT_LIMIT; ++value) {
        uint32_t rest = value;
        for (int i = 3; i >= 0; --i, rest /= 10) {
            table.padded[value][i] = static_cast<char>('0' + rest % 10);
        }
        int length = value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
        for (int i = 0; i < length; ++i) {
            table.left[value][i] = table.padded[value][i + 4 - length];
        }
        table.length[value] = static_cast<uint8_t>(length);
    }
    return table;
}

inline constexpr FourDigitTable FOUR_DIGITS = make_four_digit_table();

inline char* put_up_to_four_digits(char* at, uint32_t value) {
    std::memcpy(at, FOUR_DIGITS.left[value], 4);
    return at + FOUR_DIGITS.length[value];
}

// Writes the digits of `value` at `at` and returns the end of them.
inline char* put_decimal_digits(char* at, uint64_t value) {
    if (value < FOUR_DIGIT_LIMIT) {
        return put_up_to_four_digits(at, static_cast<uint32_t>(value));
    }
    if (value < uint64_t{FOUR_DIGIT_LIMIT} * FOUR_DIGIT_LIMIT) {
        at = put_up_to_four_digits(at, static_cast<uint32_t>(value / FOUR_DIGIT_LIMIT));
        std::memcpy(at, FOUR_DIGITS.padded[value % FOUR_DIGIT_LIMIT], 4);
        return at + 4;
    }
    return std::to_chars(at, at + DECIMAL_DIGITS_ROOM - 1, value).ptr;
}

// "%d" / "%ld": a minus sign for a negative value, then its digits.
inline char* put_decimal(char* at, int64_t value) {
    *at = '-';
    at += value < 0 ? 1 : 0;
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return put_decimal_digits(at, magnitude);
}

}  // namespace capsift
