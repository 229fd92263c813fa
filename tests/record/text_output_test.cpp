// SPDX-License-Identifier: MIT
// The writers' buffered text output: its numbers are byte for byte what printf's
// "%d", "%ld", "%u" and "%f" make of the same values, over the edge values of the
// record's fields and across the hand-over of full blocks to the file. What the
// output does with its file, every writer's test shows (writer_files_test.cpp). The
// escaped form of the tables, also as a text of its own.
#include "record/text_output.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"

namespace capsift {
namespace {

template <class... Args>
std::string printf_text(const char* format, Args... args) {
    char text[512];
    int n = std::snprintf(text, sizeof text, format, args...);
    return std::string(text, static_cast<std::size_t>(n));
}

class TextOutputTest : public testing::Test {
  protected:
    // Writes through a TextOutput and returns the bytes of the file.
    template <class Fill>
    std::string written(Fill fill) {
        TextOutput out;
        EXPECT_EQ(open_text_output(out, path.c_str()), 0);
        fill(out);
        EXPECT_EQ(close_text_output(out), 0);
        return capsift_test::read_file(path);
    }
    capsift_test::TempDir dir;
    std::filesystem::path path = dir.path() / "values.txt";
};

TEST_F(TextOutputTest, IntegersMatchPrintf) {
    const int64_t values[] = {std::numeric_limits<int32_t>::min(),
                              -1,
                              0,
                              1,
                              INT16_MIN,
                              INT16_MAX,
                              std::numeric_limits<int32_t>::max(),
                              255,
                              -1000000,
                              std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()};
    for (int64_t v : values) {
        EXPECT_EQ(written([v](TextOutput& out) { put_signed(out, v); }),
                  printf_text("%lld", static_cast<long long>(v)));
    }
}

// "%u" of a 16-bit value sign-extended to 32 bits, as the CCDF values print.
TEST_F(TextOutputTest, SignExtendedShortsMatchPrintfUnsigned) {
    const int16_t values[] = {-1, 0, 1, INT16_MIN, INT16_MAX, -2};
    for (int16_t v : values) {
        const uint32_t extended = static_cast<uint32_t>(static_cast<int32_t>(v));
        EXPECT_EQ(written([extended](TextOutput& out) { put_unsigned(out, extended); }),
                  printf_text("%u", extended));
    }
    EXPECT_EQ(printf_text("%u", static_cast<uint32_t>(static_cast<int32_t>(int16_t{-1}))),
              "4294967295");
}

struct FloatCase {
    float value;
    const char* printed;  // what glibc's "%f" prints
};

TEST_F(TextOutputTest, FloatsMatchPrintf) {
    const FloatCase cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {100.0f, "100.000000"},
        {0.001f, "0.001000"},
        {1e30f, "1000000015047466219876688855040.000000"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::denorm_min(), "0.000000"},
        {-std::numeric_limits<float>::denorm_min(), "-0.000000"},
        {FLT_MAX, "340282346638528859811704183484516925440.000000"},
        {-FLT_MAX, "-340282346638528859811704183484516925440.000000"},
        {0.0078125f, "0.007812"},  // exactly half way: rounds to the even digit
        {0.0234375f, "0.023438"},
        {0.0000005f, "0.000000"},
        {250.75f, "250.750000"},
        {-1.5f, "-1.500000"},
        {0x1p64f, "18446744073709551616.000000"},  // the first float past 64-bit integers
        {0x1.000002p64f, "18446746272732807168.000000"},
        {0x1.fffffep63f, "18446742974197923840.000000"},  // the last below 2^64
        {-0x1.fffffep63f, "-18446742974197923840.000000"},
    };
    for (const FloatCase& c : cases) {
        std::string mine = written([&c](TextOutput& out) { put_fixed(out, c.value); });
        EXPECT_EQ(mine, printf_text("%f", static_cast<double>(c.value))) << c.printed;
        EXPECT_EQ(mine, c.printed);
    }
}

// Random bit patterns reach every exponent; all of them in one file also crosses
// many block boundaries.
TEST_F(TextOutputTest, RandomFloatsMatchPrintf) {
    std::mt19937 bits(20040317);
    std::vector<float> values(60000);
    std::string expected;
    for (float& v : values) {
        uint32_t pattern = bits();
        std::memcpy(&v, &pattern, sizeof v);
        expected += printf_text("%f", static_cast<double>(v));
        expected += ' ';
    }
    std::string mine = written([&values](TextOutput& out) {
        for (float v : values) {
            put_fixed(out, v);
            put_char(out, ' ');
        }
    });
    ASSERT_GT(mine.size(), 3 * TEXT_OUTPUT_BLOCK);
    EXPECT_EQ(mine, expected);
}

// Sizes in base pairs with three decimals, as printf's "%.3f" writes them: a table of
// edge values, and sizes of one to three decimals across the range of the standards. (A
// value just beside a tie in its fourth decimal may round the other way.)
TEST_F(TextOutputTest, ThreeDecimalsMatchPrintf) {
    const double cases[] = {0.0,     -0.0,  35.0,       37.2114, 0.0625, 0.1875,   499.9996, 0.0004,
                            -0.0004, -0.25, 1200.00049, 1e20,    -1e20,  123456.7, 9e12};
    for (double v : cases) {
        EXPECT_EQ(written([v](TextOutput& out) { put_three_decimals(out, v); }),
                  printf_text("%.3f", v))
            << v;
    }
    std::mt19937 draws(20261231);
    std::string expected;
    std::string mine = written([&](TextOutput& out) {
        for (int k = 0; k < 20000; ++k) {
            const double scale[] = {10.0, 100.0, 1000.0};
            double v = static_cast<double>(draws() % 1200000) / scale[k % 3];
            expected += printf_text("%.3f", v) + " ";
            put_three_decimals(out, v);
            put_char(out, ' ');
        }
    });
    EXPECT_EQ(mine, expected);
}

// Texts of every length, longer than a block among them, arrive whole and in order, in
// the files of a thread whose writers fill the first part of their block and, once
// they have handed that many bytes to files, in those that fill the whole block.
TEST_F(TextOutputTest, TextsSurviveBlockHandOver) {
    std::string expected;
    std::vector<std::string> texts;
    for (std::size_t n :
         {std::size_t{1}, std::size_t{63}, TEXT_OUTPUT_FIRST_PART - 1, TEXT_OUTPUT_FIRST_PART,
          TEXT_OUTPUT_FIRST_PART + 1, TEXT_OUTPUT_BLOCK - 1, TEXT_OUTPUT_BLOCK,
          TEXT_OUTPUT_BLOCK + 1, std::size_t{7}, TEXT_OUTPUT_WHOLE_AFTER}) {
        texts.push_back(std::string(n, static_cast<char>('a' + texts.size())));
        expected += texts.back();
    }
    std::size_t capacity = 0;
    auto write_texts = [&](TextOutput& out) {
        capacity = out.capacity;
        for (const std::string& t : texts) {
            put_text(out, t.data(), t.size());
        }
    };
    // A thread of its own starts with the first part.
    std::thread writer([&] {
        EXPECT_EQ(written(write_texts), expected);
        EXPECT_EQ(capacity, TEXT_OUTPUT_FIRST_PART);
        EXPECT_EQ(written(write_texts), expected);
        EXPECT_EQ(capacity, TEXT_OUTPUT_BLOCK);
    });
    writer.join();
}

TEST_F(TextOutputTest, FieldTextEndsAtTerminatorOrWidth) {
    const char field[6] = {'a', 'b', '\0', 'c', 'd', 'e'};
    const char full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(written([&](TextOutput& out) {
                  put_field_text(out, field, sizeof field);
                  put_char(out, '|');
                  put_field_text(out, full, sizeof full);
                  put_char(out, '|');
                  put_field_text(out, field + 2, 4);
              }),
              "ab|wxyz|");
}

// The escaped text of the run log is the summary table's escaped form; cut where it does
// not fit, at a whole escape.
TEST_F(TextOutputTest, EscapedTextIsTheTablesEscapedForm) {
    const std::string text = "a\tb\nc\\d\"e\x1B[31m\xFF\xC3\xA9";
    const std::string escaped = "a\\tb\\nc\\\\d\\x22e\\x1B[31m\\xFF\xC3\xA9";
    EXPECT_EQ(written([&](TextOutput& out) { put_escaped(out, text); }), escaped);
    char buffer[64];
    EXPECT_EQ(escaped_text(text, buffer, sizeof buffer), escaped);
    EXPECT_EQ(std::strlen(buffer), escaped.size());
    EXPECT_EQ(escaped_text(text, buffer, 3), "a");
    EXPECT_EQ(escaped_text(text, buffer, 4), "a\\t");
    EXPECT_EQ(escaped_text("\x01", buffer, 4), "") << "an escape whole or not at all";
    EXPECT_EQ(escaped_text("\x01", buffer, 5), "\\x01");
}

}  // namespace
}  // namespace capsift

namespace capsift {
namespace {

// A text of a sample in HTML: markup characters as entities, the bytes that would break
// the page or its encoding escaped, line ends and valid UTF-8 as they are.
TEST_F(TextOutputTest, HtmlEscapingLeavesNoMarkupAndValidUtf8) {
    struct Case {
        std::string text;
        std::string html;
    };
    const Case cases[] = {
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a \"b\" & c", "a &quot;b&quot; &amp; c"},
        {"line\nnext\ttab\\", "line\nnext\ttab\\"},
        {std::string("nul\0bell\x07", 9), "nul\\x00bell\\x07"},
        {"caf\xC3\xA9 caf\xE9 \xED\xA0\x80", "caf\xC3\xA9 caf\\xE9 \\xED\\xA0\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written([&](TextOutput& out) { put_html_escaped(out, c.text); }), c.html);
    }
}

}  // namespace
}  // namespace capsift
