// SPDX-License-Identifier: MIT
// End-to-end tests of the waitexec binary, each under real parent processes of the test's own:
// the usage message, time-outs, parents that end before waitexec starts, soon after, while it
// waits (left a zombie or reaped), with their main thread first, or hidden in /proc, a parent that
// outlives the time-out, a parent outside waitexec's process-id namespace, a standard output that
// nobody reads, program paths with blanks and shell metacharacters, and the documented use from a
// shell script. Each run works in its own scratch directory, which is also waitexec's working
// directory, so anything a shell would have run there shows up as a stray file.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "controlled_processes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* USAGE =
    "This program requires a timeout parameter and a path to execute parameter";
constexpr const char* TIMED_OUT = "Timed out.";
constexpr const char* NO_PARENT =
    "This process is not in the process list, so there is no parent to wait for.";
// Long enough for a parent that is ended once waitexec waits, short enough to keep the tests quick.
constexpr const char* WAITING_TIMEOUT = "800";
// The time-out of the documented use, which the parents that end soon never use up.
constexpr const char* GENEROUS_TIMEOUT = "10000";

constexpr std::uint64_t PIPE_SIGNAL_BIT = std::uint64_t{1} << (SIGPIPE - 1);

std::set<std::string> entries_of(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

fs::path recording_program_in(const ScratchDir& scratch) {
    const fs::path program = scratch.path() / "programs" / "record.sh";
    write_recording_program(program);
    return program;
}

// The program ran once, started after the parent had ended, and waitexec said nothing.
void expect_one_run_after_the_parent(const LaunchResult& result, const fs::path& work_dir) {
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "");
    const std::vector<RecordedRun> runs = recorded_runs(work_dir);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GE(runs[0].started_ns, result.parent_ending_ns)
        << "the program ran before the parent ended";
}

