// SPDX-License-Identifier: MIT
// The table of 16-bit value texts against printf's "%d" and a tab, for every value.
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

}  // namespace
}  // namespace capsift
