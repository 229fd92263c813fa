// SPDX-License-Identifier: MIT
// The progress line and the closing line, made from counts, a time and a terminal width
// given by the tests: which parts each line holds, in which words, and that the progress
// line never reaches the terminal's last column.
#include "batch/run_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace capsift {
namespace {

// Counts by the closing line's parts: extracted, incomplete, not loaded, damaged, skipped.
RunTally tally_of(RunShape shape, int64_t found, std::initializer_list<int64_t> finished,
                  int64_t directories = 0, int64_t not_sized = 0, int64_t extracted_not_sized = 0) {
    // The counts go into finished by position, so a list may stop early but must not be longer
    // than that array. {1200, 0, 34} means 1200 extracted, none incomplete and 34 not loaded. The
    // parts a list leaves out keep RunTally's defaults, which the expected lines take to be zero.
    RunTally tally;
    tally.shape = shape;
    tally.found = found;
    std::size_t part = 0;
    for (int64_t count : finished) {
        tally.finished[part++] = count;
    }
    tally.directories = directories;
    tally.not_sized = not_sized;
    tally.extracted_not_sized = extracted_not_sized;
    return tally;
}

std::string progress_line(const RunTally& tally, double seconds, int columns) {
    char text[1024];
    // The formatter returns the length of the line, and the string is built from pointer and
    // length. A length of zero therefore gives an empty string without reading text, as in the
    // case of one column.
    return {text, format_progress_line(text, sizeof text, tally, seconds, columns)};
}

std::string closing_line(const RunTally& tally, const char* log, const char* summary) {
    char text[1024];
    // No allele counts are passed here; the test of the allele part calls format_closing_line
    // itself to add them.
    return {text, format_closing_line(text, sizeof text, tally, log, summary)};
}

struct ProgressCase {
    const char* what;
    RunTally tally;
    double seconds;
    int columns;
    const char* expected;
};

TEST(RunProgress, TheProgressLineHoldsWhatFitsTheTerminal) {
    // 1234 samples in 92.5 s are 13.3 a second, shown as 13, and the 8766 left need 657 s, shown
    // as 10:57. Of the three samples not sized two were extracted, so the problems are the one
    // incomplete sample plus those two: 3, not 4. At 60 columns the first two parts take 49
    // characters and the rate would make 63. At 80 the elapsed time brings the line to 77, and the
    // time left would make it 89.
    const ProgressCase cases[] = {
        {"a folder: the time left from the rate so far",
         tally_of(RunShape::one_folder, 10000, {1200, 0, 34}), 92.5, 120,
         "capsift: 1234 of 10000 samples, 34 with a problem, 13 samples/s, 1:32 elapsed, "
         "10:57 left"},
        {"a tree: found so far, no time left", tally_of(RunShape::tree, 1300, {1234}), 3725, 120,
         "capsift: 1234 of 1300 samples found so far, 0 with a problem, 0.3 samples/s, "
         "1:02:05 elapsed"},
        {"a rate below ten with its tenth", tally_of(RunShape::one_folder, 20, {3, 1}), 1.6, 120,
         "capsift: 4 of 20 samples, 1 with a problem, 2.5 samples/s, 0:01 elapsed, 0:06 left"},
        {"not sized: a problem, once also for a sample that was not extracted either",
         tally_of(RunShape::one_folder, 20, {3, 1}, 0, 3, 2), 1.6, 120,
         "capsift: 4 of 20 samples, 3 with a problem, 2.5 samples/s, 0:01 elapsed, 0:06 left"},
        {"one sample", tally_of(RunShape::one_sample, 1, {0}), 0.2, 80,
         "capsift: 0 of 1 sample, 0 with a problem, 0.0 samples/s, 0:00 elapsed"},
        {"a narrow terminal: the parts that fit, whole",
         tally_of(RunShape::one_folder, 10000, {1200, 0, 34}), 92.5, 60,
         "capsift: 1234 of 10000 samples, 34 with a problem"},
        {"a terminal narrower than the first part: cut one column short",
         tally_of(RunShape::one_folder, 10000, {1200, 0, 34}), 92.5, 12, "capsift: 12"},
        {"a terminal of one column: nothing", tally_of(RunShape::one_folder, 10, {1}), 1, 1, ""},
        {"a terminal that does not tell its width: 80 columns",
         tally_of(RunShape::one_folder, 10000, {1200, 0, 34}), 92.5, 0,
         "capsift: 1234 of 10000 samples, 34 with a problem, 13 samples/s, 1:32 elapsed"},
    };
    for (const ProgressCase& c : cases) {
        EXPECT_EQ(progress_line(c.tally, c.seconds, c.columns), c.expected) << c.what;
        // An unknown width, given as 0, is held to the same limit as a terminal of 80 columns.
        int columns = c.columns > 0 ? c.columns : 80;
        // Strictly less, because a line as long as the width would fill the last column. For 12
        // columns the line is cut to 11 characters.
        EXPECT_LT(progress_line(c.tally, c.seconds, c.columns).size(),
                  static_cast<std::size_t>(columns))
            << c.what;
    }
}

struct ClosingCase {
    const char* what;
    RunTally tally;
    const char* summary;
    const char* expected;
};

TEST(RunProgress, TheClosingLineNamesOnlyThePartsThatAreNotZero) {
    // The extracted count is shown even at zero, the other parts only above it. In the tree case 2
    // + 3 + 4 + 5 make up all 14 samples. Samples not sized are counted on top of the other parts:
    // 3 extracted, 1 incomplete and 4 not sized are still 4 samples. An empty summary name drops
    // the summary part, and a run of no samples gets a sentence in place of the counts.
    const ClosingCase cases[] = {
        {"every sample extracted", tally_of(RunShape::one_folder, 8, {8}), "",
         "capsift: 8 samples: 8 extracted; run log ./log.txt"},
        {"one not loaded, with a summary table", tally_of(RunShape::one_folder, 12, {11, 0, 1}),
         "s.tsv",
         "capsift: 12 samples: 11 extracted, 1 not loaded; run log ./log.txt; summary s.tsv"},
        {"every part, and directories", tally_of(RunShape::tree, 14, {0, 2, 3, 4, 5}, 2), "",
         "capsift: 14 samples: 0 extracted, 2 incomplete, 3 not loaded, 4 damaged, 5 skipped; 2 "
         "directories not opened or not visited; run log ./log.txt"},
        {"one sample, one directory", tally_of(RunShape::tree, 1, {1}, 1), "",
         "capsift: 1 sample: 1 extracted; 1 directory not opened or not visited; run log "
         "./log.txt"},
        {"samples not sized, under -size", tally_of(RunShape::one_folder, 4, {3, 1}, 0, 4, 3),
         "s.tsv",
         "capsift: 4 samples: 3 extracted, 1 incomplete, 4 not sized; run log ./log.txt; summary "
         "s.tsv"},
        {"no sample at all", tally_of(RunShape::one_folder, 0, {}), "",
         "capsift: 0 samples: no sample found to process; run log ./log.txt"},
    };
    for (const ClosingCase& c : cases) {
        EXPECT_EQ(closing_line(c.tally, "./log.txt", c.summary), c.expected) << c.what;
    }
}

// With "-alleles", what became of the samples' alleles: the called ones and those to review
// always, the ladders and those without a ladder where there are any; a run that called
// none says nothing of them. A sample not sized is told once, in the samples' part.
TEST(RunProgress, TheClosingLineTellsTheCallsOfARunThatCallsAlleles) {
    // The sample counts stay at 8 extracted in each case, so that only the allele counts and
    // not_sized change the line.
    struct CallsCase {
        CallTally calls;
        int64_t not_sized;
        const char* expected;
    };
    // Five zeros drop the allele part altogether, while 7 called still shows its "0 to review". In
    // the last case the five counts add up to 8, but the fifth has no words in the allele part:
    // that sample appears as "1 not sized" among the samples, which comes from not_sized.
    const CallsCase cases[] = {
        {{{0, 0, 0, 0, 0}}, 0, "capsift: 8 samples: 8 extracted; run log ./log.txt"},
        {{{7, 0, 1, 0, 0}},
         0,
         "capsift: 8 samples: 8 extracted; alleles: 7 called, 0 to review, 1 ladder; run log "
         "./log.txt"},
        {{{0, 1, 2, 4, 1}},
         1,
         "capsift: 8 samples: 8 extracted, 1 not sized; alleles: 0 called, 1 to review, 2 "
         "ladders, 4 without a ladder; run log ./log.txt"},
    };
    for (const CallsCase& c : cases) {
        char text[1024];
        const std::string line(
            text, format_closing_line(text, sizeof text,
                                      tally_of(RunShape::one_folder, 8, {8}, 0, c.not_sized),
                                      "./log.txt", "", &c.calls));
        EXPECT_EQ(line, c.expected);
    }
}

}  // namespace
}  // namespace capsift
