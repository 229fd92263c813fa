// SPDX-License-Identifier: MIT
// The batch benchmark: capsift side by side with the floor that no extractor can beat,
// on two corpora and for a single-file call, with 1, 2, 4 and 8 threads. The floor for
// N threads is N threads that read every sample file of a run and create every output
// file of the same run, the run log included, with its bytes already in memory (open,
// write, close, nothing else); capsift -j N is measured against it, both pinned to the
// same N processors.
//
// The corpora: a generated run folder (3100-style samples, half of them 5-dye, of
// 5,000 to 14,999 scans with peak tables, statistics and every entry the reader
// decodes) and, when a folder of real sample files is named, four copies of each of
// its files; for the calling of alleles, four copies of each run folder of real runs,
// timed with one thread alone, with "-size auto" and with "-alleles" of the run's kit (the
// cost of calling is the median of the ratios of those two runs of one round); and, for
// the sizing, four copies of every .fsa file below the folders of
// real samples and of real runs, timed with one thread alone. On the generated folder
// one more one-thread run also writes the summary table; on it and on the real .fsa
// files one more sizes the fragments of every sample ("-size auto": against the
// GeneScan 500 standard that the generator puts in the last dye, and the standards that
// the real files carry), and on the real .fsa files one more writes the run's report beside
// ("-size auto -report"), whose cost is the median of its ratios to the sized run of the
// same round, and whose size is told for a plate of 96 samples. The sizing's cost is the
// median of the ratios of the two runs of one round, which run under the same load, and it
// is told against the floor of the sized run too (its output, one more file a sample, written
// from memory in the same round), since that file is work that no sizing can leave out; its peak
// resident memory is measured on the whole generated folder and on a tenth of it. The single-file
// call is capsift on the first generated sample against /bin/true, pinned to one processor. Every
// timed run starts in a fresh working directory, made beforehand; each round runs every command
// once (the single-file call and its partners several times), in an order shuffled anew every
// round, and the medians of the rounds are compared.
//
//   batch_bench <capsift> <peak_rss> <work-directory> [--samples N] [--runs R]
//               [--real DIRECTORY] [--real-runs DIRECTORY]
//
// Everything is written below the work directory, which is emptied first. The exit
// status is 1 only when a run fails, never because of a figure.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "io_floor.h"
#include "support/sample_generator.h"

namespace fs = std::filesystem;
using bench::OutputFile;

extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: batch_bench <capsift> <peak_rss> <work-directory> [--samples N] [--runs R] "
    "[--real DIRECTORY] [--real-runs DIRECTORY]\n";
constexpr const char* kRunLog = "log.txt";
constexpr const char* kOutput = "out/";
constexpr int kRealCopies = 4;
constexpr int kSingleCallsPerRound = 15;
constexpr double kMegabyte = 1e6;
constexpr int kGoalThreads = 4;  // the goals are for min(4, processors) threads

// The goals: capsift -j N within 1.25 times the N-thread floor, and (where N is 4) at
// most 0.55 times capsift -j 1; one thread at most 1.5 times the one-thread floor; a
// single-file call at most 1.0 ms above /bin/true.
constexpr double kParallelFloorGoal = 1.25;
constexpr double kSpeedUpGoal = 0.55;
constexpr double kOneThreadFloorGoal = 1.5;
constexpr double kSingleCallGoalMs = 1.0;
// Calling alleles adds at most a tenth to the sized batch of a kit's real runs.
constexpr double kCallingGoal = 1.10;
// Sizing the fragments adds at most 15% to the batch time of the generated folder, and at
// most a quarter to that of the real files, whose traces are longer and noisier.
constexpr double kGeneratedSizingGoal = 1.15;
constexpr double kRealSizingGoal = 1.25;
// The run's report adds at most 15% to the sized batch of the real .fsa files, and takes at
// most 15 MB for a plate of 96 samples.
constexpr double kReportGoal = 1.15;
constexpr double kReportMegabytesGoal = 15.0;
constexpr double kPlate = 96.0;

struct Settings {
    std::string capsift;
    std::string peak_rss;
    fs::path work;
    fs::path real;
    fs::path real_runs;
    int samples = 200;
    int runs = 7;
};

