// SPDX-License-Identifier: MIT
// A text of sizes: a table of texts, each with the sizes it gives or the reason why it
// is refused (and the line that is not a size).
#include "sizing/sizes_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace capsift;

struct Case {
    std::string text;
    SizesFileError error;
    std::vector<double> sizes;  // empty: not compared
    // Stays 0 in the rows whose error blames no single line, such as wrong_count; otherwise it
    // counts from 1, so "35\n50\n50\n100\n" expects 3, the second of the equal pair.
    int32_t line = 0;
};

// The sizes rise by 10 from 10, so many(3) is "10\n20\n30\n" and only the number of sizes can get
// such a text refused.
std::string many(int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) {
        text += std::to_string(10 * k) + "\n";
    }
    return text;
}

TEST(SizesFile, ReadsTheSizesOrSaysWhyNot) {
    const Case cases[] = {
        {"35\n50\n75\n100\n", SizesFileError::none, {35, 50, 75, 100}},
        {"# GS500 without 250\n\n35\n 50 \n75.5\r\n100\n\n# end\n",
         SizesFileError::none,
         {35, 50, 75.5, 100}},
        {"35\n50\n75\n100", SizesFileError::none, {35, 50, 75, 100}},
        {"\t60\n80\n100\n120\n", SizesFileError::none, {60, 80, 100, 120}},
        {"35\n50\nabc\n100\n", SizesFileError::not_a_size, {}, 3},
        {"35\n50 bp\n75\n100\n", SizesFileError::not_a_size, {}, 2},
        {"35\n-50\n75\n100\n", SizesFileError::not_a_size, {}, 2},
        {"35\n0\n75\n100\n", SizesFileError::not_a_size, {}, 2},
        {"35\n50\n50\n100\n", SizesFileError::do_not_rise, {}, 3},
        {"35\n75\n50\n100\n", SizesFileError::do_not_rise, {}, 3},
        {"35\n50\n75\n", SizesFileError::wrong_count, {}},
        {"", SizesFileError::wrong_count, {}},
        {"# nothing\n", SizesFileError::wrong_count, {}},
        {many(MAX_STANDARD_FRAGMENTS), SizesFileError::none, {}},
        {many(MAX_STANDARD_FRAGMENTS + 1), SizesFileError::wrong_count, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        StandardFragments s{};
        // No case expects -1, so the parser must set the line on success too.
        int32_t line = -1;
        // A mismatch ends the whole test here, leaving the later cases unrun.
        ASSERT_EQ(parse_sizes(c.text, s, line), c.error);
        EXPECT_EQ(line, c.line);
        if (c.error == SizesFileError::none && !c.sizes.empty()) {
            // Comparing whole vectors checks the count as well; exact equality holds because 75.5
            // and the whole numbers have exact binary forms.
            EXPECT_EQ(std::vector<double>(s.sizes, s.sizes + s.count), c.sizes);
        }
    }
}

}  // namespace