// "--help" alone ends the line of the usage; every other call with too few arguments
// prints it as it always did, without a line end.
TEST(WaitexecUsage, FewerThanTwoArgumentsPrintUsageAndFail) {
    const struct {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{}, USAGE},
        {{"800"}, USAGE},
        {{"--help"}, std::string(USAGE) + "\n"},
        {{"-help"}, USAGE},
    };
    for (const auto& c : cases) {
        ScratchDir scratch;
        const LaunchResult result = run_waitexec(scratch.path(), c.args);
        EXPECT_EQ(result.exit_status, 1) << c.args.size() << " arguments";
        EXPECT_EQ(result.output, c.output) << c.args.size() << " arguments";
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
    const fs::path program = recording_program_in(scratch);
    const LaunchResult result = run_waitexec_under_parent(
        scratch.path(), {GetParam().timeout, program.string()}, GetParam().parent);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, TIMED_OUT);
    EXPECT_TRUE(recorded_runs(scratch.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitexecTimeOut,
    testing::Values(
        TimeOutCase{"ZeroParentEndedBeforeStart", "0", {.plan = ParentPlan::ends_before_start}},
        TimeOutCase{"ZeroParentEndedAndReaped", "0", {.plan = ParentPlan::ends_after_delay}},
        TimeOutCase{"ZeroParentEndedZombie",
                    "0",
                    {.plan = ParentPlan::ends_after_delay, .leave_parent_unreaped = true}},
        TimeOutCase{"ZeroParentAlive", "0", {.plan = ParentPlan::outlives}},
        TimeOutCase{"NegativeParentEnded", "-5", {.plan = ParentPlan::ends_after_delay}},
        TimeOutCase{"NotANumberParentEnded",
                    "not a number",
                    {.plan = ParentPlan::ends_after_delay, .leave_parent_unreaped = true}},
        TimeOutCase{"ParentOutlives400", "400", {.plan = ParentPlan::outlives}},
        TimeOutCase{"ParentOutlivesSignedWithBlank", " +300", {.plan = ParentPlan::outlives}}),
    [](const testing::TestParamInfo<TimeOutCase>& info) { return std::string(info.param.name); });

struct ParentEndCase {
    const char* name;
    ParentRun parent;
};

void PrintTo(const ParentEndCase& c, std::ostream* out) {
    *out << c.name;
}

class WaitexecParentEnds : public testing::TestWithParam<ParentEndCase> {};

// However the parent process ends, the program runs once, and only after the whole process has
// ended: a parent gone before waitexec started (waitexec then runs in the adopting subreaper's
// care), one that ends while waitexec sleeps between passes (a zombie parent counts as ended), one
// whose main thread ends 2 s before its last thread, and one that waitexec, as another user,
// cannot see in /proc.
TEST_P(WaitexecParentEnds, ProgramRunsOnceAfterTheParentProcessEnded) {
    ScratchDir scratch;
    const fs::path program = recording_program_in(scratch);
    const ParentRun& parent = GetParam().parent;
    if (parent.hide_parent_in_proc) {
        fs::permissions(scratch.path(), fs::perms::all);
    }
    const LaunchResult result =
        run_waitexec_under_parent(scratch.path(), {GENEROUS_TIMEOUT, program.string()}, parent);
    if (result.setup_unavailable) {
        GTEST_SKIP() << "cannot mount /proc with hidepid=2 in a mount namespace of its own here";
    }
    if (parent.plan == ParentPlan::ends_when_told) {
        ASSERT_TRUE(result.parent_ended_while_waiting);
    }
    expect_one_run_after_the_parent(result, scratch.path());
    const std::vector<RecordedRun> runs = recorded_runs(scratch.path());
    if (!runs.empty()) {
        const double delay_ms =
            static_cast<double>(runs[0].started_ns - result.parent_ending_ns) / 1e6;
        RecordProperty("program_start_after_parent_end_ms", std::to_string(delay_ms));
        std::printf("program started %.1f ms after the parent ended\n", delay_ms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitexecParentEnds,
    testing::Values(
        ParentEndCase{"BeforeWaitexecStarted", {.plan = ParentPlan::ends_before_start}},
        ParentEndCase{"WhileWaitingReaped", {.plan = ParentPlan::ends_when_told}},
        ParentEndCase{"WhileWaitingZombie",
                      {.plan = ParentPlan::ends_when_told, .leave_parent_unreaped = true}},
        ParentEndCase{"MainThreadFirst", {.plan = ParentPlan::main_thread_ends_first}},
        ParentEndCase{"HiddenInProc",
                      {.plan = ParentPlan::ends_when_told, .hide_parent_in_proc = true}}),
    [](const testing::TestParamInfo<ParentEndCase>& info) { return std::string(info.param.name); });

class WaitexecParentEndsSoon : public testing::TestWithParam<int> {};

// A parent that starts waitexec and ends at once, or within a few milliseconds, so that waitexec
// finds itself adopted at start or sees its parent change soon after: 20 such runs at the same
// time, each with a parent of its own.
TEST_P(WaitexecParentEndsSoon, ProgramRunsOnceEveryTime) {
    constexpr int RUNS = 20;
    std::vector<std::unique_ptr<ScratchDir>> scratches;
    std::vector<std::unique_ptr<ParentOfWaitexec>> parents;
    for (int run = 0; run < RUNS; ++run) {
        scratches.push_back(std::make_unique<ScratchDir>());
        const fs::path program = recording_program_in(*scratches.back());
        parents.push_back(std::make_unique<ParentOfWaitexec>(
            scratches.back()->path(), std::vector<std::string>{GENEROUS_TIMEOUT, program.string()},
            ParentRun{.plan = ParentPlan::ends_after_delay, .delay_ms = GetParam()}));
    }
    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        expect_one_run_after_the_parent(parents[run]->finish(), scratches[run]->path());
    }
}

INSTANTIATE_TEST_SUITE_P(DelayMs, WaitexecParentEndsSoon, testing::Values(0, 1, 2, 5, 50));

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
        run_waitexec_under_parent(scratch.path(), args, {.plan = ParentPlan::ends_when_told});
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

// As the first process of a new process-id namespace waitexec has the parent id 0: its parent
// lies outside what it can see.
TEST(WaitexecParentOutsideNamespace, ReportsAndRunsNothing) {
    ScratchDir scratch;
    const fs::path program = recording_program_in(scratch);
    const LaunchResult result =
        run_waitexec_as_namespace_init(scratch.path(), {WAITING_TIMEOUT, program.string()});
    if (result.setup_unavailable) {
        GTEST_SKIP() << "no permission to make a process-id namespace here";
    }
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output, NO_PARENT);
    EXPECT_TRUE(recorded_runs(scratch.path()).empty());
}

// A standard output whose reader has gone changes neither the status nor the run; the program
// still gets the pipe signal's default handling.
TEST(WaitexecStdoutWithoutReader, EndsWithItsOwnStatus) {
    ScratchDir scratch;
    const fs::path program = recording_program_in(scratch);
    EXPECT_EQ(run_waitexec(scratch.path(), {}, true).exit_status, 1) << "usage";
    EXPECT_EQ(run_waitexec(scratch.path(), {"0", program.string()}, true).exit_status, 0)
        << "time-out";
    const LaunchResult result = run_waitexec_under_parent(
        scratch.path(), {WAITING_TIMEOUT, program.string()},
        {.plan = ParentPlan::ends_before_start, .stdout_without_reader = true});
    EXPECT_EQ(result.exit_status, 0) << "program run";
    const std::vector<RecordedRun> runs = recorded_runs(scratch.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].ignored_signals & PIPE_SIGNAL_BIT, 0u);
}