// The times of one thread count: capsift -j N and the N-thread floor.
struct ThreadTimes {
    int threads;
    std::vector<double> capsift;
    std::vector<double> floor;
    long peak_kib = -1;
};

// What is timed: a capsift command over its sample files, the output of a reference run
// of it, and the times of capsift and of the floor for every thread count (a single-file
// call has one thread count, and /bin/true; the generated folder the summary table too).
struct Corpus {
    std::string name;
    fs::path directory;  // holds reference/ and the timed working directories
    std::vector<std::string> command;
    std::vector<std::string> summary_command;
    std::vector<std::string> sizing_command;
    std::vector<std::string> calling_command;  // "-alleles KIT", against the sizing command
    std::vector<std::string> report_command;   // the sizing command with "-report"
    bool single = false;
    std::vector<fs::path> inputs;
    uint64_t input_bytes = 0;
    std::vector<OutputFile> outputs;
    uint64_t output_bytes = 0;
    std::vector<OutputFile> sizing_outputs;  // of a reference run of the sizing command
    std::vector<ThreadTimes> counts;
    std::vector<double> true_times;
    std::vector<double> summary_times;
    std::vector<double> sizing_times;
    std::vector<double> sizing_floor_times;
    std::vector<double> calling_times;
    std::vector<double> report_times;
    uint64_t report_bytes = 0;  // of the report of the last report run
    double sizing_goal = kGeneratedSizingGoal;
    long sizing_peak_kib = -1;        // of the -size run over the whole folder
    long sizing_tenth_peak_kib = -1;  // and over a tenth of it
};

// One timed command of a round.
enum class Kind { capsift, floor, summary, sizing, sizing_floor, calling, report, bin_true };
struct Step {
    Corpus* corpus;
    Kind kind;
    size_t count;  // index into corpus->counts
};

int goal_threads() {
    return std::min<int>(kGoalThreads, static_cast<int>(bench::usable_processors().size()));
}

// 1, 2, 4 and 8, and the goals' thread count when it is none of them.
std::vector<ThreadTimes> thread_counts() {
    std::vector<int> counts{1, 2, 4, 8};
    if (std::find(counts.begin(), counts.end(), goal_threads()) == counts.end()) {
        counts.push_back(goal_threads());
        std::sort(counts.begin(), counts.end());
    }
    std::vector<ThreadTimes> times;
    for (int n : counts) {
        times.push_back({n, {}, {}});
    }
    return times;
}

bool parse_count(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && value > 0;
}

bool parse_settings(int argc, char** argv, Settings& settings) {
    if (argc < 4 || argc % 2 != 0) {
        return false;
    }
    settings.capsift = fs::absolute(argv[1]).string();
    settings.peak_rss = fs::absolute(argv[2]).string();
    settings.work = fs::absolute(argv[3]);
    for (int i = 4; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--real" || name == "--real-runs") {
            (name == "--real" ? settings.real : settings.real_runs) = fs::absolute(argv[i + 1]);
            continue;
        }
        int* target = name == "--samples" ? &settings.samples
                      : name == "--runs"  ? &settings.runs
                                          : nullptr;
        if (target == nullptr || !parse_count(argv[i + 1], *target)) {
            return false;
        }
    }
    return true;
}

