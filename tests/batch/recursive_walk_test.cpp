// SPDX-License-Identifier: MIT
// Recursive mode end to end: the pre-order walk down to three levels below the input
// directory, the subdirectory names printed after a directory's samples, the output
// tree that mirrors the input tree, symbolic links, paths that would not fit, and
// directories that cannot be opened or created.
#include "batch/recursive_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "batch_fixtures.h"
#include "run/message_print.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

// Both paths are relative, so the program resolves them against the working directory that the
// caller hands to run_capsift. The list holds no -traceoff, which is why the tests built on it can
// compare trace.txt.
std::vector<std::string> recursive_run(const std::string& in, const std::string& out) {
    return {"-r", "-idpath", in, "-odpath", out};
}

// Looks only for a regular file with that name, not at its content; a missing directory gives
// false as well, so the helper also serves for output folders that may not have been made.
bool has_raw_data(const fs::path& directory, const std::string& base) {
    return fs::is_regular_file(directory / (base + "_RawData.dat"));
}

// The names are chosen so that group order and listing order can be told apart: a ladder and two
// plain samples in the root, a nested folder under s1, and a negative control beside a plain
// sample in s2.
TEST(RecursiveMode, WalksPreOrderPrintingSubdirectoryNamesAfterTheDirectorysSamples) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    // A name that fits the input path but whose output names do not: its message on
    // standard output marks the moment the root's profiles are processed.
    std::string unwritable = std::string(241, 'p') + ".fsa";
    for (const char* name : {"x.fsa", "y_PPLUSLADDER.fsa", "s1/t.fsa", "s1/deep/d.fsa",
                             "s2/u(-)CNTL.fsa", "s2/v.fsa"}) {
        write_sample(in / name);
    }
    // The name is 245 characters long and fits the input side. Its output path is 4 + 241 + 13 =
    // 258 characters with "out/" and "_ScanData.dat", and that is the path the expected message
    // names.
    write_sample(in / unwritable);

    auto result = run_capsift(recursive_run("in", "out"), temp.path());

    // The ladder leads whatever the directory listing says. The other two root samples belong to
    // one group, so their order is taken from the listing, which is not sorted.
    std::vector<std::string> trace_order = {"y_PPLUSLADDER.fsa"};
    for (const std::string& name : in_listing_order(in, {"x.fsa", unwritable})) {
        trace_order.push_back(name);
    }
    std::string expected_out =
        announcement("out/") + too_long("out/" + std::string(241, 'p') + "_ScanData.dat");
    // Both names are printed before either folder is entered, so they need a loop of their own
    // ahead of the one that expects the visits.
    for (const std::string& sub : in_listing_order(in, {"s1", "s2"})) {
        expected_out += sub + "\n";
    }
    // A folder is finished with all that lies below it before its sibling starts, so the lines for
    // deep belong inside the turn of s1, even when s2 is listed second.
    for (const std::string& sub : in_listing_order(in, {"s1", "s2"})) {
        expected_out += announcement("out/" + sub + "/");
        if (sub == "s1") {
            trace_order.insert(trace_order.end(), {"t.fsa", "d.fsa"});
            expected_out += "deep\n" + announcement("out/s1/deep/");
        } else {
            // The negative control comes after the plain sample whichever of them the listing
            // gives first.
            trace_order.insert(trace_order.end(), {"v.fsa", "u(-)CNTL.fsa"});
        }
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(without_time_stamps(result.out), expected_out);
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace(trace_order));
    EXPECT_TRUE(has_raw_data(temp.path() / "out/s1/deep", "d"));
    EXPECT_TRUE(has_raw_data(temp.path() / "out/s2", "u(-)CNTL"));
}

