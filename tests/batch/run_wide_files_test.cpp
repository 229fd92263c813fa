// SPDX-License-Identifier: MIT
// The run-wide files (the tables, the trace file, the run log) against the samples of the
// run, end to end with the real binary: one named as a sample that the run reads, as a file
// that the run writes for a sample, or as another run-wide file, however the path is spelt
// or linked, is refused before any file is touched, with status 1 and the sample's bytes
// as they were; tables beside the samples' files, and a second run over the first one's
// output, run as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_fixtures.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

// The words that a table option needs beside it.
std::vector<std::string> with_option(const std::string& option, const std::string& value) {
    if (option == "-genotypes") {
        return {"-alleles", "Cofiler", option, value};
    }
    return {option, value};
}

struct Case {
    std::string name;
    std::vector<std::string> args;  // after "-batch -idpath in -odpath out"
    std::string out;                // standard output
};

// Each option that names a run-wide file, named as the sample, as a file written for it
// (which does not exist yet), and as another table.
std::vector<Case> clash_cases() {
    std::vector<Case> cases;
    for (const std::string option : {"-summary", "-peaks", "-genotypes", "-report", "-otrace"}) {
        cases.push_back(
            {option + " sample", with_option(option, "in/s.fsa"),
             "The " + option + " file in/s.fsa is the sample in/s.fsa that the run " + "reads.\n"});
        cases.push_back({option + " output", with_option(option, "out/s_RawData.dat"),
                         "The " + option + " file out/s_RawData.dat is the file " +
                             "out/s_RawData.dat written for in/s.fsa.\n"});
        // A table named later in the run's list (log, trace, summary, peaks, genotypes,
        // report) is told first.
        std::vector<std::string> args = with_option(option, "t.tsv");
        const std::string other = option == "-report" ? "-peaks" : "-report";
        args.insert(args.end(), {other, "./t.tsv"});
        cases.push_back({option + " table", args,
                         other == "-peaks" ? "The files t.tsv and ./t.tsv are the same file.\n"
                                           : "The files ./t.tsv and t.tsv are the same file.\n"});
    }
    // Other spellings and names of the same files.
    cases.push_back({"spelt through ..",
                     {"-report", "in/../in/s.fsa"},
                     "The -report file in/../in/s.fsa is the sample in/s.fsa that the run "
                     "reads.\n"});
    cases.push_back({"spelt with ./",
                     {"-peaks", "./out//s_PeakData.dat"},
                     "The -peaks file ./out//s_PeakData.dat is the file out/s_PeakData.dat "
                     "written for in/s.fsa.\n"});
    cases.push_back({"two spellings of a new table",
                     {"-summary", "in/../t.tsv", "-peaks", "t.tsv"},
                     "The files t.tsv and in/../t.tsv are the same file.\n"});
    cases.push_back({"a link to the sample",
                     {"-summary", "link.tsv"},
                     "The -summary file link.tsv is the sample in/s.fsa that the run reads.\n"});
    cases.push_back({"a hard link of the sample",
                     {"-summary", "hard.tsv"},
                     "The -summary file hard.tsv is the sample in/s.fsa that the run reads.\n"});
    cases.push_back({"the run log as a sample",
                     {"-ifext", ".txt", "-idpath", "."},
                     "The run log file ./log.txt is the sample ./log.txt that the run reads.\n"});
    return cases;
}

