// SPDX-License-Identifier: MIT
// Batch mode end to end: which entries are samples, the order of the sample groups and
// of the names within a group, the trace file, and the creation of the output
// directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "batch_fixtures.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

struct NamedGroup {
    std::vector<std::string> names;
};

// The order is read off the trace file, whose lines are numbered in the order the samples are
// taken. The numbers run on across the groups, here from 1 to 13, and do not start again with each
// one.
TEST(BatchMode, ProcessesLaddersProfilesPositiveThenNegativeControlsEachInListingOrder) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    // The third name also carries a positive control mark, and the ladder word is expected to win
    // over it.
    const std::vector<std::string> ladders = {"a_PPLUSLADDER.fsa", "b_COFILERLADDER.fsa",
                                              "c_PPLUSLADDER_(+)CNTL.fsa", "d_PPLUSLADDER2.fsa"};
    // LADDER alone, without PPLUS or COFILER right before it, leaves the first name among the
    // profiles. The last name is nothing but the extension and still counts as a sample.
    const std::vector<std::string> profiles = {"F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa",
                                               "x.fsa", "p2.fsa", ".fsa"};
    // A name with both control marks belongs to the positive controls and must not turn up a
    // second time among the negative ones.
    const std::vector<std::string> positives = {"z(+)CNTL.fsa", "z2(+)CNTL.fsa",
                                                "y(+)CNTL(-)CNTL.fsa"};
    const std::vector<std::string> negatives = {"w(-)CNTL.fsa", "w2(-)CNTL.fsa"};
    uint64_t seed = 1;
    // Files are written in the reverse of the expected group order, so that processing them as
    // they were created would not pass by chance.
    for (const auto* group : {&negatives, &positives, &profiles, &ladders}) {
        for (const std::string& name : *group) {
            write_sample(in / name, seed++);
        }
    }
    std::vector<std::string> expected;
    for (const auto* group : {&ladders, &profiles, &positives, &negatives}) {
        // Within a group the expected order comes from the directory itself, since readdir
        // promises no sorting and the result differs between file systems.
        for (const std::string& name : in_listing_order(in, *group)) {
            expected.push_back(name);
        }
    }

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace(expected));
}

TEST(BatchMode, RefusesOtherExtensionsAndSkipsDirectoriesSilently) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    write_sample(in / "s.fsa");
    // The last two names do end in .fsa and are refused all the same, so a plain suffix check in
    // the scan would fail here.
    for (const char* other : {"notes.txt", "a.fsa.bak", "a.fsa.fsa", "a.fsab.fsa"}) {
        support::write_file(in / other, "not a sample");
    }
    // A directory is passed over even when its name looks like a sample. It gets no message, and
    // the sample inside it must not reach the trace, so the scan does not descend.
    fs::create_directories(in / "old.fsa");
    write_sample(in / "old.fsa" / "inner.fsa");

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    std::string expected_out = "Cannot open directory but try to make: out/\n";
    // The refusals are expected in listing order, one line for each refused entry; the sample and
    // the directory add nothing to the output.
    for (const std::string& name : listing_order(in)) {
        if (name != "s.fsa" && name != "old.fsa") {
            expected_out += "The file extension is different: " + name + "\n";
        }
    }
    EXPECT_EQ(without_time_stamps(result.out), expected_out);
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"}));
}

TEST(BatchMode, CreatesAMissingOutputDirectoryWithGroupWritableModeUnderTheUmask) {
    // With 0774 as the requested mode, the three masks leave 0754, 0774 and 0700.
    for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        TempDir temp;
        fs::create_directories(temp.path() / "in");
        // The mask belongs to the whole process and is inherited by the program started below,
        // which is how it reaches the directory creation. The input directory is made before the
        // change and so keeps the usual mode.
        mode_t old_mask = umask(mask);
        auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());
        // Restored before the first assertion, because a failing ASSERT_EQ returns from the test
        // and would leave the changed mask to the tests after it.
        umask(old_mask);

        struct stat status;
        ASSERT_EQ(stat((temp.path() / "out").c_str(), &status), 0) << "umask " << mask;
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0774 & ~mask) << "umask " << mask;
        EXPECT_EQ(without_time_stamps(result.out), "Cannot open directory but try to make: out/\n");
        EXPECT_EQ(read_file(temp.path() / "trace.txt"), "");
    }
}

TEST(BatchMode, LeavesAnExistingOutputDirectoryAsItIs) {
    TempDir temp;
    fs::create_directories(temp.path() / "in");
    fs::create_directories(temp.path() / "out");
    support::write_file(temp.path() / "out" / "keep.txt", "kept");

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    // The input directory is empty and the output directory opens at once, so neither a refusal
    // nor an announcement is due.
    EXPECT_EQ(without_time_stamps(result.out), "");
    EXPECT_EQ(read_file(temp.path() / "out" / "keep.txt"), "kept");
}

