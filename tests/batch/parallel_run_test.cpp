// SPDX-License-Identifier: MIT
// Parallel runs ("-j N") end to end. Over a generated tree (samples of every group and
// size, files that are no samples or not whole, a file of another extension, folders
// three levels deep), the example run folder and the real sample files, in every run
// mode, with "-size auto" and without, a parallel run leaves every file (the output
// files, the run log, the trace file, the summary table), standard output and the exit
// status exactly as the one-thread run does ("-j 1"), the time stamps aside. A run killed in the
// middle shows in its trace file the first unfinished sample, and at most N-1 later samples have
// files. Samples whose messages fill a worker's blocks are committed in parts and come out the
// same. CTest also runs the other end-to-end tests with "-j 4" (Parallel.*), faults included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "batch_fixtures.h"
#include "hostile_fixtures.h"
#include "malformed_samples.h"
#include "support/real_sample_files.h"

extern char** environ;

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

// What a run leaves: its exit status, standard output and every file below its working
// directory, by relative path, with the time stamps left out of standard output and the
// run log.
struct RunImage {
    int status = -1;
    std::string out;
    std::map<std::string, std::string> files;
};

RunImage run_in(const fs::path& working_directory, const std::vector<std::string>& args) {
    fs::create_directories(working_directory);
    capsift_test::ProgramResult result =
        capsift_test::run_program(CAPSIFT_BINARY, args, working_directory);
    RunImage image{result.status, without_time_stamps(result.out), {}};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(working_directory)) {
        if (entry.is_regular_file()) {
            const std::string name = fs::relative(entry.path(), working_directory).string();
            const std::string bytes = read_file(entry.path());
            image.files[name] = name == "log.txt" ? without_time_stamps(bytes) : bytes;
        }
    }
    return image;
}

void expect_same_run(const RunImage& one_thread, const RunImage& parallel) {
    EXPECT_EQ(parallel.status, one_thread.status);
    EXPECT_EQ(parallel.out, one_thread.out);
    EXPECT_EQ(parallel.files.size(), one_thread.files.size());
    for (const auto& [name, bytes] : one_thread.files) {
        auto found = parallel.files.find(name);
        ASSERT_NE(found, parallel.files.end()) << name;
        EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
}

void write_generated_folder(const fs::path& directory, int samples, uint64_t seed) {
    support::RunFolderOptions options;
    options.sample_count = samples;
    options.min_scans = 200;
    options.max_scans = 6000;
    options.seed = seed;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(directory, options, written), 0);
}

// Samples of every group and size in three levels of folders, and beside them files that
// are no samples or not whole and a file of another extension, so that the run log, the
// summary table and standard output all have something to say.
void write_generated_tree(const fs::path& input) {
    write_generated_folder(input, 14, 1);
    write_generated_folder(input / "second", 6, 2);
    write_generated_folder(input / "second" / "deeper", 4, 3);
    write_generated_folder(input / "third", 5, 4);
    capsift_test::write_file(input / "B01_NOTABIF.fsa", "not a sample file\n");
    std::vector<uint8_t> cut = support::generate_sample({});
    cut.resize(cut.size() / 3);
    ASSERT_EQ(support::write_file(input / "second" / "B02_CUT.fsa", cut), 0);
    capsift_test::write_file(input / "notes.txt", "run notes\n");
}

void write_example_folder(const fs::path& input) {
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(input, {}, written), 0);
}

// The real sample files in their folders, and once more side by side in the input folder
// itself (named for their places), each with the extension the run reads; false when
// there are none.
bool copy_real_samples(const fs::path& input) {
    std::vector<fs::path> files = support::real_sample_files(CAPSIFT_REAL_SAMPLES);
    std::error_code error;
    for (const fs::path& file : files) {
        const fs::path relative =
            fs::relative(file, CAPSIFT_REAL_SAMPLES).replace_extension(".fsa");
        std::string flat = relative.string();
        std::replace(flat.begin(), flat.end(), '/', '_');
        fs::create_directories((input / relative).parent_path(), error);
        fs::copy_file(file, input / relative, error);
        fs::copy_file(file, input / flat, error);
    }
    return !files.empty();
}

