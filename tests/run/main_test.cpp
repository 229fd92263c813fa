// SPDX-License-Identifier: MIT
// The framing of a run, end to end with the real binary in a fresh working
// directory: usage text, exit statuses, the trace file and the run log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/abif_builder.h"
#include "support/program_run.h"
#include "support/time_stamp_layout.h"

namespace capsift {
namespace {

namespace fs = std::filesystem;
using capsift_test::read_file;
using capsift_test::run_program;
using capsift_test::TempDir;
using support::write_file;

// The caller makes the directory, so a test can put files in place before the program starts and
// look at what is left once it has ended.
capsift_test::ProgramResult run(const TempDir& dir, std::vector<std::string> args,
                                const std::string& argv0 = "") {
    return run_program(CAPSIFT_BINARY, args, dir.path(), argv0);
}

// The usage text, byte for byte, held apart from the program's own table; the first
// line names the program as invoked.
std::string usage_for(const std::string& program) {
    // The text is compared whole, so any change of wording, order or spacing in the program's
    // usage has to be made here too.
    return "Usage: " + program +
           "\n"
           " -iABI [F12_LADDER_Run_3100_1465_027_2002-10-03_198_12.fsa] /ABIfilename/\n"
           " -idpath [./] /input_dir_fullpath/\n"
           " -odpath [./] /output_dir_fullpath/\n"
           " -otrace [./trace.txt] /path+trace_filename/\n"
           " -olog [./log.txt] /path+log_filename/\n"
           " -ifext [.fsa] /input_file_extension/\n"
           " -ofext [.dat] /output_file_extension/\n"
           " -files [1111111] vector size = 7 /abirawout abianalout abistatout abipeaksout "
           "abicapout abimtosout abidyeout/\n"
           " -trnn [255] /trn split number/\n"
           " -traceoff /switch off trace file/\n"
           " -trn /trancheflag/\n"
           " -r /recursiveflag/\n"
           " -batch /batchflag/\n"
           " -help /help/\n"
           " -h /help/\n";
}

// Whether text starts, or ends, with a time stamp and its line feed.
bool starts_with_stamp(const std::string& text) {
    const std::string_view view(text);
    // The text must be longer than the layout, which keeps view[size], the place of the line feed,
    // within the text. An empty or cut-off text gives false.
    const std::size_t size = capsift_test::time_stamp_layout.size();
    return view.size() > size && view[size] == '\n' &&
           capsift_test::is_time_stamp(view.substr(0, size));
}

bool ends_with_stamp(const std::string& text) {
    const std::string_view view(text);
    const std::size_t size = capsift_test::time_stamp_layout.size();
    // The length check comes first because the offset is unsigned and would wrap on a shorter
    // text. With a 24-character stamp in a text of 50, the stamp is read from offset 25 to 48 and
    // the line feed stands at 49.
    return view.size() > size && view.back() == '\n' &&
           capsift_test::is_time_stamp(view.substr(view.size() - size - 1, size));
}

TEST(MainTest, NoArgumentPrintsTheUsageAndTouchesNothing) {
    TempDir dir;
    // The program is started under a name other than its own, so the usage has to take the name
    // from the call and not from a fixed text.
    auto result = run(dir, {}, "my-capsift");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, usage_for("my-capsift"));
    EXPECT_FALSE(fs::exists(dir.path() / "trace.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "log.txt"));
}

TEST(MainTest, HelpAnywhereReadsEveryArgumentFirst) {
    TempDir dir;
    write_file(dir.path() / "trace.txt", "old\n");
    // One bad argument stands before "-h" and one after it. Both messages must appear, which shows
    // that "-h" does not cut the reading short; "-iABI" is last and so has no value.
    auto result = run(dir, {"-bogus", "-h", "-iABI"}, "capsift");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "Unrecognized -bogus argument.\nValue of the argument -iABI is missing.\n");
    EXPECT_EQ(result.err, usage_for("capsift"));
    // The old trace text is still there, so a run that ends with the usage must not open the trace
    // file for writing.
    EXPECT_EQ(read_file(dir.path() / "trace.txt"), "old\n");
    EXPECT_FALSE(fs::exists(dir.path() / "log.txt"));
}

// Beside the full help of "--help", "-help" and "-h" keep the usage text, byte for byte,
// on standard error, with nothing on standard output.
TEST(MainTest, HelpAndHKeepTheUsageTextOnStandardError) {
    for (const char* word : {"-help", "-h"}) {
        TempDir dir;
        auto result = run(dir, {word}, "capsift");
        EXPECT_EQ(result.status, 0) << word;
        EXPECT_EQ(result.out, "") << word;
        EXPECT_EQ(result.err, usage_for("capsift")) << word;
        EXPECT_TRUE(fs::is_empty(dir.path())) << word;
    }
}

TEST(MainTest, MalformedFilesEndsWithStatusOneBeforeTheUsage) {
    TempDir dir;
    // "-files" takes "-r" as its value and fails on it. That failure outranks the "-help" read
    // before it: the status is 1 and no usage is printed.
    auto result = run(dir, {"-help", "-files", "-r"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "Value of the argument -files is missing.\nThe string of filenames flag is "
              "different.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(dir.path() / "log.txt"));
}

TEST(MainTest, RunLogHoldsTheTwoStampsAndTheTraceFileIsEmptied) {
    TempDir dir;
    write_file(dir.path() / "trace.txt", "from an earlier run\n");
    write_file(dir.path() / "log.txt", "from an earlier run\n");
    // The named sample does not exist, yet the status stays 0: without "-strict", a sample that
    // cannot be read does not fail the run.
    auto result = run(dir, {"-iABI", "missing.fsa"});
    EXPECT_EQ(result.status, 0);
    std::string log = read_file(dir.path() / "log.txt");
    EXPECT_TRUE(starts_with_stamp(result.out));
    EXPECT_TRUE(starts_with_stamp(log));
    EXPECT_TRUE(ends_with_stamp(log));
    // Both files were filled beforehand. The log must be replaced and not appended to, and the
    // trace file emptied even though nothing is traced.
    EXPECT_EQ(log.find("earlier"), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "trace.txt"), "");
}

TEST(MainTest, TraceOffLeavesTheTraceFileAlone) {
    TempDir dir;
    write_file(dir.path() / "trace.txt", "kept\n");
    auto result = run(dir, {"-traceoff", "-iABI", "missing.fsa"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(dir.path() / "trace.txt"), "kept\n");
}

TEST(MainTest, TraceFileThatCannotBeOpenedEndsWithStatusOne) {
    TempDir dir;
    // A directory standing under the file's name makes opening it for writing fail whatever the
    // user's permissions are, so the test also holds for root.
    fs::create_directory(dir.path() / "trace.txt");
    auto result = run(dir, {"-iABI", "x.fsa"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Cannot open ./trace.txt output file.\n");
    // With no log file made, the trace file must be the first of the two to be opened.
    EXPECT_FALSE(fs::exists(dir.path() / "log.txt"));
}

TEST(MainTest, RunLogThatCannotBeOpenedEndsWithStatusOne) {
    TempDir dir;
    fs::create_directory(dir.path() / "log.txt");
    write_file(dir.path() / "trace.txt", "old\n");
    auto result = run(dir, {"-iABI", "x.fsa"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Cannot open ./log.txt output file.\n");
    // The trace file is already emptied when the log fails to open, which fixes the same order
    // from the other side.
    EXPECT_EQ(read_file(dir.path() / "trace.txt"), "");
}

}  // namespace
}  // namespace capsift