TEST(RecursiveMode, ProcessesDepthsZeroToThreeAndOnlyNamesTheFourthLevel) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    // One folder per level makes the expected order independent of the listing. Counting in as
    // depth 0, c is depth 3 and d is depth 4.
    for (const char* name :
         {"r.fsa", "a/a.fsa", "a/b/b.fsa", "a/b/c/c.fsa", "a/b/c/d/d.fsa", "a/b/c/d/e/e.fsa"}) {
        write_sample(in / name);
    }

    auto result = run_capsift(recursive_run("in", "out"), temp.path());

    // The name d is printed while c is being handled, but no announcement follows it, and e is
    // never printed because d is not opened.
    EXPECT_EQ(without_time_stamps(result.out),
              announcement("out/") + "a\n" + announcement("out/a/") + "b\n" +
                  announcement("out/a/b/") + "c\n" + announcement("out/a/b/c/") + "d\n");
    EXPECT_EQ(read_file(temp.path() / "trace.txt"),
              expected_trace({"r.fsa", "a.fsa", "b.fsa", "c.fsa"}));
    fs::path out = temp.path() / "out";
    EXPECT_TRUE(has_raw_data(out, "r"));
    EXPECT_TRUE(has_raw_data(out / "a/b/c", "c"));
    // A folder that is merely named leaves no directory in the output tree either.
    EXPECT_FALSE(fs::exists(out / "a/b/c/d"));
}

TEST(RecursiveMode, FollowsNoSymbolicLinkButVisitsADirectoryNamedLikeASample) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    // The link needs a real sample behind it: if the walk did follow the link, e.fsa would show up
    // in the trace and fail the test.
    write_sample(temp.path() / "elsewhere" / "e.fsa");
    write_sample(in / "run.fsa" / "s.fsa");
    // A relative link target is resolved from the folder that holds the link, so ../elsewhere
    // leads from in to the folder beside it.
    fs::create_directory_symlink("../elsewhere", in / "link");

    auto result = run_capsift(recursive_run("in", "out"), temp.path());

    // The link is turned down by its extension while the root's entries are sorted out, so its
    // message precedes the subdirectory name. The real directory run.fsa is taken as a directory
    // despite its ending.
    EXPECT_EQ(without_time_stamps(result.out),
              announcement("out/") + "The file extension is different: link\nrun.fsa\n" +
                  announcement("out/run.fsa/"));
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"}));
    EXPECT_TRUE(has_raw_data(temp.path() / "out/run.fsa", "s"));
    EXPECT_FALSE(fs::exists(temp.path() / "out/link"));
}

// Here the link's ending passes the extension check, so the link is queued as a sample and fails
// only on opening. Standard output therefore shows nothing but the announcement, while the trace
// still lists the link.
TEST(RecursiveMode, ALinkToADirectoryNamedLikeASampleIsReadAsOneAndFailsInTheRunLog) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    write_sample(temp.path() / "elsewhere" / "e.fsa");
    write_sample(in / "s.fsa");
    fs::create_directory_symlink("../elsewhere", in / "link.fsa");

    auto result = run_capsift(recursive_run("in", "out"), temp.path());

    EXPECT_EQ(without_time_stamps(result.out), announcement("out/"));
    EXPECT_EQ(read_file(temp.path() / "trace.txt"),
              expected_trace(in_listing_order(in, {"s.fsa", "link.fsa"})));
    EXPECT_NE(read_file(temp.path() / "log.txt").find("Cannot open in/link.fsa input file.\n"),
              std::string::npos);
    EXPECT_TRUE(has_raw_data(temp.path() / "out", "s"));
    EXPECT_FALSE(fs::exists(temp.path() / "out/link.fsa_RawData.dat"));
}

TEST(RecursiveMode, SamplesOfEqualNamesInTwoDirectoriesKeepTheirOwnOutputs) {
    TempDir temp;
    write_sample(temp.path() / "in/a/x.fsa", 1);
    write_sample(temp.path() / "in/b/x.fsa", 2);

    run_capsift(recursive_run("in", "out"), temp.path());

    std::string from_a = read_file(temp.path() / "out/a/x_RawData.dat");
    std::string from_b = read_file(temp.path() / "out/b/x_RawData.dat");
    // Both outputs must hold something before they are compared; otherwise one empty output beside
    // a full one would satisfy the inequality.
    EXPECT_FALSE(from_a.empty());
    EXPECT_FALSE(from_b.empty());
    EXPECT_NE(from_a, from_b);
}