// The modes, each with the arguments after the input and output directories.
struct Mode {
    const char* name;
    std::vector<std::string> args;
};

const std::vector<Mode> kModes = {
    {"batch", {"-batch"}},
    {"recursive", {"-r"}},
    {"tranche", {"-trn", "-trnn", "7"}},
};

// The option sets each mode runs with: as they stand, sizing the fragments, and each with
// the run's peak table and report.
const std::vector<std::vector<std::string>> kOptionSets = {
    {},
    {"-size", "auto"},
    {"-peaks", "peaks.tsv", "-report", "report.html"},
    {"-size", "auto", "-peaks", "peaks.tsv", "-report", "report.html"}};

// Runs the corpus in `input` in every mode and option set, with N threads and with one,
// and compares.
void expect_every_mode_as_one_thread(const fs::path& temp, const fs::path& input,
                                     const std::vector<std::string>& threads) {
    const std::vector<std::string> common = {"-idpath",  fs::absolute(input).string() + "/",
                                             "-odpath",  "out/",
                                             "-summary", "summary.tsv"};
    for (const Mode& mode : kModes) {
        for (std::size_t set = 0; set < kOptionSets.size(); ++set) {
            const std::vector<std::string>& options = kOptionSets[set];
            const std::string name = std::string(mode.name) + "-options" + std::to_string(set);
            std::vector<std::string> args = common;
            args.insert(args.end(), mode.args.begin(), mode.args.end());
            args.insert(args.end(), options.begin(), options.end());
            args.insert(args.end(), {"-j", "1"});
            const RunImage one = run_in(temp / (name + "-1"), args);
            EXPECT_EQ(one.status, 0) << name;
            EXPECT_GT(one.files.size(), 3u) << name;
            for (const std::string& n : threads) {
                SCOPED_TRACE(name + " with -j " + n);
                args.back() = n;
                expect_same_run(one, run_in(temp / (name + "-" + n), args));
            }
        }
    }
}

TEST(ParallelRun, AGeneratedTreeComesOutAsInTheOneThreadRunInEveryMode) {
    TempDir temp;
    write_generated_tree(temp.path() / "input");
    expect_every_mode_as_one_thread(temp.path(), temp.path() / "input", {"2", "4", "0"});
}

TEST(ParallelRun, TheExampleRunComesOutAsInTheOneThreadRunInEveryMode) {
    TempDir temp;
    write_example_folder(temp.path() / "input");
    expect_every_mode_as_one_thread(temp.path(), temp.path() / "input", {"4"});
}

TEST(ParallelRun, TheRealSamplesComeOutAsInTheOneThreadRunInEveryMode) {
    TempDir temp;
    if (!copy_real_samples(temp.path() / "input")) {
        GTEST_SKIP() << "no real sample files in " << CAPSIFT_REAL_SAMPLES;
    }
    expect_every_mode_as_one_thread(temp.path(), temp.path() / "input", {"3", "8"});
}

// A single-file call has one sample: "-j" leaves it the one-thread run.
TEST(ParallelRun, ASingleFileCallComesOutAsInTheOneThreadRun) {
    TempDir temp;
    write_example_folder(temp.path() / "input");
    const std::string sample = listing_order(temp.path() / "input").front();
    const std::vector<std::string> args = {"-idpath",  (temp.path() / "input").string() + "/",
                                           "-odpath",  "out/",
                                           "-iABI",    sample,
                                           "-summary", "summary.tsv",
                                           "-j"};
    std::vector<std::string> one = args;
    one.push_back("1");
    std::vector<std::string> four = args;
    four.push_back("4");
    expect_same_run(run_in(temp.path() / "one", one), run_in(temp.path() / "four", four));
}