TEST(RunWideFiles, ATableNamedAsASampleItsOutputOrAnotherTableIsRefusedBeforeAnyFileIsTouched) {
    for (const Case& c : clash_cases()) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        write_sample(temp.path() / "in" / "s.fsa");
        fs::create_directories(temp.path() / "out");
        fs::create_symlink("in/s.fsa", temp.path() / "link.tsv");
        fs::create_hard_link(temp.path() / "in" / "s.fsa", temp.path() / "hard.tsv");
        capsift_test::write_file(temp.path() / "log.txt", "the log of an earlier run\n");
        const std::string sample = read_file(temp.path() / "in" / "s.fsa");
        std::vector<std::string> args = {"-batch", "-idpath", "in", "-odpath", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = run_capsift(args, temp.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(read_file(temp.path() / "in" / "s.fsa"), sample);
        EXPECT_EQ(read_file(temp.path() / "log.txt"), "the log of an earlier run\n");
        EXPECT_TRUE(fs::is_empty(temp.path() / "out"));
        EXPECT_FALSE(fs::exists(temp.path() / "t.tsv"));
        EXPECT_FALSE(fs::exists(temp.path() / "trace.txt"));
    }
}

// In the tree modes, the files of a sample go to a mirrored directory or to a numbered
// tranche directory, with the sample's number in the name.
TEST(RunWideFiles, ATableNamedAsAFileThatATreeRunWritesIsRefused) {
    const Case cases[] = {
        {"recursive",
         {"-r", "-summary", "out/sub/s_StatData.dat"},
         "The -summary file out/sub/s_StatData.dat is the file out/sub/s_StatData.dat written "
         "for in/sub/s.fsa.\n"},
        {"tranche",
         {"-trn", "-peaks", "out/TRNdirData1/s_2_DyeData.dat"},
         "The -peaks file out/TRNdirData1/s_2_DyeData.dat is the file "
         "out/TRNdirData1/s_2_DyeData.dat written for in/sub/s.fsa.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        write_sample(temp.path() / "in" / "a.fsa");
        write_sample(temp.path() / "in" / "sub" / "s.fsa", 2);
        fs::create_directories(temp.path() / "out" / "sub");
        fs::create_directories(temp.path() / "out" / "TRNdirData1");
        std::vector<std::string> args = {"-idpath", "in", "-odpath", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = run_capsift(args, temp.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_FALSE(fs::exists(temp.path() / "log.txt"));
    }
}

// A sample listed after a subdirectory of its folder is held against the run-wide files of
// its own folder's output, not of the subdirectory's, which the walk has just left.
TEST(RunWideFiles, ASampleListedAfterASubdirectoryIsHeldAgainstItsOwnOutputFolder) {
    TempDir temp;
    for (int i = 0; i < 5; ++i) {
        write_sample(temp.path() / "in" / ("d" + std::to_string(i)) / "x.fsa");
        write_sample(temp.path() / "in" / ("s" + std::to_string(i) + ".fsa"));
    }
    std::string sample;
    bool after_directory = false;
    for (const std::string& name : listing_order(temp.path() / "in")) {
        after_directory = after_directory || name[0] == 'd';
        if (after_directory && name[0] == 's') {
            sample = name.substr(0, name.size() - 4);
            break;
        }
    }
    if (sample.empty()) {
        GTEST_SKIP() << "this file system lists every sample before the subdirectories";
    }
    fs::create_directories(temp.path() / "out");
    const std::string table = "out/" + sample + "_RawData.dat";
    auto result =
        run_capsift({"-r", "-idpath", "in", "-odpath", "out", "-summary", table}, temp.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "The -summary file " + table + " is the file " + table +
                              " written for in/" + sample + ".fsa.\n");
}

// Tables in the output directory beside the samples' files, in a run whose output lies
// inside its input tree, run as before, and so does the same run once more over them.
TEST(RunWideFiles, TablesBesideTheSamplesFilesAndASecondRunOverThemRunAsBefore) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    write_sample(temp.path() / "in" / "sub" / "t.fsa", 2);
    fs::create_directories(temp.path() / "in" / "out");  // the tables are opened before it is made
    const std::vector<std::string> args = {"-r",
                                           "-idpath",
                                           "in",
                                           "-odpath",
                                           "in/out",
                                           "-summary",
                                           "in/out/s.tsv",
                                           "-peaks",
                                           "in/out/p.tsv",
                                           "-report",
                                           "in/out/r.html",
                                           "-otrace",
                                           "in/out/trace.txt"};
    auto first = run_capsift(args, temp.path());
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string peaks = read_file(temp.path() / "in" / "out" / "p.tsv");
    const std::string summary = read_file(temp.path() / "in" / "out" / "s.tsv");
    EXPECT_TRUE(fs::exists(temp.path() / "in" / "out" / "sub" / "t_RawData.dat"));
    auto second = run_capsift(args, temp.path());
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(read_file(temp.path() / "in" / "out" / "p.tsv"), peaks);
    EXPECT_EQ(read_file(temp.path() / "in" / "out" / "s.tsv"), summary);
}

}  // namespace
}  // namespace batch_test
