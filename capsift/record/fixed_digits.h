// SPDX-License-Identifier: MIT
// "%f" of a float, as printf prints it after the float is promoted to double: the
// exact binary value rounded to six digits after the point, a tie to the even digit;
// "nan", "-nan", "inf" and "-inf" for the special values. A peak table has one such
// value per line. A float is a 24-bit integer times a power of two, so one below 2^64
// is printed and rounded with 64-bit integer arithmetic; only larger ones, all of
// them integers, take the C library's "%f".
#pragma once

#include <cstddef>

namespace capsift {

// The most characters the text can take: the 39 integer digits of the largest
// float, its sign, the point and six digits.
inline constexpr std::size_t FIXED_DIGITS_ROOM = 47;

// Writes the text of `value` at `at` and returns the end of it.
char* put_fixed_digits(char* at, float value);

}  // namespace capsift