TEST(BatchMode, AMissingInputDirectoryIsReportedAndNoOutputDirectoryIsMade) {
    TempDir temp;

    auto result = run_capsift({"-batch", "-idpath", "./missing/", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    // The path is repeated as it was given, with its leading dot and trailing slash.
    EXPECT_EQ(without_time_stamps(result.out), "Cannot open ./missing/ directory file.\n");
    // A failed input directory must end the work before the output directory is made, though the
    // exit status stays 0.
    EXPECT_FALSE(fs::exists(temp.path() / "out"));
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), "");
}

TEST(BatchMode, AnOutputDirectoryThatCannotBeCreatedIsReportedAndTheSamplesAreStillTraced) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    // A plain file under the output name makes both opening and creating the directory fail, which
    // gives the two messages expected below.
    support::write_file(temp.path() / "out", "a plain file in the way");

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(without_time_stamps(result.out),
              "Cannot open directory but try to make: out/\nCannot create directory: out/\n");
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"}));
}

TEST(BatchMode, TraceOffNeitherCreatesNorTouchesTheTraceFile) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    auto fresh =
        run_capsift({"-batch", "-traceoff", "-idpath", "in", "-odpath", "out"}, temp.path());
    EXPECT_EQ(fresh.status, 0);
    EXPECT_FALSE(fs::exists(temp.path() / "trace.txt"));

    // The second run starts with a trace file in place: its old content must survive, neither
    // emptied nor added to.
    support::write_file(temp.path() / "trace.txt", "from an earlier run\n");
    run_capsift({"-batch", "-traceoff", "-idpath", "in", "-odpath", "out"}, temp.path());
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), "from an earlier run\n");
}

TEST(BatchMode, ATraceLineThatCannotBeWrittenEndsTheRunWithItsMessage) {
    // On Linux this device can be opened, but writing to it fails for lack of space, so the error
    // arises at the trace line and not when the file is opened.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no full device on this system";
    }
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");

    auto result = run_capsift({"-batch", "-otrace", "/dev/full", "-idpath", "in", "-odpath", "out"},
                              temp.path());

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(without_time_stamps(result.out),
              "Cannot open directory but try to make: out/\nError writing /dev/full file.\n");
    // The run stops at the trace line, before the sample's first output is written.
    EXPECT_FALSE(fs::exists(temp.path() / "out" / "s_RawData.dat"));
}

TEST(BatchMode, TheTraceFileOptionNamesTheTraceFile) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");

    run_capsift({"-batch", "-otrace", "t2.txt", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(read_file(temp.path() / "t2.txt"), expected_trace({"s.fsa"}));
    // The named file replaces the default one; it is not written in addition to it.
    EXPECT_FALSE(fs::exists(temp.path() / "trace.txt"));
}

TEST(BatchMode, AnEntryWhosePathWouldNotFitIsSkippedByNameAndTheScanGoesOn) {
    TempDir temp;
    // Long enough to bring one path over the limit while the other fits: "in/" + 200 + "/" +
    // "s.fsa" is 209 characters.
    std::string deep = std::string(200, 'd');
    fs::path in = temp.path() / "in" / deep;
    std::string long_name = std::string(60, 'n') + ".fsa";  // "in/" + 200 + "/" + 64 > 254
    write_sample(in / long_name);
    write_sample(in / "s.fsa");

    auto result = run_capsift({"-batch", "-idpath", "in/" + deep, "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(without_time_stamps(result.out),
              "Cannot open directory but try to make: out/\n"
              "The path is too long, skipped: in/" +
                  deep + "/" + long_name + "\n");
    // The skipped entry uses up no number: the remaining sample is traced as 1.
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"}));
}

// The message names the output name that does not fit, not the input path, which does.
TEST(BatchMode, ASampleWhoseOutputNamesWouldNotFitIsTracedAndSkippedByName) {
    TempDir temp;
    write_sample(temp.path() / "in" / "x.fsa");
    write_sample(temp.path() / "in" / "y_PPLUSLADDER.fsa");
    // For the ladder the sum is 232 + 1 + 26 = 259, over the limit of 254. The directory name
    // itself stays below the 255 characters that common file systems allow for one name.
    std::string out = std::string(232, 'o');  // out + "/" + "x_ScanData.dat" = 247 fits,
                                              // "y_PPLUSLADDER_ScanData.dat" does not
    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", out}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(without_time_stamps(result.out), "Cannot open directory but try to make: " + out +
                                                   "/\n"
                                                   "The path is too long, skipped: " +
                                                   out + "/y_PPLUSLADDER_ScanData.dat\n");
    // Unlike an entry whose input path is too long, this sample is traced before it is skipped,
    // and as a ladder it comes ahead of the profile.
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"y_PPLUSLADDER.fsa", "x.fsa"}));
}

}  // namespace
}  // namespace batch_test
