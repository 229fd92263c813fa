// SPDX-License-Identifier: MIT
// The plausibility rules: the edges of the date and time ranges, the ordering to the
// second, the order of the tracking rules, the known wrong dye names and the
// analysis dates. Each finding is one line of the run log.
#include "abif/validation_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "abif/reader_fixture.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

// Any rule will do: the checks print the text they are given.
constexpr vetrule kRule = vetrule::collection_start_date;

std::string vet(int16_t index) {
    return veterrormessage[index].text;
}
// The values of vetrule are the indices of veterrormessage, so a rule and its plain number lead to
// the same text.
std::string vet(vetrule rule) {
    return vet(static_cast<int16_t>(rule));
}

// Years 1900 to 3000, months up to 12 and days up to 31 pass, edges included. Month 0 and day 0
// pass as well, so an all-zero date is refused for its year alone.
TEST(CheckDate, AcceptsTheEdgesOfTheRange) {
    struct Case {
        int16_t year;
        uint8_t month;
        uint8_t day;
        int16_t result;
    };
    const Case cases[] = {
        {1900, 1, 1, 0},  {3000, 12, 31, 0}, {2003, 0, 0, 0},      {1899, 1, 1, 1}, {3001, 1, 1, 1},
        {2003, 13, 1, 1}, {2003, 1, 32, 1},  {INT16_MIN, 1, 1, 1}, {0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The braces turn the one-byte numbers into int; streamed as they are, they would print as
        // characters.
        SCOPED_TRACE(testing::Message() << c.year << "-" << int{c.month} << "-" << int{c.day});
        LogCapture log;
        EXPECT_EQ(check_date(c.year, c.month, c.day, kRule), c.result);
        EXPECT_EQ(log.text(), c.result != 0 ? vet(kRule) : "");
    }
}

// Each field is tested by itself, so 24:60:60 passes. The hundredths have no bound: even 255, the
// largest value of the byte, is accepted.
TEST(CheckTime, AcceptsHour24AndMinuteAndSecond60) {
    struct Case {
        uint8_t hour;
        uint8_t minute;
        uint8_t second;
        uint8_t hsecond;
        int16_t result;
    };
    const Case cases[] = {
        {24, 60, 60, 255, 0}, {0, 0, 0, 0, 0}, {25, 0, 0, 0, 1}, {0, 61, 0, 0, 1}, {0, 0, 61, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int{c.hour} << ":" << int{c.minute} << ":" << int{c.second});
        LogCapture log;
        EXPECT_EQ(check_time(c.hour, c.minute, c.second, c.hsecond, kRule), c.result);
        EXPECT_EQ(log.text(), c.result != 0 ? vet(kRule) : "");
    }
}

TEST(CompareDateTime, ReportsOnlyAFirstThatIsLaterToTheSecond) {
    struct Case {
        const char* what;
        AbiDate first_date;
        AbiTime first_time;
        AbiDate second_date;
        AbiTime second_time;
        int16_t result;
    };
    // The first field that differs decides, from the year down to the second: a later month wins
    // over an earlier day and hour. Hundredths are ignored and equal times pass. Years compare as
    // signed numbers, so INT16_MIN comes before 1950 and 1950 after -1.
    const Case cases[] = {
        {"equal", {2003, 5, 14}, {9, 12, 30, 0}, {2003, 5, 14}, {9, 12, 30, 0}, 0},
        {"later hundredths only", {2003, 5, 14}, {9, 12, 30, 99}, {2003, 5, 14}, {9, 12, 30, 0}, 0},
        {"one second later", {2003, 5, 14}, {9, 12, 31, 0}, {2003, 5, 14}, {9, 12, 30, 0}, 1},
        {"earlier day, later hour", {2003, 5, 13}, {23, 0, 0, 0}, {2003, 5, 14}, {1, 0, 0, 0}, 0},
        {"later month decides", {2003, 6, 1}, {0, 0, 0, 0}, {2003, 5, 31}, {23, 0, 0, 0}, 1},
        {"negative year is earlier", {INT16_MIN, 1, 1}, {0, 0, 0, 0}, {1950, 1, 1}, {}, 0},
        {"positive after negative", {1950, 1, 1}, {0, 0, 0, 0}, {-1, 1, 1}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(
            compare_date_time(c.first_date, c.first_time, c.second_date, c.second_time, kRule),
            c.result);
        EXPECT_EQ(log.text(), c.result != 0 ? vet(kRule) : "");
    }
}

Tracking run_in_order() {
    Tracking t{};
    // Events 0 and 1 are the electrophoresis start and stop, 2 and 3 those of the collection, five
    // seconds later. The small gap lets a case break one ordering rule by moving one time.
    const AbiTime times[] = {{9, 0, 0, 0}, {10, 0, 0, 0}, {9, 0, 5, 0}, {10, 0, 5, 0}};
    for (int k = 0; k < 4; ++k) {
        t.events[k].date = {2003, 5, 14};
        t.events[k].time = times[k];
    }
    return t;
}

TEST(ValidateTrackingTag, RunsEveryRuleInItsOrder) {
    struct Case {
        const char* what;
        void (*edit)(Tracking&);
        std::string log;
    };
    // A cleared record fails the four date ranges only, as zero times are valid and equal moments
    // are in order. In the last case the year 1800 gives 11 and the second 61 gives 16; then the
    // ordering rules still run, and 5 finds the start of 2003 later than the stop of 1800.
    const Case cases[] = {
        {"in order", [](Tracking&) {}, ""},
        {"no dates or times", [](Tracking& t) { t = Tracking{}; },
         vet(9) + vet(11) + vet(13) + vet(15)},
        {"collection start a hundredth early",
         [](Tracking& t) {
             t.events[0].time = {9, 0, 0, 50};
             t.events[2].time = {9, 0, 0, 49};
         },
         ""},
        {"collection start a second early",
         [](Tracking& t) {
             t.events[2].time = {8, 59, 59, 0};
         },
         vet(6)},
        {"electrophoresis stop after collection stop",
         [](Tracking& t) {
             t.events[1].time = {10, 0, 6, 0};
         },
         vet(7)},
        {"range rules do not stop the ordering rules",
         [](Tracking& t) {
             t.events[1].date.year = 1800;
             t.events[3].time.second = 61;
         },
         vet(11) + vet(16) + vet(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tracking t = run_in_order();
        c.edit(t);
        LogCapture log;
        validate_Tracking_tag(t);
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST(ValidateDyeNData, ReportsKnownWrongNamesExactly) {
    auto f = reader_test::make_record();
    const char* names[] = {"PAT", "pat", "ER", "PAT ", "Bn Joda"};
    for (int d = 0; d < 5; ++d) {
        std::strcpy(f->dye_dyen.data[d], names[d]);
    }
    LogCapture log;
    // With a count of 4 the fifth name is not looked at. PAT and ER are reported; pat and the PAT
    // with a trailing space are not, since case and length must match too.
    validate_DyeN_data(f->dye_dyen.data, 4);
    EXPECT_EQ(log.text(), vet(1) + vet(3));
    EXPECT_STREQ(f->dye_dyen.data[0], "PAT");
}

// The table of wrong names ends with an empty name, which is no name to match.
TEST(ValidateDyeNData, AnEmptyTextPasses) {
    auto f = reader_test::make_record();
    // If the empty name that ends the table were compared like the others, this text would match
    // it and add a line.
    std::strcpy(f->dye_dyen.data[0], "");
    std::strcpy(f->dye_dyen.data[1], "UND");
    LogCapture log;
    validate_DyeN_data(f->dye_dyen.data, 2);
    EXPECT_EQ(log.text(), vet(2));
}

// Dyes 0 and 2 still have the zero date, which breaks rule 17. Dye 1 has a valid date but the hour
// 25, which breaks rule 18. The lines come dye by dye, not rule by rule.
TEST(ValidateAbiStat, ReportsTheResetDateOfEveryDye) {
    StatData stat[5]{};
    stat[1].analDate = {2003, 5, 14};
    stat[1].analTime = {25, 0, 0, 0};
    stat[4].analTime = {25, 0, 0, 0};  // beyond the dye count
    LogCapture log;
    validate_ABI_stat(stat, 3);
    EXPECT_EQ(log.text(), vet(17) + vet(18) + vet(17));
}

}  // namespace
