// SPDX-License-Identifier: MIT
// Parallel runs ("-j N") end to end. Over a generated tree (samples of every group and
// size, files that are no samples or not whole, a file of another extension, folders
// three levels deep), the example run folder and the real sample files, in every run
// mode, a parallel run leaves every file (the output files, the run log, the trace file,
// the summary table), standard output and the exit status exactly as the one-thread run
// does ("-j 1"), the time stamps aside. A run stopped while a worker waits on a sample
// (a named pipe) shows in its trace file the sample it waits on as the first unfinished
// one, and at most N-1 later samples have files; fed, it ends as the one-thread run does.
// CTest also runs the other end-to-end tests with "-j 4" (Parallel.*), faults included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "batch_fixtures.h"
#include "support/real_sample_files.h"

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

// Runs the corpus in `input` in every mode, with N threads and with one, and compares.
void expect_every_mode_as_one_thread(const fs::path& temp, const fs::path& input,
                                     const std::vector<std::string>& threads) {
    const std::vector<std::string> common = {"-idpath",  fs::absolute(input).string() + "/",
                                             "-odpath",  "out/",
                                             "-summary", "summary.tsv"};
    for (const Mode& mode : kModes) {
        std::vector<std::string> args = common;
        args.insert(args.end(), mode.args.begin(), mode.args.end());
        args.insert(args.end(), {"-j", "1"});
        const RunImage one = run_in(temp / (std::string(mode.name) + "-1"), args);
        EXPECT_EQ(one.status, 0) << mode.name;
        EXPECT_GT(one.files.size(), 3u) << mode.name;
        for (const std::string& n : threads) {
            SCOPED_TRACE(std::string(mode.name) + " with -j " + n);
            args.back() = n;
            expect_same_run(one, run_in(temp / (std::string(mode.name) + "-" + n), args));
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

// The samples of a run folder, one of them a named pipe, in the order of the run (all are
// profiles, so the listing order).
struct HeldFolder {
    std::vector<std::string> order;
    std::size_t held;  // the position of the pipe
};

HeldFolder write_held_folder(const fs::path& input, int samples, std::size_t held) {
    fs::create_directories(input);
    for (int i = 0; i < samples; ++i) {
        if (i != static_cast<int>(held)) {
            write_sample(input / ("S" + std::to_string(i) + ".fsa"), static_cast<uint64_t>(i + 1));
        }
    }
    const fs::path pipe = input / ("S" + std::to_string(held) + ".fsa");
    EXPECT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    HeldFolder folder{listing_order(input), 0};
    for (std::size_t i = 0; i < folder.order.size(); ++i) {
        folder.held = folder.order[i] == pipe.filename().string() ? i : folder.held;
    }
    return folder;
}

// The samples of `order` that have a raw data file in `output`.
std::size_t samples_with_files(const fs::path& output, const std::vector<std::string>& order,
                               std::size_t from) {
    std::size_t count = 0;
    for (std::size_t i = from; i < order.size(); ++i) {
        const std::string base = order[i].substr(0, order[i].size() - 4);
        count += fs::exists(output / (base + "_RawData.dat")) ? 1 : 0;
    }
    return count;
}

// What the disk shows while a worker waits on the pipe is what a run killed then leaves:
// the trace file names the sample it waits on as the first unfinished one, every sample
// before it is complete, and at most N-1 samples after it have files. Fed, the run ends
// as the one-thread run does.
TEST(ParallelRun, ARunStoppedInASampleNamesItAndRanAtMostNMinusOneSamplesMore) {
    constexpr int kThreads = 3;
    TempDir temp;
    const HeldFolder folder = write_held_folder(temp.path() / "input", 12, 4);
    const fs::path work = temp.path() / "work";
    fs::create_directories(work);
    const std::string feed = "no sample file\n";
    std::string trace_while_held;
    std::size_t later_with_files = 0;
    std::thread feeder([&] {
        const fs::path pipe = temp.path() / "input" / folder.order[folder.held];
        int fd = -1;
        for (int tries = 0; tries < 6000 && fd < 0; ++tries) {
            fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(fd, 0) << "capsift never opened the pipe";
        // The other workers go on until every one waits for the held sample.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        trace_while_held = read_file(work / "trace.txt");
        later_with_files = samples_with_files(work / "out", folder.order, folder.held + 1);
        EXPECT_EQ(::write(fd, feed.data(), feed.size()), static_cast<ssize_t>(feed.size()));
        ::close(fd);
    });
    const std::vector<std::string> args = {
        "-batch", "-idpath", "../input/", "-odpath", "out/", "-j", std::to_string(kThreads)};
    capsift_test::ProgramResult result = capsift_test::run_program(CAPSIFT_BINARY, args, work);
    feeder.join();

    std::vector<std::string> before(folder.order.begin(), folder.order.begin() + folder.held);
    EXPECT_EQ(trace_while_held, expected_trace(before) + std::to_string(folder.held + 1) +
                                    " started file: " + folder.order[folder.held] + " ");
    EXPECT_LE(later_with_files, static_cast<std::size_t>(kThreads - 1));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(work / "trace.txt"), expected_trace(folder.order));
}

}  // namespace
}  // namespace batch_test