// Runs a program in `directory`, its output streams sent to `output` there; returns
// its exit status, or -1. The program runs on the processors the caller is pinned to.
int run_in(const fs::path& directory, const std::vector<std::string>& args,
           const char* output = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&streams, 1, 2);
    const fs::path previous = fs::current_path();
    pid_t child = 0;
    int failed = ::chdir(directory.c_str());
    failed = failed != 0 ? failed
                         : posix_spawn(&child, argv[0], &streams, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&streams);
    int status = 0;
    const bool reaped = failed == 0 && waitpid(child, &status, 0) == child;
    if (::chdir(previous.c_str()) != 0 || !reaped || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

enum class Extra { none, summary, sizing };

std::vector<std::string> capsift_batch(const Settings& settings, const fs::path& input,
                                       Extra extra = Extra::none) {
    std::vector<std::string> args{settings.capsift,     "-batch",  "-traceoff", "-idpath",
                                  input.string() + "/", "-odpath", kOutput};
    if (extra == Extra::summary) {
        args.insert(args.end(), {"-summary", "summary.tsv"});
    }
    if (extra == Extra::sizing) {
        args.insert(args.end(), {"-size", "auto"});
    }
    return args;
}

// The corpus's command with N threads; a single-file call is the plain one-thread call.
std::vector<std::string> command_with_threads(const Corpus& corpus, int threads) {
    std::vector<std::string> args = corpus.command;
    if (!corpus.single) {
        args.insert(args.end(), {"-j", std::to_string(threads)});
    }
    return args;
}

// An empty working directory at `path`, whatever was there before.
bool fresh_directory(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    return fs::create_directories(path, error) && !error;
}

// The regular files directly in `directory`, in name order.
std::vector<fs::path> files_in(const fs::path& directory) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

template <class Step>
double seconds(Step step, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = step() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of the ratios of the "-size auto" run to the one-thread run of the same
// round: every round times each once.
double sizing_ratio(const Corpus& corpus) {
    std::vector<double> ratios;
    const std::vector<double>& plain = corpus.counts[0].capsift;
    for (size_t r = 0; r < corpus.sizing_times.size() && r < plain.size(); ++r) {
        ratios.push_back(corpus.sizing_times[r] / plain[r]);
    }
    return median(ratios);
}

// The median of the ratios of a run to the "-size auto" run of the same round.
double ratio_to_sizing(const Corpus& corpus, const std::vector<double>& times) {
    std::vector<double> ratios;
    for (size_t r = 0; r < times.size() && r < corpus.sizing_times.size(); ++r) {
        ratios.push_back(times[r] / corpus.sizing_times[r]);
    }
    return median(ratios);
}

// The median of the ratios of the "-size auto" run to the floor of its output.
double sizing_floor_ratio(const Corpus& corpus) {
    std::vector<double> ratios;
    for (size_t r = 0; r < corpus.sizing_times.size() && r < corpus.sizing_floor_times.size();
         ++r) {
        ratios.push_back(corpus.sizing_times[r] / corpus.sizing_floor_times[r]);
    }
    return median(ratios);
}

double calling_ratio(const Corpus& corpus) {
    return ratio_to_sizing(corpus, corpus.calling_times);
}

// The report's size for a plate of 96 samples, from that of the corpus's samples.
double report_megabytes_per_plate(const Corpus& corpus) {
    return corpus.report_bytes / kMegabyte * kPlate / static_cast<double>(corpus.inputs.size());
}

bool generate_inputs(const Settings& settings, const fs::path& input) {
    support::RunFolderOptions options;
    options.sample_count = settings.samples;
    options.min_scans = 5000;
    options.max_scans = 14999;
    options.five_dye_percent = 50;
    options.seed = 20030514;
    std::vector<support::WrittenFile> written;
    return support::generate_run_folder(input, options, written) == 0;
}

// Four copies of every regular file below `real` (of the .fsa files alone with
// `fsa_only`), each named for its place there and given the sample extension where it
// has another, so that batch mode reads them all.
bool copy_real_inputs(const fs::path& real, const fs::path& input, bool fsa_only = false) {
    std::error_code error;
    fs::create_directories(input, error);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(real, error)) {
        const fs::path extension = entry.path().extension();
        if (!entry.is_regular_file(error) || extension == ".md" ||
            (fsa_only && extension != ".fsa")) {
            continue;
        }
        std::string name =
            real.filename().string() + "_" + fs::relative(entry.path(), real, error).string();
        std::replace(name.begin(), name.end(), '/', '_');
        // A second ".fsa" would make capsift refuse the name ("The file extension is
        // different"), so a .fsa file keeps its own.
        const std::string suffix = extension == ".fsa" ? "" : ".fsa";
        for (int copy = 1; copy <= kRealCopies; ++copy) {
            const fs::path target = input / (std::to_string(copy) + "_" + name + suffix);
            fs::copy_file(entry.path(), target, error);
        }
    }
    return !error;
}

// A reference run of `command` in `reference`, read back into memory: the output
// folder's files in name order, then the run log; their bytes added to `bytes`.
bool load_reference(const fs::path& reference, const std::vector<std::string>& command,
                    std::vector<OutputFile>& outputs, uint64_t& bytes) {
    if (!fresh_directory(reference / kOutput) || run_in(reference, command) != 0) {
        return false;
    }
    std::vector<fs::path> files = files_in(reference / kOutput);
    files.push_back(reference / kRunLog);
    for (const fs::path& file : files) {
        OutputFile output{fs::relative(file, reference), {}};
        if (!bench::load_file(file, output.bytes)) {
            return false;
        }
        bytes += output.bytes.size();
        outputs.push_back(std::move(output));
    }
    return files.size() > 1;
}

// The reference runs of the corpus's one-thread command and of its sizing command.
bool make_reference(Corpus& corpus) {
    for (const fs::path& file : corpus.inputs) {
        corpus.input_bytes += fs::file_size(file);
    }
    uint64_t sizing_bytes = 0;
    return load_reference(corpus.directory / "reference", corpus.command, corpus.outputs,
                          corpus.output_bytes) &&
           (corpus.sizing_command.empty() ||
            load_reference(corpus.directory / "reference-sized", corpus.sizing_command,
                           corpus.sizing_outputs, sizing_bytes));
}

// The steps of one round: every command of every corpus once, the single-file call and
// its partners kSingleCallsPerRound times, in an order of their own for every round.
std::vector<Step> steps_of_round(std::vector<Corpus>& corpora, int round) {
    std::vector<Step> steps;
    for (Corpus& corpus : corpora) {
        for (int call = 0; call < (corpus.single ? kSingleCallsPerRound : 1); ++call) {
            for (size_t c = 0; c < corpus.counts.size(); ++c) {
                steps.push_back({&corpus, Kind::capsift, c});
                steps.push_back({&corpus, Kind::floor, c});
            }
            if (corpus.single) {
                steps.push_back({&corpus, Kind::bin_true, 0});
            }
        }
        if (!corpus.summary_command.empty()) {
            steps.push_back({&corpus, Kind::summary, 0});
        }
        if (!corpus.sizing_command.empty()) {
            steps.push_back({&corpus, Kind::sizing, 0});
            steps.push_back({&corpus, Kind::sizing_floor, 0});
        }
        if (!corpus.calling_command.empty()) {
            steps.push_back({&corpus, Kind::calling, 0});
        }
        if (!corpus.report_command.empty()) {
            steps.push_back({&corpus, Kind::report, 0});
        }
    }
    std::mt19937 order(static_cast<unsigned>(20030514 + round));
    std::shuffle(steps.begin(), steps.end(), order);
    return steps;
}

// Times one step in a new working directory below `runs`, pinned to its thread count.
bool time_step(const Step& step, const fs::path& runs, int index,
               std::vector<std::vector<char>>& blocks) {
    Corpus& corpus = *step.corpus;
    ThreadTimes& count = corpus.counts[step.count];
    const fs::path directory =
        runs / (corpus.directory.filename().string() + "-" + std::to_string(index));
    bool ok = fresh_directory(directory / kOutput);
    const bool one_thread = step.kind == Kind::summary || step.kind == Kind::sizing ||
                            step.kind == Kind::sizing_floor || step.kind == Kind::calling ||
                            step.kind == Kind::report;
    const int threads = one_thread ? 1 : count.threads;
    ok = bench::pin_to_processors(threads) > 0 && ok;
    switch (step.kind) {
        case Kind::capsift: {
            const std::vector<std::string> command = command_with_threads(corpus, threads);
            count.capsift.push_back(seconds([&] { return run_in(directory, command) == 0; }, ok));
            break;
        }
        case Kind::floor:
            count.floor.push_back(seconds(
                [&] {
                    return bench::floor_pass(corpus.inputs, corpus.outputs, directory, threads,
                                             blocks);
                },
                ok));
            break;
        case Kind::summary:
            corpus.summary_times.push_back(
                seconds([&] { return run_in(directory, corpus.summary_command) == 0; }, ok));
            break;
        case Kind::sizing:
            corpus.sizing_times.push_back(
                seconds([&] { return run_in(directory, corpus.sizing_command) == 0; }, ok));
            break;
        case Kind::sizing_floor:
            corpus.sizing_floor_times.push_back(seconds(
                [&] {
                    return bench::floor_pass(corpus.inputs, corpus.sizing_outputs, directory, 1,
                                             blocks);
                },
                ok));
            break;
        case Kind::calling:
            corpus.calling_times.push_back(
                seconds([&] { return run_in(directory, corpus.calling_command) == 0; }, ok));
            break;
        case Kind::report: {
            corpus.report_times.push_back(
                seconds([&] { return run_in(directory, corpus.report_command) == 0; }, ok));
            std::error_code error;
            corpus.report_bytes = fs::file_size(directory / "report.html", error);
            ok = !error && ok;
            break;
        }
        case Kind::bin_true:
            corpus.true_times.push_back(
                seconds([&] { return run_in(directory, {"/bin/true"}) == 0; }, ok));
            break;
    }
    return bench::pin_to_processors(static_cast<int>(bench::usable_processors().size())) > 0 && ok;
}

// Peak resident memory of one run of `command` in KiB, or -1.
long peak_kib_of(const Settings& settings, const Corpus& corpus, std::vector<std::string> command) {
    const fs::path directory = corpus.directory / "rss-run";
    command.insert(command.begin(), settings.peak_rss);
    long kib = -1;
    int status = -1;
    if (fresh_directory(directory / kOutput) && run_in(directory, command, "peak-rss.txt") == 0) {
        std::FILE* file = std::fopen((directory / "peak-rss.txt").c_str(), "r");
        if (file != nullptr && std::fscanf(file, "%ld %d", &kib, &status) != 2) {
            kib = -1;
        }
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    return status == 0 ? kib : -1;
}

const ThreadTimes* times_of(const Corpus& corpus, int threads) {
    for (const ThreadTimes& count : corpus.counts) {
        if (count.threads == threads) {
            return &count;
        }
    }
    return nullptr;
}

void print_single_call(const Corpus& corpus) {
    const double capsift = median(corpus.counts[0].capsift);
    const double floor = median(corpus.counts[0].floor);
    const double nothing = median(corpus.true_times);
    std::printf("  capsift                    %9.4f s\n", capsift);
    std::printf("  /bin/true                  %9.4f s\n", nothing);
    std::printf("  capsift above /bin/true:   %.2f ms, against %.2f ms of reads and writes\n",
                (capsift - nothing) * 1e3, floor * 1e3);
    std::printf("  ratio capsift / /bin/true: %.2f\n", capsift / nothing);
}

void print_corpus(const Corpus& corpus) {
    std::printf("%s: %zu samples, %.1f MB in; %zu files, %.1f MB out\n", corpus.name.c_str(),
                corpus.inputs.size(), corpus.input_bytes / kMegabyte, corpus.outputs.size(),
                corpus.output_bytes / kMegabyte);
    if (corpus.single) {
        print_single_call(corpus);
        return;
    }
    const double one_thread = median(corpus.counts[0].capsift);
    std::printf(
        "  threads cores  capsift -j N  N-thread floor  ratio  -j N / -j 1  "
        "MB/s in  peak memory\n");
    for (const ThreadTimes& count : corpus.counts) {
        const double capsift = median(count.capsift);
        const double floor = median(count.floor);
        const int cores =
            std::min<int>(count.threads, static_cast<int>(bench::usable_processors().size()));
        std::printf("  %7d %5d  %10.4f s  %12.4f s  %5.2f  %11.2f  %7.1f", count.threads, cores,
                    capsift, floor, capsift / floor, capsift / one_thread,
                    corpus.input_bytes / kMegabyte / capsift);
        if (count.peak_kib >= 0) {
            std::printf("  %7ld KiB", count.peak_kib);
        }
        std::printf("\n");
    }
    if (!corpus.summary_times.empty()) {
        const double with_summary = median(corpus.summary_times);
        std::printf("  ... -j 1 with -summary %9.4f s, ratio with / without: %.3f\n", with_summary,
                    with_summary / one_thread);
    }
    if (!corpus.sizing_times.empty()) {
        const double with_sizing = median(corpus.sizing_times);
        std::printf(
            "  ... -j 1 with -size auto %7.4f s, ratio with / without: %.3f (medians), %.3f "
            "(median of the rounds' ratios)\n",
            with_sizing, with_sizing / one_thread, sizing_ratio(corpus));
        const double sized_floor = median(corpus.sizing_floor_times);
        std::printf(
            "  ... floor of -size auto %7.4f s, ratio to the floor without it: %.3f; -size auto "
            "/ its floor: %.3f (median of the rounds' ratios)\n",
            sized_floor, sized_floor / median(corpus.counts[0].floor), sizing_floor_ratio(corpus));
    }
    if (!corpus.calling_times.empty()) {
        const double with_calling = median(corpus.calling_times);
        std::printf(
            "  ... -j 1 with -alleles %9.4f s, ratio to -size auto: %.3f (medians), %.3f "
            "(median of the rounds' ratios)\n",
            with_calling, with_calling / median(corpus.sizing_times), calling_ratio(corpus));
    }
    if (!corpus.report_times.empty()) {
        const double with_report = median(corpus.report_times);
        std::printf(
            "  ... -j 1 -size auto with -report %7.4f s, ratio to -size auto: %.3f (medians), "
            "%.3f (median of the rounds' ratios); the report %.2f MB, %.2f MB for %.0f samples\n",
            with_report, with_report / median(corpus.sizing_times),
            ratio_to_sizing(corpus, corpus.report_times), corpus.report_bytes / kMegabyte,
            report_megabytes_per_plate(corpus), kPlate);
    }
    if (corpus.sizing_peak_kib >= 0) {
        std::printf(
            "  ... peak memory with -size auto: %ld KiB, over a tenth of the samples %ld "
            "KiB\n",
            corpus.sizing_peak_kib, corpus.sizing_tenth_peak_kib);
    }
}

void print_goal(const char* what, double figure, double goal, const char* unit = "") {
    std::printf("  %-62s %6.2f%s (goal %.2f%s): %s\n", what, figure, unit, goal, unit,
                figure <= goal ? "holds" : "MISSED");
}

void print_goals(const std::vector<Corpus>& corpora) {
    const int n = goal_threads();
    std::printf("goals, with N = min(4, processors) = %d:\n", n);
    for (const Corpus& corpus : corpora) {
        const ThreadTimes* parallel = times_of(corpus, n);
        const std::string name = corpus.directory.filename().string();
        if (!corpus.sizing_times.empty()) {
            const std::string sizing_goal = name + ": capsift -j 1 -size auto / without -size";
            print_goal(sizing_goal.c_str(), sizing_ratio(corpus), corpus.sizing_goal);
        }
        if (!corpus.calling_times.empty()) {
            const std::string calling_goal = name + ": capsift -j 1 -alleles / -size auto";
            print_goal(calling_goal.c_str(), calling_ratio(corpus), kCallingGoal);
        }
        if (!corpus.report_times.empty()) {
            const std::string report_goal = name + ": capsift -j 1 -size auto -report / without";
            print_goal(report_goal.c_str(), ratio_to_sizing(corpus, corpus.report_times),
                       kReportGoal);
            const std::string size_goal = name + ": the report of 96 samples";
            print_goal(size_goal.c_str(), report_megabytes_per_plate(corpus), kReportMegabytesGoal,
                       " MB");
        }
        if (corpus.single) {
            const double above = median(corpus.counts[0].capsift) - median(corpus.true_times);
            print_goal("single-file call, time above /bin/true", above * 1e3, kSingleCallGoalMs,
                       " ms");
            continue;
        }
        if (parallel == nullptr) {
            continue;
        }
        const double one = median(corpus.counts[0].capsift);
        const double floor_one = median(corpus.counts[0].floor);
        const double many = median(parallel->capsift);
        const std::string floor_goal = name + ": capsift -j " + std::to_string(n) + " / " +
                                       std::to_string(n) + "-thread floor";
        print_goal(floor_goal.c_str(), many / median(parallel->floor), kParallelFloorGoal);
        if (n == kGoalThreads) {
            const std::string speed_up = name + ": capsift -j 4 / capsift -j 1";
            print_goal(speed_up.c_str(), many / one, kSpeedUpGoal);
        }
        const std::string one_goal = name + ": capsift -j 1 / one-thread floor";
        print_goal(one_goal.c_str(), one / floor_one, kOneThreadFloorGoal);
    }
}

Corpus corpus_of(std::string name, fs::path directory, std::vector<std::string> command,
                 std::vector<fs::path> inputs, bool single = false) {
    Corpus corpus;
    corpus.name = std::move(name);
    corpus.directory = std::move(directory);
    corpus.command = std::move(command);
    corpus.inputs = std::move(inputs);
    corpus.single = single;
    corpus.counts = single ? std::vector<ThreadTimes>{{1, {}, {}}} : thread_counts();
    return corpus;
}

// The .fsa files of the real samples and of the real runs, four copies each, for the
// sizing's cost on real plates: with one thread, with and without "-size auto".
bool add_real_fsa_corpus(const Settings& settings, std::vector<Corpus>& corpora) {
    const fs::path input = settings.work / "real-fsa" / "input";
    bool ok = true;
    bool any = false;
    for (const fs::path& folder : {settings.real, settings.real_runs}) {
        if (!folder.empty() && fs::is_directory(folder)) {
            ok = copy_real_inputs(folder, input, true) && ok;
            any = true;
        }
    }
    if (!any) {
        return true;
    }
    corpora.push_back(
        corpus_of("real .fsa files of the samples and the runs, four copies each, "
                  "-batch -traceoff",
                  settings.work / "real-fsa", capsift_batch(settings, input), files_in(input)));
    corpora.back().counts = {{1, {}, {}}};
    corpora.back().sizing_command = capsift_batch(settings, input, Extra::sizing);
    corpora.back().sizing_goal = kRealSizingGoal;
    corpora.back().report_command = corpora.back().sizing_command;
    corpora.back().report_command.insert(corpora.back().report_command.end(),
                                         {"-report", "report.html"});
    return ok;
}

// For each run folder below the real runs, named for its kit ("cofiler-..."), four copies
// of its .fsa files in one folder, allelic ladders among them: batch mode with one thread,
// plain, with "-size auto" and with "-alleles" of its kit.
bool add_real_run_corpora(const Settings& settings, std::vector<Corpus>& corpora) {
    std::error_code error;
    if (settings.real_runs.empty() || !fs::is_directory(settings.real_runs, error)) {
        return true;
    }
    std::vector<fs::path> runs;
    for (const fs::directory_entry& entry : fs::directory_iterator(settings.real_runs, error)) {
        if (entry.is_directory(error)) {
            runs.push_back(entry.path());
        }
    }
    std::sort(runs.begin(), runs.end());
    bool ok = true;
    for (const fs::path& run : runs) {
        const std::string folder = run.filename().string();
        const fs::path input = settings.work / ("run-" + folder) / "input";
        ok = copy_real_inputs(run, input, true) && ok;
        corpora.push_back(corpus_of("real run " + folder + ", four copies, -batch -traceoff",
                                    settings.work / ("run-" + folder),
                                    capsift_batch(settings, input), files_in(input)));
        Corpus& corpus = corpora.back();
        corpus.counts = {{1, {}, {}}};
        corpus.sizing_command = capsift_batch(settings, input, Extra::sizing);
        corpus.sizing_goal = kRealSizingGoal;
        corpus.calling_command = capsift_batch(settings, input);
        corpus.calling_command.insert(corpus.calling_command.end(),
                                      {"-alleles", folder.substr(0, folder.find('-'))});
    }
    return ok;
}

// The generated corpus, the real one when its folder is there, and the single-file
// call on the first generated sample, each with its reference output.
bool make_corpora(const Settings& settings, std::vector<Corpus>& corpora) {
    const fs::path generated = settings.work / "generated" / "input";
    bool ok = generate_inputs(settings, generated);
    corpora.push_back(corpus_of("generated run folder, -batch -traceoff",
                                settings.work / "generated", capsift_batch(settings, generated),
                                files_in(generated)));
    corpora[0].summary_command = capsift_batch(settings, generated, Extra::summary);
    corpora[0].sizing_command = capsift_batch(settings, generated, Extra::sizing);
    if (!settings.real.empty() && fs::is_directory(settings.real)) {
        const fs::path real = settings.work / "real" / "input";
        ok = copy_real_inputs(settings.real, real) && ok;
        corpora.push_back(corpus_of("real sample files, four copies each, -batch -traceoff",
                                    settings.work / "real", capsift_batch(settings, real),
                                    files_in(real)));
    }
    ok = add_real_fsa_corpus(settings, corpora) && ok;
    ok = add_real_run_corpora(settings, corpora) && ok;
    if (!ok || corpora[0].inputs.empty()) {
        return false;
    }
    const fs::path sample = corpora[0].inputs[0];
    corpora.push_back(corpus_of("single-file call, -traceoff -iABI " + sample.filename().string(),
                                settings.work / "single",
                                {settings.capsift, "-traceoff", "-iABI", sample.filename().string(),
                                 "-idpath", generated.string() + "/", "-odpath", kOutput},
                                {sample}, true));
    for (Corpus& corpus : corpora) {
        ok = make_reference(corpus) && ok;
    }
    return ok;
}

// A folder of the first tenth of the generated samples, for the memory of a shorter run.
bool tenth_of(const Corpus& generated, const fs::path& input) {
    std::error_code error;
    fs::create_directories(input, error);
    const size_t count = std::max<size_t>(1, generated.inputs.size() / 10);
    for (size_t k = 0; k < count && k < generated.inputs.size(); ++k) {
        fs::copy_file(generated.inputs[k], input / generated.inputs[k].filename(), error);
    }
    return !error;
}

// The peak resident memory of capsift -j N over the generated folder, for every N, and
// of the -size run over it and over a tenth of it.
bool measure_peaks(const Settings& settings, Corpus& generated) {
    bool ok = true;
    for (ThreadTimes& count : generated.counts) {
        count.peak_kib =
            peak_kib_of(settings, generated, command_with_threads(generated, count.threads));
        ok = count.peak_kib >= 0 && ok;
    }
    if (generated.sizing_command.empty()) {
        return ok;
    }
    generated.sizing_peak_kib = peak_kib_of(settings, generated, generated.sizing_command);
    const fs::path tenth = settings.work / "generated-tenth" / "input";
    ok = tenth_of(generated, tenth) && ok;
    generated.sizing_tenth_peak_kib =
        peak_kib_of(settings, generated, capsift_batch(settings, tenth, Extra::sizing));
    return generated.sizing_peak_kib >= 0 && generated.sizing_tenth_peak_kib >= 0 && ok;
}

int benchmark(const Settings& settings) {
    std::vector<Corpus> corpora;
    if (!make_corpora(settings, corpora)) {
        std::fputs("batch_bench: cannot make a corpus or its reference output\n", stderr);
        return 1;
    }
    // Room for the largest sample file the reader takes, for each floor thread.
    std::vector<std::vector<char>> blocks(corpora[0].counts.back().threads,
                                          std::vector<char>(4 << 20));
    bool ok = true;
    for (int round = 0; round < settings.runs && ok; ++round) {
        // Nothing is removed within a round, so that the file system's work of removing
        // files falls on no timed command.
        const fs::path runs = settings.work / "runs";
        int index = 0;
        for (const Step& step : steps_of_round(corpora, round)) {
            ok = time_step(step, runs, index++, blocks) && ok;
        }
        std::error_code ignored;
        fs::remove_all(runs, ignored);
    }
    ok = ok && measure_peaks(settings, corpora[0]);
    if (!ok) {
        std::fputs("batch_bench: a timed run failed\n", stderr);
        return 1;
    }
    std::printf(
        "medians of %d rounds (the single-file call %d times a round), every command in a new\n"
        "working directory, in an order shuffled every round; N threads pinned to N of the %zu\n"
        "processors the benchmark may use\n",
        settings.runs, kSingleCallsPerRound, bench::usable_processors().size());
    for (const Corpus& corpus : corpora) {
        print_corpus(corpus);
    }
    print_goals(corpora);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse_settings(argc, argv, settings)) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (!fresh_directory(settings.work)) {
        std::fprintf(stderr, "batch_bench: cannot use the work directory %s\n", argv[3]);
        return 1;
    }
    return benchmark(settings);
}
