// SPDX-License-Identifier: MIT
// The run-wide files (the tables, the trace file, the run log) against the samples of the
// run, end to end with the real binary: one named as a sample that the run reads, as a file
// that the run writes for a sample, or as another run-wide file, however the path is spelt
// or linked, is refused before any file is touched, with status 1 and the sample's bytes
// as they were; tables beside the samples' files, and a second run over the first one's
// output, run as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "alleles/builtin_kits.h"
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

// The entries below `dir`, each with its bytes (a directory's as empty).
std::vector<std::pair<std::string, std::string>> tree_bytes(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        entries.emplace_back(fs::relative(e.path(), dir).string(),
                             e.is_regular_file() ? read_file(e.path()) : "");
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct Kept {
    std::string name;
    std::vector<std::string> args;
    std::string out;
};

// A file that an option has the run read, or a sample of the run, that is a file written
// for a sample, by name, in another spelling or as a (hard) link: laid out beside the
// sample in/s.fsa by the case's name.
std::vector<Kept> kept_cases() {
    return {
        {"a file of sizes",
         {"-batch", "-idpath", "in", "-odpath", "out", "-size", "out/s_RawData.dat"},
         "The -size file out/s_RawData.dat that the run reads is the file out/s_RawData.dat "
         "written for in/s.fsa.\n"},
        {"a panel in another spelling",
         {"-batch", "-idpath", "in", "-odpath", "out", "-alleles", "./out//s_StatData.dat"},
         "The -alleles file ./out//s_StatData.dat that the run reads is the file "
         "out/s_StatData.dat written for in/s.fsa.\n"},
        {"a table named as the file of sizes",
         {"-batch", "-idpath", "in", "-odpath", "out", "-size", "sizes.txt", "-summary",
          "./sizes.txt"},
         "The -summary file ./sizes.txt is the -size file sizes.txt that the run reads.\n"},
        {"a file of sizes with a hard link where a file is written",
         {"-batch", "-idpath", "in", "-odpath", "out", "-size", "sizes.txt"},
         "The -size file sizes.txt that the run reads is the file out/s_PeakData.dat written "
         "for in/s.fsa.\n"},
        {"a sample named as another's output",
         {"-batch", "-idpath", "in", "-odpath", "in", "-ofext", ".fsa"},
         "The file in/s_RawData.fsa written for in/s.fsa is the sample in/s_RawData.fsa that "
         "the run reads.\n"},
        {"a sample named as another's output in another spelling",
         {"-r", "-idpath", "in", "-odpath", "in/../in", "-ofext", ".fsa"},
         "The file in/../in/s_RawData.fsa written for in/s.fsa is the sample in/s_RawData.fsa "
         "that the run reads.\n"},
        {"a sample with a hard link where another's output is written",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         "The file out/s_CapData.dat written for in/s.fsa is the sample in/t.fsa that the run "
         "reads.\n"},
        {"a sample that is a link to its own output",
         {"-batch", "-idpath", "in", "-odpath", "out"},
         "The file out/u_DyeData.dat written for in/u.fsa is the sample in/u.fsa that the run "
         "reads.\n"},
        {"a sample in a tranche directory named as another's output",
         {"-trn", "-idpath", "out/TRNdirData1", "-odpath", "out", "-ofext", ".fsa"},
         "The file out/TRNdirData1/v_1_MtoData.fsa written for out/TRNdirData1/v.fsa is the "
         "sample out/TRNdirData1/v_1_MtoData.fsa that the run reads.\n"},
    };
}

void lay_kept_case(const fs::path& dir, const std::string& name) {
    write_sample(dir / "in" / "s.fsa");
    fs::create_directories(dir / "out");
    const std::string sizes = "50\n100\n150\n200\n250\n300\n";
    if (name == "a file of sizes") {
        capsift_test::write_file(dir / "out" / "s_RawData.dat", sizes);
    } else if (name == "a panel in another spelling") {
        capsift_test::write_file(dir / "out" / "s_StatData.dat",
                                 capsift::find_builtin_kit("Cofiler")->panel_text);
    } else if (name == "a table named as the file of sizes") {
        capsift_test::write_file(dir / "sizes.txt", sizes);
    } else if (name == "a file of sizes with a hard link where a file is written") {
        capsift_test::write_file(dir / "sizes.txt", sizes);
        fs::create_hard_link(dir / "sizes.txt", dir / "out" / "s_PeakData.dat");
    } else if (name.starts_with("a sample named as another's output")) {
        write_sample(dir / "in" / "s_RawData.fsa", 2);
    } else if (name == "a sample with a hard link where another's output is written") {
        write_sample(dir / "in" / "t.fsa", 2);
        fs::create_hard_link(dir / "in" / "t.fsa", dir / "out" / "s_CapData.dat");
    } else if (name == "a sample that is a link to its own output") {
        write_sample(dir / "out" / "u_DyeData.dat", 2);
        fs::create_symlink("../out/u_DyeData.dat", dir / "in" / "u.fsa");
    } else {
        write_sample(dir / "out" / "TRNdirData1" / "v.fsa", 2);
        write_sample(dir / "out" / "TRNdirData1" / "v_1_MtoData.fsa", 3);
    }
}

TEST(RunWideFiles, AFileThatTheRunReadsOrASampleThatAFileWrittenForASampleIsIsRefused) {
    for (const Kept& c : kept_cases()) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        lay_kept_case(temp.path(), c.name);
        const auto before = tree_bytes(temp.path());
        auto result = run_capsift(c.args, temp.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(tree_bytes(temp.path()), before);
    }
}

// A ladder sample that "-ladder" names, where a file is written for a sample.
TEST(RunWideFiles, ALadderNamedAsAFileWrittenForASampleIsRefused) {
    const fs::path ladder = fs::path(CAPSIFT_REAL_RUNS) / "cofiler-strbase" / "COfiler_LADDER.fsa";
    if (!fs::is_regular_file(ladder)) {
        GTEST_SKIP() << "no real ladder at " << ladder;
    }
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    fs::create_directories(temp.path() / "out");
    fs::copy_file(ladder, temp.path() / "out" / "s_ScanData.dat");
    const auto before = tree_bytes(temp.path());
    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out", "-alleles", "cofiler",
                               "-ladder", "out/./s_ScanData.dat"},
                              temp.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "The -ladder file out/./s_ScanData.dat that the run reads is the file "
              "out/s_ScanData.dat written for in/s.fsa.\n");
    EXPECT_EQ(tree_bytes(temp.path()), before);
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