// The lines of a trace file: the whole ones, and the part of the last one when it has
// no "stopped.".
struct TraceLines {
    std::vector<std::string> whole;
    std::string last_part;
};

TraceLines trace_lines(const std::string& trace) {
    TraceLines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.whole.push_back(trace.substr(start, end - start + 1));
    }
    lines.last_part = trace.substr(start);
    return lines;
}

// Starts capsift in `work` and kills it once its trace file holds `lines` whole lines (or
// when it has ended by then).
void run_and_kill(const std::vector<std::string>& args, const fs::path& work, std::size_t lines) {
    std::vector<std::string> command = {CAPSIFT_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&streams, 1, 2);
    const fs::path previous = fs::current_path();
    fs::current_path(work);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &streams, nullptr, argv.data(), environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&streams);
    ASSERT_EQ(spawned, 0);
    for (int tries = 0; tries < 20000; ++tries) {
        if (trace_lines(read_file(work / "trace.txt")).whole.size() >= lines ||
            ::waitpid(child, nullptr, WNOHANG) == child) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The samples of `order` from `from` on that have any output file in `output`.
std::vector<std::size_t> samples_with_files(const fs::path& output,
                                            const std::vector<std::string>& order,
                                            std::size_t from) {
    std::vector<std::size_t> found;
    for (std::size_t i = from; i < order.size(); ++i) {
        const std::string base = order[i].substr(0, order[i].size() - 4);
        for (const char* suffix :
             {"_StatData.dat", "_PeakData.dat", "_ScanData.dat", "_RawData.dat", "_CapData.dat",
              "_MtoData.dat", "_DyeData.dat"}) {
            if (fs::exists(output / (base + suffix))) {
                found.push_back(i);
                break;
            }
        }
    }
    return found;
}

// What a run killed in the middle leaves: whole trace lines in the run's order, then at
// most the first part of the next line, which names the first unfinished sample; the
// samples of the whole lines have every file as in the one-thread run; and of the
// samples after them, at most N have files: the unfinished one and N-1 after it.
TEST(ParallelRun, ARunKilledInTheMiddleNamesItsFirstUnfinishedSampleAndRanAtMostNMinusOneMore) {
    constexpr int kThreads = 3;
    TempDir temp;
    write_generated_folder(temp.path() / "input", 90, 7);
    const std::vector<std::string> args = {
        "-batch", "-idpath", "../input/", "-odpath", "out/", "-j", std::to_string(kThreads)};
    const RunImage whole = run_in(temp.path() / "whole", args);
    const TraceLines all = trace_lines(whole.files.at("trace.txt"));
    std::vector<std::string> order;
    for (const std::string& line : all.whole) {
        const std::size_t name = line.find(": ") + 2;
        order.push_back(line.substr(name, line.size() - name - std::strlen(" stopped.\n")));
    }
    ASSERT_EQ(order.size(), 90u);

    for (std::size_t kill_after : {5u, 30u, 60u}) {
        SCOPED_TRACE("killed after " + std::to_string(kill_after) + " trace lines");
        const fs::path work = temp.path() / ("killed-" + std::to_string(kill_after));
        fs::create_directories(work);
        run_and_kill(args, work, kill_after);
        const TraceLines trace = trace_lines(read_file(work / "trace.txt"));
        const std::size_t done = trace.whole.size();
        ASSERT_LE(done, all.whole.size());
        for (std::size_t i = 0; i < done; ++i) {
            EXPECT_EQ(trace.whole[i], all.whole[i]);
        }
        if (!trace.last_part.empty()) {
            ASSERT_LT(done, order.size());
            EXPECT_EQ(trace.last_part,
                      std::to_string(done + 1) + " started file: " + order[done] + " ");
        }
        for (std::size_t i = 0; i < done; ++i) {
            const std::string base = order[i].substr(0, order[i].size() - 4);
            const std::string raw = "out/" + base + "_RawData.dat";
            EXPECT_TRUE(read_file(work / raw) == whole.files.at(raw)) << raw;
        }
        const std::vector<std::size_t> later = samples_with_files(work / "out", order, done);
        EXPECT_LE(later.size(), static_cast<std::size_t>(kThreads)) << done << " whole lines";
        for (std::size_t sample : later) {
            EXPECT_LT(sample, done + kThreads) << order[sample];
        }
    }
}

// An environment variable for the programs that a test starts, while the test runs.
struct ScopedEnvironment {
    ScopedEnvironment(const char* name, const std::string& value) : name(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { unsetenv(name); }
    const char* name;
};

// A sample whose every directory entry with data of its own points past the end of the
// file: each lookup of it is told in the run log.
std::vector<uint8_t> sample_of_bad_pointers(uint64_t seed) {
    std::vector<uint8_t> bytes = sample_bytes(seed);
    for (const DirectoryEntry& entry : directory_entries(bytes)) {
        if (be32_at(bytes, entry.position + kSizeField) > 4) {
            set_be32(bytes, entry.position + kOffsetField, 0x7FFFFFF0);
        }
    }
    return bytes;
}

// The bytes of the run log from line `first` to line `last`, counted from 1.
std::size_t log_bytes(const std::string& log, int64_t first, int64_t last) {
    std::size_t bytes = 0;
    int64_t line = 1;
    for (char c : log) {
        bytes += line >= first && line <= last ? 1 : 0;
        line += c == '\n' ? 1 : 0;
    }
    return bytes;
}

// Samples with more run-log text than a worker's block of the smallest room holds (their
// entries pointing past their ends, their output files refused below a long output path):
// each is committed in parts, and the run comes out as the one-thread run.
TEST(ParallelRun, SamplesWhoseMessagesFillTheirBlocksComeOutAsInTheOneThreadRun) {
    constexpr std::size_t kRoom = 4096;
    const ScopedEnvironment room("CAPSIFT_TEST_CAPTURE_ROOM", std::to_string(kRoom));
    TempDir temp;
    const std::string odpath = "out/" + std::string(226, 'o');
    constexpr int kSamples = 6;
    fs::create_directories(temp.path() / "in");
    for (int i = 0; i < kSamples; ++i) {
        support::write_file(temp.path() / "in" / ("s" + std::to_string(i) + ".fsa"),
                            sample_of_bad_pointers(i + 1));
    }
    RunImage runs[2];
    for (int threads : {1, 4}) {
        const fs::path work = temp.path() / ("j" + std::to_string(threads));
        for (int i = 0; i < kSamples; ++i) {
            for (const std::string& suffix : kOutputSuffixes) {
                fs::create_directories(work / odpath / ("s" + std::to_string(i) + suffix));
            }
            fs::create_directories(work / odpath / ("s" + std::to_string(i) + "_CPeakData.dat"));
        }
        runs[threads == 1 ? 0 : 1] =
            run_in(work, {"-j", std::to_string(threads), "-batch", "-idpath",
                          (temp.path() / "in").string(), "-odpath", odpath, "-size", "auto",
                          "-summary", "s.tsv"});
    }
    expect_same_run(runs[0], runs[1]);
    std::istringstream table(runs[0].files["s.tsv"]);
    std::string line;
    std::getline(table, line);
    int samples = 0;
    while (std::getline(table, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) {
            fields.push_back(field);
        }
        ASSERT_GT(fields.size(), 16u);
        ASSERT_FALSE(fields[14].empty()) << line;
        const std::size_t bytes =
            log_bytes(runs[0].files["log.txt"], std::stoll(fields[14]), std::stoll(fields[15]));
        EXPECT_GT(bytes, kRoom) << fields[1] << ": its messages fit one block";
        ++samples;
    }
    EXPECT_EQ(samples, kSamples);
}

}  // namespace
}  // namespace batch_test
