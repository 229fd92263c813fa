// SPDX-License-Identifier: MIT
// capsift in a hostile environment, end to end: output places that cannot be written,
// links planted in place of output files, full file systems, trace files and run logs
// that cannot be opened or written, a second run in the same working directory, a
// small stack, file and folder names made of odd bytes, symbolic-link loops, and a
// folder that goes away during a walk. Each gives its message and nothing else of the
// run is lost.
//
// The tests run as root on some machines, and permission bits do not stop root; the
// cases that rest on them run there as an unprivileged user, and most cases use
// something that stops root as well: a plain file where a directory is expected, or a
// directory where a file is. A folder is removed during a walk, or a second run
// started, at a known moment: while capsift waits on its standard output, a pipe that
// is read only afterwards, as it lists a folder crowded with files that are no sample
// files; the run log is read at such a moment too. A full file system is a small
// tmpfs, where the tests may mount one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

#include "hostile_fixtures.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

struct BlockedOutput {
    const char* what;
    const char* odpath;  // as given on the command line
    std::function<void(const fs::path& working_directory)> arrange;
    const char* messages;  // on standard output
    bool needs_permissions;
};

TEST(HostileEnvironment, AnOutputDirectoryThatCannotBeWrittenGivesEveryFileItsMessage) {
    const BlockedOutput cases[] = {
        {"a plain file where the output directory's parent should be", "blocker/out",
         [](const fs::path& wd) { capsift_test::write_file(wd / "blocker", "plain"); },
         "Cannot open directory but try to make: blocker/out/\n"
         "Cannot create directory: blocker/out/\n",
         false},
        {"an output directory without write permission", "locked",
         [](const fs::path& wd) {
             fs::create_directories(wd / "locked");
             fs::permissions(wd / "locked", fs::perms(0555));
         },
         "", true},
    };
    for (const BlockedOutput& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        put_sample(temp.path() / "in" / "s.fsa", 1);
        put_sample(temp.path() / "in" / "t_PPLUSLADDER.fsa", 2);
        c.arrange(temp.path());

        const std::vector<std::string> args = {"-batch", "-idpath", "in", "-odpath", c.odpath};
        auto result = c.needs_permissions
                          ? run_capsift_bound_by_permissions(args, temp.path(), temp.path())
                          : run_capsift(args, temp.path());

        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(without_time_stamps(result.out), c.messages);
        std::string directory = std::string(c.odpath) + "/";
        EXPECT_EQ(
            log_without_time_stamps(temp.path()),
            unopenable_outputs(directory, "t_PPLUSLADDER") + unopenable_outputs(directory, "s"));
        EXPECT_EQ(read_file(temp.path() / "trace.txt"),
                  expected_trace({"t_PPLUSLADDER.fsa", "s.fsa"}));
        std::error_code ignored;
        fs::permissions(temp.path() / c.odpath, fs::perms::owner_all, fs::perm_options::add,
                        ignored);
    }
}

TEST(HostileEnvironment, AnOutputFileNameThatIsADirectoryLosesOnlyThatFile) {
    TempDir temp;
    put_sample(temp.path() / "in" / "s.fsa", 1);
    put_sample(temp.path() / "in" / "t.fsa", 2);
    fs::create_directories(temp.path() / "out" / "s_RawData.dat");

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(log_without_time_stamps(temp.path()), "Cannot open out/s_RawData.dat output file.\n");
    expect_outputs_as_alone(temp.path() / "out", "s", outputs_run_alone(sample_bytes(1)),
                            {"_RawData.dat"});
    expect_outputs_as_alone(temp.path() / "out", "t", outputs_run_alone(sample_bytes(2)));
}

