// SPDX-License-Identifier: MIT
// End-to-end tests of the waitexec binary on the real process table: the usage message, time-outs,
// a parent that ends while waitexec waits (left a zombie or reaped), a parent that outlives the
// time-out, program paths with blanks and shell metacharacters, and a process table without the
// own process. Each test works in its own scratch directory, which is also waitexec's working
// directory, so anything a shell would have run there shows up as a stray file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "controlled_processes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* USAGE =
    "This program requires a timeout parameter and a path to execute parameter";
constexpr const char* TIMED_OUT = "Timed out.";
// Long enough for a parent that is ended once waitexec waits, short enough to keep the tests quick.
constexpr const char* WAITING_TIMEOUT = "800";

std::set<std::string> entries_of(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(WaitexecUsage, FewerThanTwoArgumentsPrintUsageAndFail) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"800"}}) {
        ScratchDir scratch;
        const LaunchResult result = run_waitexec(scratch.path(), args);
        EXPECT_EQ(result.exit_status, 1) << args.size() << " arguments";
        EXPECT_EQ(result.output, USAGE) << args.size() << " arguments";
    }
}

struct TimeOutCase {
    const char* name;
    const char* timeout;
    ParentRun parent;
};

void PrintTo(const TimeOutCase& c, std::ostream* out) {
    *out << c.name;
}

class WaitexecTimeOut : public testing::TestWithParam<TimeOutCase> {};

// The time-out is tested before the parent, so no program runs even when the parent has ended.
TEST_P(WaitexecTimeOut, UsedUpTimeOutRunsNothing) {
    ScratchDir scratch;
    const fs::path program = scratch.path() / "programs" / "record.sh";
    write_recording_program(program);
    const LaunchResult result = run_waitexec_under_parent(
        scratch.path(), {GetParam().timeout, program.string()}, GetParam().parent);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, TIMED_OUT);
    EXPECT_TRUE(recorded_runs(scratch.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitexecTimeOut,
    testing::Values(
        TimeOutCase{"ZeroParentEndedAndReaped", "0", {ParentPlan::ends_at_once, false}},
        TimeOutCase{"ZeroParentEndedZombie", "0", {ParentPlan::ends_at_once, true}},
        TimeOutCase{"ZeroParentAlive", "0", {ParentPlan::outlives, false}},
        TimeOutCase{"NegativeParentEnded", "-5", {ParentPlan::ends_at_once, false}},
        TimeOutCase{"NotANumberParentEnded", "not a number", {ParentPlan::ends_at_once, true}},
        TimeOutCase{"ParentOutlives400", "400", {ParentPlan::outlives, false}},
        TimeOutCase{"ParentOutlivesSignedWithBlank", " +300", {ParentPlan::outlives, false}}),
    [](const testing::TestParamInfo<TimeOutCase>& info) { return std::string(info.param.name); });

class WaitexecParentEnds : public testing::TestWithParam<bool> {};

// The parent ends while waitexec sleeps between passes; the next pass, at most one interval
// later, finds it gone. A zombie parent (ended, not yet reaped) counts as gone as well.
TEST_P(WaitexecParentEnds, ProgramRunsOnceAfterTheParentEnds) {
    ScratchDir scratch;
    const fs::path program = scratch.path() / "programs" / "record.sh";
    write_recording_program(program);
    const bool leave_parent_unreaped = GetParam();
    const LaunchResult result =
        run_waitexec_under_parent(scratch.path(), {WAITING_TIMEOUT, program.string()},
                                  {ParentPlan::ends_when_told, leave_parent_unreaped});
    ASSERT_TRUE(result.parent_ended_while_waiting);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "");
    const std::vector<std::int64_t> runs = recorded_runs(scratch.path());
    ASSERT_EQ(runs.size(), 1u);
    const double delay_ms = static_cast<double>(runs[0] - result.parent_end_ns) / 1e6;
    RecordProperty("program_start_after_parent_end_ms", std::to_string(delay_ms));
    std::printf("program started %.1f ms after the parent ended\n", delay_ms);
}

INSTANTIATE_TEST_SUITE_P(ParentReapedOrZombie, WaitexecParentEnds, testing::Bool());

struct PathCase {
    const char* name;
    const char* relative_path;  // below the "programs" directory
    std::vector<std::string> extra_args;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class WaitexecProgramPath : public testing::TestWithParam<PathCase> {};

// The path names exactly one program, whatever it holds; a shell would have made the
// metacharacter path run "touch injected" in the working directory.
TEST_P(WaitexecProgramPath, RunsExactlyTheNamedFile) {
    ScratchDir scratch;
    const fs::path program = scratch.path() / "programs" / GetParam().relative_path;
    write_recording_program(program);
    std::vector<std::string> args{WAITING_TIMEOUT, program.string()};
    args.insert(args.end(), GetParam().extra_args.begin(), GetParam().extra_args.end());
    const LaunchResult result =
        run_waitexec_under_parent(scratch.path(), args, {ParentPlan::ends_when_told, false});
    ASSERT_TRUE(result.parent_ended_while_waiting);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(recorded_runs(scratch.path()).size(), 1u);
    EXPECT_EQ(entries_of(scratch.path()),
              (std::set<std::string>{"programs", "runs.txt", "stdout.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WaitexecProgramPath,
    testing::Values(PathCase{"Plain", "record.sh", {}},
                    PathCase{"FurtherArgumentsIgnored", "record.sh", {"touch", "injected"}},
                    PathCase{"Blanks", "dir with blanks/record me .sh", {}},
                    PathCase{
                        "ShellMetacharacters",
                        "a\"$(touch injected)\"`touch injected`;touch injected&|<>'$HOME*\\.sh",
                        {}}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(WaitexecOwnProcessUnlisted, ReportsAndRunsNothing) {
#ifdef WAITEXEC_NEEDS_PROC_TO_START
    GTEST_SKIP() << "this build of waitexec cannot start without /proc";
#endif
    ScratchDir scratch;
    const fs::path program = scratch.path() / "programs" / "record.sh";
    write_recording_program(program);
    const LaunchResult result =
        run_waitexec(scratch.path(), {WAITING_TIMEOUT, program.string()}, true);
    if (result.exit_status == HIDE_PROC_UNAVAILABLE) {
        GTEST_SKIP() << "no permission to cover /proc in a mount namespace of its own";
    }
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output,
              "This process is not in the process list, so there is no parent to wait for.");
    EXPECT_TRUE(recorded_runs(scratch.path()).empty());
}

}  // namespace