// One path that overflows when the walk goes down into the subdirectory. In each case just one
// side is long, so the message shows which of the two checks refused it.
struct TooLongCase {
    // Label printed with a failed expectation to tell the cases apart.
    const char* what;
    std::string input;         // -idpath
    std::string output;        // -odpath
    std::string subdirectory;  // its input or output path would not fit
};

TEST(RecursiveMode, ASubdirectoryWhosePathWouldNotFitIsSkippedByNameAndTheWalkGoesOn) {
    const std::string long_input = "in/" + std::string(200, 'i');
    const std::string long_output = std::string(215, 'o');
    // Input case: 203 characters, a slash and 50 more make 254, and the closing slash makes 255.
    // Output case: 215 + 1 + 40 + 1 = 257, while its input path stays short. The sibling ok fits
    // in both cases.
    const TooLongCase cases[] = {
        {"input path", long_input, "out", std::string(50, 'n')},  // in + name fits, name + "/" not
        {"output path", "in", long_output, std::string(40, 'n')},
    };
    for (const TooLongCase& c : cases) {
        TempDir temp;
        fs::path in = temp.path() / c.input;
        write_sample(in / c.subdirectory / "lost.fsa");
        write_sample(in / "ok" / "s.fsa");

        auto result = run_capsift(recursive_run(c.input, c.output), temp.path());

        // An output other than "out" marks the output case, so this picks the long side. The
        // closing slash belongs to the reported path.
        std::string skipped = (c.output == "out" ? c.input : c.output) + "/" + c.subdirectory + "/";
        std::string expected_out = announcement(c.output + "/");
        for (const std::string& sub : in_listing_order(in, {c.subdirectory, "ok"})) {
            expected_out += sub + "\n";
        }
        // The refused folder is still listed by name above; its message then stands where its
        // announcement would have been, so the expected text depends on the listing order.
        for (const std::string& sub : in_listing_order(in, {c.subdirectory, "ok"})) {
            expected_out += sub == "ok" ? announcement(c.output + "/ok/") : too_long(skipped);
        }
        EXPECT_EQ(result.status, 0) << c.what;
        EXPECT_EQ(without_time_stamps(result.out), expected_out) << c.what;
        EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"})) << c.what;
        EXPECT_TRUE(has_raw_data(temp.path() / c.output / "ok", "s")) << c.what;
    }
}

// In the process: a descent refused because the output path would not fit leaves
// both paths as they were, so the next sibling is visited in the right place and the
// walk ends with the paths it began with.
TEST(RecursiveWalk, BothPathsHoldTheirValuesAgainAfterTheWalk) {
    TempDir temp;
    fs::create_directories(temp.path() / "in" / std::string(40, 'n'));
    fs::create_directories(temp.path() / "in" / "ok");
    // The walk is called directly here, so the test itself supplies the closing slash that both
    // paths carry.
    std::string input = (temp.path() / "in").string() + "/";
    // The length is made independent of where the temporary folder lies, provided that its path is
    // shorter than 220 characters: the joined path has 221 characters, 222 with the slash. Adding
    // the 40-character name and a slash gives 263, which is refused, while "ok/" gives 225 and
    // fits.
    std::string output =
        (temp.path() / std::string(220 - temp.path().string().size(), 'o')).string() + "/";
    capsift::CollectedS context{};
    // A failed make ends the test here, before the context is used. The paths are filled in after
    // both set-up calls, so nothing those calls store can replace them.
    ASSERT_EQ(capsift::make_CollectedS(context), 0);
    capsift::inic_CollectedS(context);
    capsift::FilenamesInfo& names = context.fsa.filenames;
    std::snprintf(names.input_dir_fullpath, sizeof names.input_dir_fullpath, "%s", input.c_str());
    std::snprintf(names.output_dir_fullpath, sizeof names.output_dir_fullpath, "%s",
                  output.c_str());
    context.fsa.parameters.traceoff = 0;

    int status = capsift::read_directories_recursively(context, 0);

    EXPECT_EQ(status, 0);
    // The walk works on the arrays inside the context, so the local strings still hold the
    // starting values to compare with.
    EXPECT_EQ(std::string(names.input_dir_fullpath), input);
    EXPECT_EQ(std::string(names.output_dir_fullpath), output);
    // If the refused name were left in the output path, a later visit to ok would create its
    // directory in the wrong place.
    EXPECT_TRUE(fs::is_directory(output + "ok"));
    capsift::free_CollectedS(context);
}