// A link planted in the group-writable output folder, to a file or to nowhere, is
// refused: its target is neither written nor created, and only that file is lost.
TEST(HostileEnvironment, AnOutputFileThatIsASymbolicLinkIsRefusedAndItsTargetKept) {
    TempDir temp;
    put_sample(temp.path() / "in" / "s.fsa", 1);
    fs::create_directories(temp.path() / "out");
    capsift_test::write_file(temp.path() / "victim", "victim\n");
    fs::create_symlink("../victim", temp.path() / "out" / "s_RawData.dat");
    fs::create_symlink("../made", temp.path() / "out" / "s_PeakData.dat");

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(log_without_time_stamps(temp.path()),
              "Cannot open out/s_PeakData.dat output file.\n"
              "Cannot open out/s_RawData.dat output file.\n");
    EXPECT_EQ(read_file(temp.path() / "victim"), "victim\n");
    EXPECT_FALSE(fs::exists(temp.path() / "made"));
    EXPECT_TRUE(fs::is_symlink(temp.path() / "out" / "s_RawData.dat"));
    expect_outputs_as_alone(temp.path() / "out", "s", outputs_run_alone(sample_bytes(1)),
                            {"_RawData.dat", "_PeakData.dat"});
}

std::string incomplete_outputs(const std::string& directory, const std::string& base,
                               const SampleOutputs& alone) {
    std::string lines;
    for (const std::string& suffix : kOutputSuffixes) {
        if (!alone.at(suffix).empty()) {
            lines += "Error writing " + directory + base + suffix + " file.\n";
        }
    }
    return lines;
}

// Every write that does not reach a full disk is told: an output file's in the run
// log, the trace file's and the run log's own on standard output, and a run log that
// lost lines fails the run.
TEST(HostileEnvironment, AFullFileSystemIsReportedAndARunLogThatLostLinesFailsTheRun) {
    struct Case {
        const char* what;
        std::vector<std::string> options;  // before the directories
        bool working_directory_full;       // else only the output folder is
        std::string out;                   // without the time stamps
        int status;
    };
    const std::string log_lost = "Error writing ./log.txt file.\n";
    const Case cases[] = {
        {"the output folder", {"-batch"}, false, "", 0},
        {"the working directory, without a trace file",
         {"-batch", "-traceoff"},
         true,
         announcement("out/") + log_lost,
         1},
        {"the working directory, with the trace file",
         {"-batch"},
         true,
         announcement("out/") + "Error writing ./trace.txt file.\n" + log_lost,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        put_sample(temp.path() / "in" / "s.fsa", 1);
        FullFileSystem full(temp.path() / "full");
        if (!full.mounted()) {
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
        }
        fs::path working_directory = c.working_directory_full ? temp.path() / "full" : temp.path();
        std::string odpath = c.working_directory_full ? "out" : "full/out";
        if (!c.working_directory_full) {
            fs::create_directories(temp.path() / odpath);
        }
        full.fill();
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-idpath", (temp.path() / "in").string(), "-odpath", odpath});

        auto result = run_capsift(args, working_directory);

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(without_time_stamps(result.out), c.out);
        std::string log = read_file(working_directory / "log.txt");
        SampleOutputs alone = outputs_run_alone(sample_bytes(1));
        EXPECT_EQ(without_time_stamps(log),
                  c.working_directory_full ? "" : incomplete_outputs(odpath + "/", "s", alone));
        for (const std::string& suffix : kOutputSuffixes) {
            EXPECT_EQ(read_file(working_directory / odpath / ("s" + suffix)), "") << suffix;
        }
    }
}

// The run log on a full file system while the outputs go elsewhere: the samples are
// extracted in full, and the lost run log is told on standard output and fails the
// run, in every mode.
TEST(HostileEnvironment, ARunLogOnAFullFileSystemFailsTheRunAndTheOutputsAreComplete) {
    const std::vector<std::string> runs[] = {
        {"-batch", "-traceoff", "-idpath", "IN", "-odpath", "OUT"},
        {"-traceoff", "-iABI", "s.fsa", "-idpath", "IN", "-odpath", "OUT"},
    };
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args[0]);
        TempDir temp;
        put_sample(temp.path() / "in" / "s.fsa", 1);
        fs::create_directories(temp.path() / "out");
        FullFileSystem full(temp.path() / "full");
        if (!full.mounted()) {
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
        }
        full.fill();
        std::replace(args.begin(), args.end(), std::string("IN"), (temp.path() / "in").string());
        std::replace(args.begin(), args.end(), std::string("OUT"), (temp.path() / "out").string());

        auto result = run_capsift(args, temp.path() / "full");

        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(without_time_stamps(result.out), "Error writing ./log.txt file.\n");
        expect_outputs_as_alone(temp.path() / "out", "s", outputs_run_alone(sample_bytes(1)));
    }
}

