// SPDX-License-Identifier: MIT
// The text of a float with six digits after the point, from the float's own bits.
#include "record/fixed_digits.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "record/decimal_digits.h"

namespace capsift {

namespace {

constexpr uint64_t MILLION = 1000000;
constexpr int MANTISSA_BITS = 23;
constexpr int EXPONENT_BIAS = 127 + MANTISSA_BITS;  // the value is mantissa * 2^(e - bias)
constexpr int LARGEST_SHIFT_UP = 40;                // mantissa < 2^24, so below 2^64

// The six digits of `micro` (below a million), with leading zeros.
char* put_six_digits(char* at, uint64_t micro) {
    std::memcpy(at, FOUR_DIGITS.padded[micro / 100], 4);
    std::memcpy(at + 4, FOUR_DIGITS.padded[micro % 100] + 2, 2);
    return at + 6;
}

// mantissa * 2^-shift * 10^6, rounded to the nearest integer, a tie to the even one.
uint64_t rounded_micros(uint64_t mantissa, int shift) {
    const uint64_t scaled = mantissa * MILLION;  // below 2^44
    if (shift >= 64) {
        return 0;
    }
    const uint64_t micros = scaled >> shift;
    const uint64_t rest = scaled - (micros << shift);
    const uint64_t half = uint64_t{1} << (shift - 1);
    return micros + (rest > half || (rest == half && (micros & 1) != 0) ? 1 : 0);
}

// A float of 2^64 or more is an integer, printed by the C library's "%f" exactly; the
// floating-point conversions of the C++ runtime would pull in the maths library, which
// the program otherwise does without and would load at every start.
char* put_large_integer(char* at, double magnitude) {
    char text[FIXED_DIGITS_ROOM + 1];
    const int length = std::snprintf(text, sizeof text, "%.6f", magnitude);
    std::memcpy(at, text, static_cast<std::size_t>(length));
    return at + length;
}

}  // namespace

char* put_fixed_digits(char* at, float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    const int biased = static_cast<int>(bits >> MANTISSA_BITS & 0xFF);
    const uint64_t fraction = bits & ((uint32_t{1} << MANTISSA_BITS) - 1);
    *at = '-';
    at += bits >> 31;
    if (biased == 0xFF) {
        std::memcpy(at, fraction != 0 ? "nan" : "inf", 3);
        return at + 3;
    }
    const uint64_t mantissa = biased == 0 ? fraction : fraction | uint64_t{1} << MANTISSA_BITS;
    const int exponent = (biased == 0 ? 1 : biased) - EXPONENT_BIAS;
    if (exponent > LARGEST_SHIFT_UP) {
        return put_large_integer(at, static_cast<double>(value < 0 ? -value : value));
    }
    if (exponent >= 0) {
        at = put_decimal_digits(at, mantissa << exponent);
        std::memcpy(at, ".000000", 7);
        return at + 7;
    }
    const uint64_t micros = rounded_micros(mantissa, -exponent);
    at = put_decimal_digits(at, micros / MILLION);
    *at++ = '.';
    return put_six_digits(at, micros % MILLION);
}

}  // namespace capsift