TEST(RecursiveMode, AnOutputDirectoryThatCannotBeCreatedIsReportedAndTheWalkGoesOn) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    write_sample(in / "a/x.fsa");
    write_sample(in / "a/c/y.fsa");
    write_sample(in / "b/z.fsa");
    fs::create_directories(temp.path() / "out");
    // A plain file named a blocks the creation of out/a/ and, since a file cannot have children,
    // of out/a/c/ too. The sibling b is unaffected.
    capsift_test::write_file(temp.path() / "out/a", "a plain file in the way");

    auto result = run_capsift(recursive_run("in", "out"), temp.path());

    std::string out = without_time_stamps(result.out);
    // The refusal must follow the announcement directly. Searching for the pair, rather than
    // comparing the whole output, keeps the check independent of whether a or b is listed first.
    for (const char* refused : {"out/a/", "out/a/c/"}) {
        EXPECT_NE(out.find(announcement(refused) + "Cannot create directory: " + refused + "\n"),
                  std::string::npos)
            << refused;
    }
    std::string log = read_file(temp.path() / "log.txt");
    EXPECT_NE(log.find("Cannot open out/a/x_RawData.dat output file.\n"), std::string::npos);
    EXPECT_NE(log.find("Cannot open out/a/c/y_RawData.dat output file.\n"), std::string::npos);
    std::string trace = read_file(temp.path() / "trace.txt");
    // Samples whose outputs could not be opened still reach the end of their run in the trace;
    // only b's sample leaves a file.
    for (const char* name : {"x.fsa", "y.fsa", "z.fsa"}) {
        EXPECT_NE(trace.find(std::string(name) + " stopped.\n"), std::string::npos) << name;
    }
    EXPECT_TRUE(has_raw_data(temp.path() / "out/b", "z"));
}

// The permission bits bind only a process that is not the superuser, so the run
// gives up the superuser's rights when the test has them.
capsift_test::ProgramResult run_capsift_unprivileged(const std::vector<std::string>& args,
                                                     const fs::path& working_directory) {
    if (geteuid() != 0) {
        return run_capsift(args, working_directory);
    }
    // setpriv changes the user and group, then runs the binary with the remaining arguments.
    // Clearing the supplementary groups matters because one of them could still grant the access
    // that the test takes away.
    std::vector<std::string> wrapped = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        CAPSIFT_BINARY};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return capsift_test::run_program("/usr/bin/setpriv", wrapped, working_directory);
}

