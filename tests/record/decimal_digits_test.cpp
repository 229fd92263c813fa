// SPDX-License-Identifier: MIT
// The decimal digits of the writers against printf's "%lld" and "%llu": edge values
// of every width, every digit count on both sides of its boundary, and a dense sweep
// through the range that trace values take.
#include "record/decimal_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace capsift {
namespace {

// The length of the string comes from what put_decimal returns, not from a terminator, so a wrong
// length fails the comparison just as a wrong digit does.
std::string digits_of(int64_t value) {
    char text[DECIMAL_DIGITS_ROOM + 8];
    return std::string(text, put_decimal(text, value));
}

std::string digits_of_unsigned(uint64_t value) {
    char text[DECIMAL_DIGITS_ROOM + 8];
    return std::string(text, put_decimal_digits(text, value));
}

std::string printf_of(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

std::string printf_of_unsigned(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

std::vector<int64_t> edge_values() {
    std::vector<int64_t> values = {0,
                                   INT16_MIN,
                                   INT16_MAX,
                                   UINT16_MAX,
                                   INT32_MIN,
                                   INT32_MAX,
                                   UINT32_MAX,
                                   std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max()};
    // Each power of ten gives the values around a change of digit count: for 1000 these are 999,
    // 1000, 1001 and 1999, each with its negative.
    for (int64_t power = 1;; power *= 10) {
        for (int64_t value : {power - 1, power, power + 1, 2 * power - 1}) {
            values.push_back(value);
            values.push_back(-value);
        }
        // Leaving before the multiplication keeps power from overflowing. The last power is 10^18,
        // and 2 * 10^18 - 1 still fits an int64_t.
        if (power > std::numeric_limits<int64_t>::max() / 10) {
            break;
        }
    }
    return values;
}

TEST(DecimalDigits, EdgeValuesAsPrintfPrintsThem) {
    for (int64_t value : edge_values()) {
        EXPECT_EQ(digits_of(value), printf_of(value)) << value;
        // A negative value wraps to the top of the unsigned range, so -1 becomes
        // 18446744073709551615 and the 20-digit width is tested too.
        uint64_t as_unsigned = static_cast<uint64_t>(value);
        EXPECT_EQ(digits_of_unsigned(as_unsigned), printf_of_unsigned(as_unsigned)) << as_unsigned;
    }
}

TEST(DecimalDigits, EveryTraceValueAsPrintfPrintsIt) {
    // The range holds every int16_t and uint16_t value. ASSERT stops at the first mismatch instead
    // of reporting thousands.
    for (int64_t value = -70000; value <= 70000; ++value) {
        ASSERT_EQ(digits_of(value), printf_of(value));
    }
    // The step is no multiple of ten, so the low digits change from value to value: 70000, 79973,
    // 89946.
    for (int64_t value = 70000; value < 200000000; value += 9973) {
        ASSERT_EQ(digits_of(value), printf_of(value));
    }
}

}  // namespace
}  // namespace capsift
