// SPDX-License-Identifier: MIT
// The table of 16-bit value texts against printf's "%d" and a tab, for every value,
// and the boundary between the values it serves and the wider ones.
#include "record/sixteen_bit_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace capsift {
namespace {

TEST(SixteenBitFieldsTest, EveryValueIsItsPrintfTextAndATab) {
    for (int32_t value = INT16_MIN; value <= INT16_MAX; ++value) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%d\t", value);
        char text[SIXTEEN_BIT_FIELD_SIZE + 8];
        char* end = put_sixteen_bit_field(text, static_cast<int16_t>(value));
        ASSERT_EQ(std::string(text, end), expected) << value;
    }
}

TEST(SixteenBitFieldsTest, OnlySixteenBitValuesFit) {
    EXPECT_TRUE(fits_sixteen_bits(INT16_MIN));
    EXPECT_TRUE(fits_sixteen_bits(INT16_MAX));
    EXPECT_FALSE(fits_sixteen_bits(INT16_MIN - 1));
    EXPECT_FALSE(fits_sixteen_bits(INT16_MAX + 1));
    EXPECT_FALSE(fits_sixteen_bits(UINT16_MAX));
}

}  // namespace
}  // namespace capsift
