// SPDX-License-Identifier: MIT
// The compile-time check of the printing functions: which arguments fill the fields
// of a catalogue text, and the checked call naming its text; and the layout of the
// time stamps.
#include "run/message_print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

using namespace capsift;
using message_format::fills;

// Decided at compile time, as the named calls decide it.
static_assert(fills<>("no field\n"));
// A doubled percent sign prints one percent sign and takes no argument.
static_assert(fills<>("100%% done\n"));
static_assert(fills<const char*>("Cannot open %s input file.\n"));
static_assert(fills<char*>("Cannot open %s input file.\n"));
// The text has two string fields and a "%d". An int16_t fills the "%d" as well as an int32_t does,
// since it is promoted to int when passed through variable arguments.
static_assert(fills<const char*, const char*, int32_t>(catalogue_text(tagerror::too_many_colors)));
static_assert(fills<const char*, const char*, int16_t>(catalogue_text(tagerror::too_many_colors)));
static_assert(
    !fills<const char*, const char*, const char*>(catalogue_text(tagerror::too_many_colors)));
// The count must match exactly: no argument is refused, and so are two strings.
static_assert(!fills<>(catalogue_text(tagerror::not_found)));
static_assert(!fills<const char*, const char*>(catalogue_text(tagerror::not_found)));
static_assert(!fills<int>("%s"));
static_assert(!fills<const char*>("%d"));
// The check is stricter than the promotions of C. Unsigned, 64-bit and bool arguments do not fill
// "%d", and "%f" is refused even with a double.
static_assert(!fills<uint32_t>("%d"));
static_assert(!fills<int64_t>("%d"));
static_assert(!fills<bool>("%d"));
static_assert(!fills<double>("%f"));
// A percent sign at the end of the text starts a field that is never completed.
static_assert(!fills<const char*>("%"));

TEST(MessagePrint, ANamedTextPrintsItsCatalogueText) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    print_message(stream, tagerror::too_many_colors, "Dye#", name_of(tagconstant::MAX_COLOR_NUMBER),
                  5);
    // The percent sign in this file name must come out unchanged, so an argument may only be
    // printed as a value and never read as a format.
    print_message(stream, ioerror::cannot_open_input, "100%.fsa");
    std::rewind(stream);
    char text[200] = {};
    std::size_t got = std::fread(text, 1, sizeof text - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(text, got),
              "The number of color (Dye#) is too large. The MAX_COLOR_NUMBER constant is 5.\n"
              "Cannot open 100%.fsa input file.\n");
}

// The dates are written as people write them; the loop turns them into the offsets of std::tm, so
// 2027 becomes 127 and month 1 becomes 0.
struct StampCase {
    int year, month, day, hour, minute, second, weekday;
    const char* text;  // empty: no stamp
};

TEST(TimeStamp, HasTheCtimeLayoutWithTheDayPaddedWithABlank) {
    // Second 60 is allowed as a leap second. Months 13 and 0 become tm_mon 12 and -1, and weekdays
    // 7 and -1 lie outside 0 to 6; these four have no name to print and give no stamp.
    const StampCase cases[] = {
        {2027, 1, 1, 0, 0, 0, 5, "Fri Jan  1 00:00:00 2027\n"},
        {2026, 12, 31, 23, 59, 59, 4, "Thu Dec 31 23:59:59 2026\n"},
        {1999, 2, 9, 7, 5, 3, 2, "Tue Feb  9 07:05:03 1999\n"},
        {2004, 6, 10, 12, 30, 60, 4, "Thu Jun 10 12:30:60 2004\n"},
        {2026, 13, 1, 0, 0, 0, 0, ""},
        {2026, 0, 1, 0, 0, 0, 0, ""},
        {2026, 1, 1, 0, 0, 0, 7, ""},
        {2026, 1, 1, 0, 0, 0, -1, ""},
    };
    for (const StampCase& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        local.tm_wday = c.weekday;
        // The buffer is left unset on purpose of the check below: a refused time must still write
        // an empty string, or the comparison would read stray bytes.
        char text[TIME_STAMP_ROOM];
        EXPECT_EQ(format_time_stamp(local, text), c.text[0] != '\0') << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