TEST(HostileEnvironment, ATraceFileThatCannotBeOpenedEndsTheRunBeforeAnythingIsTouched) {
    for (const char* trace : {"missing/trace.txt", "folder"}) {
        SCOPED_TRACE(trace);
        TempDir temp;
        put_sample(temp.path() / "in" / "s.fsa", 1);
        fs::create_directories(temp.path() / "folder");

        auto result = run_capsift({"-batch", "-otrace", trace, "-idpath", "in", "-odpath", "out"},
                                  temp.path());

        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Cannot open " + std::string(trace) + " output file.\n");
        EXPECT_FALSE(fs::exists(temp.path() / "log.txt"));
        EXPECT_FALSE(fs::exists(temp.path() / "out"));
    }
}

TEST(HostileEnvironment, ATraceFileLostDuringTheRunEndsItWithItsMessageAndAClosedRunLog) {
    TempDir temp;
    const fs::path trace = temp.path() / "trace.txt";
    put_sample(temp.path() / "in" / "s.fsa", 1);
    crowd(temp.path() / "in" / "crowded");
    put_sample(temp.path() / "in" / "crowded" / "a.fsa", 2);

    auto result = run_held({"-r", "-idpath", "in", "-odpath", "out"}, temp.path(), [&] {
        fs::rename(trace, temp.path() / "trace.old");
        fs::create_directories(trace);
    });

    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.ends_with("Cannot open ./trace.txt output file.\n")) << result.out;
    EXPECT_EQ(read_file(temp.path() / "trace.old"), expected_trace({"s.fsa"}));
    EXPECT_EQ(log_without_time_stamps(temp.path()), "");
}

// The run log holds the lines of every finished sample while the run goes on: here
// while the run is held in a folder it lists, after a ladder that did not load.
TEST(HostileEnvironment, TheRunLogHoldsTheLinesOfEveryFinishedSampleWhileTheRunGoesOn) {
    TempDir temp;
    fs::create_directories(temp.path() / "in");
    capsift_test::write_file(temp.path() / "in" / "a_PPLUSLADDER.fsa", "not a sample");
    crowd(temp.path() / "in" / "crowded");
    capsift_test::write_file(temp.path() / "in" / "crowded" / "b.fsa", "not a sample");
    std::string log_meanwhile;

    auto result = run_held({"-r", "-idpath", "in", "-odpath", "out"}, temp.path(),
                           [&] { log_meanwhile = read_file(temp.path() / "log.txt"); });

    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(is_time_stamp(log_meanwhile.substr(0, log_meanwhile.find('\n'))));
    EXPECT_EQ(without_time_stamps(log_meanwhile), "Couldn't find the ABIF tag.\n");
    EXPECT_EQ(log_without_time_stamps(temp.path()),
              "Couldn't find the ABIF tag.\nCouldn't find the ABIF tag.\n");
}