TEST(RecursiveMode, ASubdirectoryThatCannotBeOpenedOrSearchedIsReportedAndTheWalkGoesOn) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    write_sample(in / "closed/lost.fsa");
    write_sample(in / "unsearchable/unseen.fsa");
    write_sample(in / "open/s.fsa");
    // The permissions are changed only after the samples are written, since files could not be
    // placed in these folders afterwards without superuser rights.
    fs::permissions(in / "closed", fs::perms::none);
    // Read permission without search permission lets the names be listed but makes a stat of an
    // entry fail. Group and others get it too, because the process with reduced rights may not be
    // the owner.
    fs::permissions(in / "unsearchable",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The run creates its output tree and logs in this folder, possibly as a different user, so
    // that user needs write access here.
    fs::permissions(temp.path(), fs::perms::all);

    auto result = run_capsift_unprivileged(recursive_run("in", "out"), temp.path());

    const std::vector<std::string> subdirectories =
        in_listing_order(in, {"closed", "unsearchable", "open"});
    std::string expected_out = announcement("out/");
    for (const std::string& sub : subdirectories) {
        expected_out += sub + "\n";
    }
    for (const std::string& sub : subdirectories) {
        // The input folder is opened before its output folder is announced or created, so closed
        // yields one message and no out/closed. The unsearchable folder does open, so it is
        // announced first and fails afterwards on its entry.
        if (sub == "closed") {
            expected_out += "Cannot open in/closed/ directory file.\n";
        } else if (sub == "unsearchable") {
            expected_out +=
                announcement("out/unsearchable/") + "Stat error in in/unsearchable/unseen.fsa.\n";
        } else {
            expected_out += announcement("out/open/");
        }
    }
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(without_time_stamps(result.out), expected_out);
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"}));
    EXPECT_FALSE(fs::exists(temp.path() / "out/closed"));
    EXPECT_TRUE(has_raw_data(temp.path() / "out/open", "s"));
    fs::permissions(in / "closed", fs::perms::owner_all);
}

TEST(TreeModes, AMissingInputDirectoryIsReportedAndNothingIsProcessed) {
    struct Case {
        const char* mode;
        std::string expected_out;
        std::vector<std::string> made;  // below the working directory
    };
    const std::string missing = "Cannot open ./missing/ directory file.\n";
    // With -r the missing input is noticed before an output directory is made. With -trn both
    // output directories are announced and created first, so they remain although nothing is
    // processed.
    const Case cases[] = {
        {"-r", missing, {}},
        {"-trn",
         announcement("out/") + announcement("out/TRNdirData1/") + missing,
         {"out", "out/TRNdirData1"}},
    };
    for (const Case& c : cases) {
        TempDir temp;

        auto result = run_capsift({c.mode, "-idpath", "./missing/", "-odpath", "out"}, temp.path());

        EXPECT_EQ(result.status, 0) << c.mode;
        EXPECT_EQ(without_time_stamps(result.out), c.expected_out) << c.mode;
        EXPECT_EQ(read_file(temp.path() / "trace.txt"), "") << c.mode;
        // Only directories are gathered, so files the run leaves in its working directory do not
        // count. The iterator's order is unspecified, hence the sort; "out" sorts before
        // "out/TRNdirData1".
        std::vector<std::string> made;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            if (entry.is_directory()) {
                made.push_back(fs::relative(entry.path(), temp.path()).string());
            }
        }
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, c.made) << c.mode;
    }
}

TEST(TreeModes, TraceOffWritesTheOutputsButNeverTheTraceFile) {
    for (const char* mode : {"-r", "-trn"}) {
        TempDir temp;
        write_sample(temp.path() / "in/sub/s.fsa");

        auto result =
            run_capsift({mode, "-traceoff", "-idpath", "in", "-odpath", "out"}, temp.path());

        EXPECT_EQ(result.status, 0) << mode;
        // The file must be absent, which is stricter than finding it empty.
        EXPECT_FALSE(fs::exists(temp.path() / "trace.txt")) << mode;
        // The same sample lands in different places: -r mirrors in/sub as out/sub and keeps the
        // base name, while -trn writes into TRNdirData1 and adds _1 to it.
        std::string raw =
            std::string(mode) == "-r" ? "sub/s_RawData.dat" : "TRNdirData1/s_1_RawData.dat";
        EXPECT_TRUE(fs::is_regular_file(temp.path() / "out" / raw)) << mode;
    }
}

}  // namespace
}  // namespace batch_test