std::string read_source_file(const char* relative_path) {
    std::ifstream in(fs::path(WAITEXEC_SOURCE_ROOT) / relative_path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The texts between each opening line and the closing line after it.
std::vector<std::string> blocks_between(const std::string& text, const std::string& opening,
                                        const std::string& closing) {
    std::vector<std::string> blocks;
    for (std::size_t open = text.find(opening); open != std::string::npos;
         open = text.find(opening, open + 1)) {
        const std::size_t begin = open + opening.size();
        const std::size_t close = text.find(closing, begin);
        if (close == std::string::npos) {
            break;
        }
        blocks.push_back(text.substr(begin, close + 1 - begin));
    }
    return blocks;
}

// The text from the heading to the next heading of the same kind.
std::string section(const std::string& text, const std::string& heading,
                    const std::string& next_heading) {
    const std::size_t begin = text.find(heading);
    return begin == std::string::npos
               ? ""
               : text.substr(begin, text.find(next_heading, begin + 1) - begin);
}

struct ScriptCase {
    std::string name;
    std::string script;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

// The examples of the manual (no-fill blocks of its EXAMPLES section, "\-" being a hyphen) and of
// the README (its "sh" blocks under "## waitexec"), as printed, and the documented shell form on
// one line.
std::vector<ScriptCase> documented_scripts() {
    std::vector<ScriptCase> scripts{
        {"OneLine", "waitexec 10000 /opt/lab/bin/refresh-index & exit 0\n"}};
    const std::string manual =
        section(read_source_file("man/waitexec.1"), "\n.SH EXAMPLES\n", "\n.SH ");
    int number = 0;
    for (const std::string& block : blocks_between(manual, "\n.nf\n", "\n.fi\n")) {
        scripts.push_back({"Manual" + std::to_string(++number), replace_all(block, "\\-", "-")});
    }
    const std::string readme = section(read_source_file("README.md"), "\n## waitexec\n", "\n## ");
    number = 0;
    for (const std::string& block : blocks_between(readme, "\n```sh\n", "\n```\n")) {
        scripts.push_back({"Readme" + std::to_string(++number), block});
    }
    return scripts;
}

// The documented programs, which the scripts name under "/opt/lab/bin/".
constexpr const char* DOCUMENTED_PROGRAM_DIR = "/opt/lab/bin/";
const char* const DOCUMENTED_PROGRAMS[] = {"refresh-index", "post run"};

class WaitexecDocumentedScript : public testing::TestWithParam<ScriptCase> {};

// A script starts waitexec in the background and exits at once: the program runs once. The
// documented programs are recording programs in the scratch directory.
TEST_P(WaitexecDocumentedScript, ProgramRunsOnceAfterTheScriptExited) {
    ScratchDir scratch;
    const fs::path programs = scratch.path() / "programs";
    for (const char* name : DOCUMENTED_PROGRAMS) {
        write_recording_program(programs / name);
    }
    const std::string script =
        replace_all(GetParam().script, DOCUMENTED_PROGRAM_DIR, programs.string() + "/");
    ASSERT_NE(script, GetParam().script) << "the script names none of the documented programs";
    const LaunchResult result = run_script_leaving_waitexec(scratch.path(), script);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(recorded_runs(scratch.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WaitexecDocumentedScript, testing::ValuesIn(documented_scripts()),
                         [](const testing::TestParamInfo<ScriptCase>& info) {
                             return info.param.name;
                         });

}  // namespace