TEST(HostileEnvironment, ARunLogThatCannotBeCreatedIsReportedAfterTheTraceFileWasEmptied) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> arrange;
        bool needs_permissions;
    };
    const Case cases[] = {
        {"a directory named log.txt",
         [](const fs::path& wd) { fs::create_directories(wd / "log.txt"); }, false},
        {"a read-only working directory",
         [](const fs::path& wd) { fs::permissions(wd, fs::perms(0555)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        put_sample(temp.path() / "in" / "s.fsa", 1);
        capsift_test::write_file(temp.path() / "trace.txt", "from an earlier run\n");
        c.arrange(temp.path());

        const std::vector<std::string> args = {"-batch", "-idpath", "in", "-odpath", "out"};
        auto result = c.needs_permissions
                          ? run_capsift_bound_by_permissions(args, temp.path(), temp.path())
                          : run_capsift(args, temp.path());

        fs::permissions(temp.path(), fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Cannot open ./log.txt output file.\n");
        EXPECT_EQ(read_file(temp.path() / "trace.txt"), "");
        EXPECT_FALSE(fs::exists(temp.path() / "out"));
    }
}

// What a file is at one moment: its bytes and its times of change. An emptying leaves
// the change times behind even on an empty file.
struct FileState {
    explicit FileState(const fs::path& file) : content(read_file(file)) {
        struct stat status {};
        ::stat(file.c_str(), &status);
        modified = status.st_mtim;
        changed = status.st_ctim;
    }
    bool operator==(const FileState& other) const {
        return content == other.content && same(modified, other.modified) &&
               same(changed, other.changed);
    }
    static bool same(const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    std::string content;
    timespec modified{};
    timespec changed{};
};

// A second run started in a working directory while a first one works there (held
// while it lists a folder, after a sample it has finished) says so and ends, whatever
// its mode and trace file, and also when the run log has been removed meanwhile; the
// first run's files are as if it ran alone.
TEST(HostileEnvironment, ASecondRunInTheSameWorkingDirectoryRefusesToStartAndTouchesNothing) {
    struct Case {
        std::vector<std::string> second;
        bool log_removed;  // the run log is removed before the second run starts
    };
    const Case cases[] = {
        {{"-batch", "-summary", "other.tsv", "-idpath", "in2", "-odpath", "other"}, false},
        {{"-traceoff", "-iABI", "s.fsa", "-idpath", "in2", "-odpath", "other"}, false},
        {{"-trn", "-otrace", "other.txt", "-idpath", "in2", "-odpath", "other"}, false},
        {{"-batch", "-idpath", "in2", "-odpath", "other"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second[0] + (c.log_removed ? " after the run log was removed" : ""));
        TempDir temp;
        const fs::path log = temp.path() / "log.txt";
        const fs::path trace = temp.path() / "trace.txt";
        put_sample(temp.path() / "in" / "s_PPLUSLADDER.fsa", 1);
        crowd(temp.path() / "in" / "crowded");
        put_sample(temp.path() / "in2" / "s.fsa", 2);
        capsift_test::ProgramResult refused;

        auto first = run_held({"-r", "-idpath", "in", "-odpath", "out"}, temp.path(), [&] {
            if (c.log_removed) {
                fs::remove(log);
            }
            FileState log_before(log);
            FileState trace_before(trace);
            // Past the coarse clock of the file times, so that a change shows.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            refused = run_capsift(c.second, temp.path());
            EXPECT_TRUE(FileState(log) == log_before);
            EXPECT_TRUE(FileState(trace) == trace_before);
            EXPECT_EQ(fs::exists(log), !c.log_removed);
        });

        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "Another run is using the working directory " +
                                   fs::canonical(temp.path()).string() + ".\n");
        EXPECT_FALSE(fs::exists(temp.path() / "other"));
        EXPECT_FALSE(fs::exists(temp.path() / "other.txt"));
        EXPECT_FALSE(fs::exists(temp.path() / "other.tsv"));
        EXPECT_EQ(log_without_time_stamps(temp.path()), "");
        EXPECT_EQ(read_file(trace), expected_trace({"s_PPLUSLADDER.fsa"}));
        expect_outputs_as_alone(temp.path() / "out", "s_PPLUSLADDER",
                                outputs_run_alone(sample_bytes(1)));
    }
}

// The writers' text block and the sizing's work space are no burden to a small stack:
// a run, plain and sizing fragments (of a sample whose standard is matched and sized), in
// 64 KB of stack.
TEST(HostileEnvironment, ARunNeedsNoLargeStack) {
    struct Run {
        const char* name;
        std::vector<std::string> extra;
        std::vector<uint8_t> sample;
    };
    const Run runs[] = {{"plain", {}, sample_bytes(1)},
                        {"-size auto", {"-size", "auto"}, support::generate_sample({})}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        TempDir temp;
        fs::create_directories(temp.path() / "in");
        ASSERT_EQ(support::write_file(temp.path() / "in" / "s.fsa", run.sample), 0);
        std::vector<std::string> args = {"-c",           "ulimit -s 64 && exec \"$0\" \"$@\"",
                                         CAPSIFT_BINARY, "-batch",
                                         "-idpath",      "in",
                                         "-odpath",      "out"};
        args.insert(args.end(), run.extra.begin(), run.extra.end());

        auto result = capsift_test::run_program("/bin/sh", args, temp.path());

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(log_without_time_stamps(temp.path()), "");
        expect_outputs_as_alone(temp.path() / "out", "s", outputs_run_alone(run.sample));
        EXPECT_EQ(fs::exists(temp.path() / "out" / "s_CPeakData.dat"), !run.extra.empty());
    }
}

TEST(HostileEnvironment, OddBytesInFileAndFolderNamesAreTakenAsTheyStand) {
    const std::string folder = "run 1 [a] 'q' \"d\" \xC3\xA9\xFF\n2";
    const std::vector<std::string> names = {"s 1 (x) [y] {z}.fsa", "it's \"quoted\".fsa",
                                            "line\nbreak.fsa",     "caf\xC3\xA9 \xE9t\xE9.fsa",
                                            "100%s%n%d.fsa",       " lead and trail .fsa"};
    TempDir temp;
    fs::path in = temp.path() / "in" / folder;
    uint64_t seed = 1;
    for (const std::string& name : names) {
        put_sample(in / name, seed++);
    }

    auto result = run_capsift({"-r", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(log_without_time_stamps(temp.path()), "");
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace(in_listing_order(in, names)));
    seed = 1;
    for (const std::string& name : names) {
        expect_outputs_as_alone(temp.path() / "out" / folder, fs::path(name).stem().string(),
                                outputs_run_alone(sample_bytes(seed++)));
    }
}

TEST(HostileEnvironment, SymbolicLinkLoopsInATreeAreNotFollowed) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    put_sample(in / "s.fsa", 1);
    put_sample(in / "a" / "t.fsa", 2);
    fs::create_directory_symlink("..", in / "a" / "up");       // back to the top
    fs::create_directory_symlink("a", in / "a" / "down.fsa");  // a sample name, a directory
    fs::create_symlink("self.fsa", in / "a" / "self.fsa");     // a link to itself
    fs::create_directory_symlink("b", in / "b");

    auto result = run_capsift({"-r", "-idpath", "in", "-odpath", "out"}, temp.path());

    EXPECT_EQ(result.status, 0);
    std::string out = without_time_stamps(result.out);
    for (const char* line :
         {"The file extension is different: up\n", "The file extension is different: b\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    std::string log = log_without_time_stamps(temp.path());
    for (const char* line :
         {"Cannot open in/a/self.fsa input file.\n", "Cannot open in/a/down.fsa input file.\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    expect_outputs_as_alone(temp.path() / "out", "s", outputs_run_alone(sample_bytes(1)));
    expect_outputs_as_alone(temp.path() / "out" / "a", "t", outputs_run_alone(sample_bytes(2)));
    EXPECT_FALSE(fs::exists(temp.path() / "out" / "a" / "up"));
}

// The folder is removed while the walk is held in a sibling that the listing names
// before it, and the third sibling is visited all the same.
TEST(HostileEnvironment, AFolderRemovedDuringAWalkIsReportedAndItsSiblingIsVisited) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    for (const char* name : {"d1", "d2", "d3"}) {
        fs::create_directories(in / name);
    }
    const std::vector<std::string> order = listing_order(in);
    ASSERT_EQ(order.size(), 3u);
    const std::string& crowded = order[0];
    const std::string& gone = order[1];
    const std::string& kept = order[2];
    crowd(in / crowded);
    put_sample(in / gone / "x.fsa", 1);
    put_sample(in / kept / "y.fsa", 2);

    auto result = run_held({"-r", "-idpath", "in", "-odpath", "out"}, temp.path(),
                           [&] { fs::remove_all(in / gone); });

    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Cannot open in/" + gone + "/ directory file.\n"), std::string::npos);
    EXPECT_EQ(log_without_time_stamps(temp.path()), "");
    EXPECT_FALSE(fs::exists(temp.path() / "out" / gone));
    expect_outputs_as_alone(temp.path() / "out" / kept, "y", outputs_run_alone(sample_bytes(2)));
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"y.fsa"}));
}

}  // namespace
}  // namespace batch_test
