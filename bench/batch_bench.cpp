// SPDX-License-Identifier: MIT
// The batch benchmark: capsift side by side with the floor that no extractor can beat,
// on two corpora and for a single-file call. The floor is one thread that reads every
// sample file of a run and then creates every output file of the same run, the run
// log included, with its bytes already in memory: open, write, close, nothing else.
//
// The corpora: a generated run folder (3100-style samples, half of them 5-dye, of
// 5,000 to 14,999 scans with peak tables, statistics and every entry the reader
// decodes) and, when a folder of real sample files is named, four copies of each of
// its files. On the generated folder a third run also writes the summary table. The
// single-file call is capsift on the first generated sample against /bin/true. Every timed run
// starts in a fresh working directory, made beforehand; the rounds interleave all the commands, and
// the medians of the rounds are compared.
//
//   batch_bench <capsift> <peak_rss> <work-directory> [--samples N] [--runs R]
//               [--real DIRECTORY]
//
// Everything is written below the work directory, which is emptied first. The exit
// status is 1 only when a run fails, never because of a figure.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/sample_generator.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: batch_bench <capsift> <peak_rss> <work-directory> [--samples N] [--runs R] "
    "[--real DIRECTORY]\n";
constexpr const char* kRunLog = "log.txt";
constexpr const char* kOutput = "out/";
constexpr int kRealCopies = 4;
constexpr int kSingleCallsPerRound = 15;
constexpr double kMegabyte = 1e6;

struct Settings {
    std::string capsift;
    std::string peak_rss;
    fs::path work;
    fs::path real;
    int samples = 200;
    int runs = 7;
};

// A file of a run's output, held in memory: its path relative to the working
// directory and its bytes.
struct OutputFile {
    fs::path path;
    std::vector<char> bytes;
};

// What is timed: a capsift command over its sample files, the output of a reference
// run of it, and the times of capsift and of the floor (and of /bin/true, for the
// single-file call, and of the command with the summary table, when it has one).
struct Corpus {
    std::string name;
    fs::path directory;  // holds reference/ and the timed working directories
    std::vector<std::string> command;
    std::vector<std::string> summary_command;
    std::vector<fs::path> inputs;
    uint64_t input_bytes = 0;
    std::vector<OutputFile> outputs;
    uint64_t output_bytes = 0;
    std::vector<double> capsift_times;
    std::vector<double> floor_times;
    std::vector<double> true_times;
    std::vector<double> summary_times;
};

Corpus corpus_of(std::string name, fs::path directory, std::vector<std::string> command,
                 std::vector<fs::path> inputs) {
    Corpus corpus;
    corpus.name = std::move(name);
    corpus.directory = std::move(directory);
    corpus.command = std::move(command);
    corpus.inputs = std::move(inputs);
    return corpus;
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
        if (name == "--real") {
            settings.real = fs::absolute(argv[i + 1]);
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
// its exit status, or -1.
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

std::vector<std::string> capsift_batch(const Settings& settings, const fs::path& input,
                                       bool summary = false) {
    std::vector<std::string> args{settings.capsift,     "-batch",  "-traceoff", "-idpath",
                                  input.string() + "/", "-odpath", kOutput};
    if (summary) {
        args.insert(args.end(), {"-summary", "summary.tsv"});
    }
    return args;
}

// An empty working directory at `path`, whatever was there before.
bool fresh_directory(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    return fs::create_directories(path, error) && !error;
}

// The file's bytes into `block`, as many as fit; the number read, or -1.
int64_t read_file(const fs::path& path, std::vector<char>& block) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    int64_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data() + total, block.size() - total)) > 0;) {
        total += got;
    }
    return ::close(fd) == 0 ? total : -1;
}

// The whole file into `bytes`; false when it cannot be read.
bool load_file(const fs::path& path, std::vector<char>& bytes) {
    std::error_code error;
    bytes.resize(fs::file_size(path, error) + 1);
    const int64_t n = error ? -1 : read_file(path, bytes);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return n >= 0;
}

bool write_file(const fs::path& path, const std::vector<char>& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        return false;
    }
    const auto n = static_cast<ssize_t>(bytes.size());
    bool written = ::write(fd, bytes.data(), bytes.size()) == n;
    return ::close(fd) == 0 && written;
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

// The floor of one run in `directory`: every input read, then every output file
// created with the reference bytes.
bool floor_pass(const Corpus& corpus, const fs::path& directory, std::vector<char>& block) {
    bool ok = true;
    for (const fs::path& file : corpus.inputs) {
        ok = read_file(file, block) >= 0 && ok;
    }
    for (const OutputFile& file : corpus.outputs) {
        ok = write_file(directory / file.path, file.bytes) && ok;
    }
    return ok;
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

// Four copies of every regular file below `real`, each named for its place there and
// given the sample extension, so that batch mode reads them all.
bool copy_real_inputs(const fs::path& real, const fs::path& input) {
    std::error_code error;
    fs::create_directories(input, error);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(real, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() == ".md") {
            continue;
        }
        std::string name = fs::relative(entry.path(), real, error).string();
        std::replace(name.begin(), name.end(), '/', '_');
        for (int copy = 1; copy <= kRealCopies; ++copy) {
            const fs::path target = input / (std::to_string(copy) + "_" + name + ".fsa");
            fs::copy_file(entry.path(), target, error);
        }
    }
    return !error;
}

// The reference run of the corpus's command, read back into memory: the output
// folder's files in name order, then the run log.
bool make_reference(Corpus& corpus) {
    const fs::path reference = corpus.directory / "reference";
    if (!fresh_directory(reference / kOutput) || run_in(reference, corpus.command) != 0) {
        return false;
    }
    for (const fs::path& file : corpus.inputs) {
        corpus.input_bytes += fs::file_size(file);
    }
    std::vector<fs::path> outputs = files_in(reference / kOutput);
    outputs.push_back(reference / kRunLog);
    for (const fs::path& file : outputs) {
        OutputFile output{fs::relative(file, reference), {}};
        if (!load_file(file, output.bytes)) {
            return false;
        }
        corpus.output_bytes += output.bytes.size();
        corpus.outputs.push_back(std::move(output));
    }
    return outputs.size() > 1;
}

// One timing of the corpus: capsift and the floor, in turn first, each in a new
// working directory with an empty output folder (single-file mode does not make
// one); with `with_true`, then /bin/true. Nothing is removed between timings, so
// that the file system's work of removing files falls on neither.
bool time_corpus(Corpus& corpus, std::vector<char>& block, bool with_true) {
    const std::string timing = std::to_string(corpus.capsift_times.size());
    const fs::path capsift_run = corpus.directory / "runs" / ("capsift-" + timing);
    const fs::path floor_run = corpus.directory / "runs" / ("floor-" + timing);
    bool ok = fresh_directory(capsift_run / kOutput) && fresh_directory(floor_run / kOutput);
    auto time_capsift = [&] {
        corpus.capsift_times.push_back(
            seconds([&] { return run_in(capsift_run, corpus.command) == 0; }, ok));
    };
    auto time_floor = [&] {
        corpus.floor_times.push_back(
            seconds([&] { return floor_pass(corpus, floor_run, block); }, ok));
    };
    if (corpus.capsift_times.size() % 2 == 0) {
        time_capsift();
        time_floor();
    } else {
        time_floor();
        time_capsift();
    }
    if (with_true) {
        corpus.true_times.push_back(
            seconds([&] { return run_in(floor_run, {"/bin/true"}) == 0; }, ok));
    }
    if (!corpus.summary_command.empty()) {
        const fs::path summary_run = corpus.directory / "runs" / ("summary-" + timing);
        ok = fresh_directory(summary_run / kOutput) && ok;
        corpus.summary_times.push_back(
            seconds([&] { return run_in(summary_run, corpus.summary_command) == 0; }, ok));
    }
    return ok;
}

// Peak resident memory of one run of the corpus's command, in KiB, or -1.
long capsift_peak_kib(const Settings& settings, const Corpus& corpus) {
    const fs::path directory = corpus.directory / "rss-run";
    std::vector<std::string> args = corpus.command;
    args.insert(args.begin(), settings.peak_rss);
    long kib = -1;
    int status = -1;
    if (fresh_directory(directory) && run_in(directory, args, "peak-rss.txt") == 0) {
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

void print_corpus(const Corpus& corpus) {
    const double capsift = median(corpus.capsift_times);
    const double floor = median(corpus.floor_times);
    std::printf("%s: %zu samples, %.1f MB in; %zu files, %.1f MB out\n", corpus.name.c_str(),
                corpus.inputs.size(), corpus.input_bytes / kMegabyte, corpus.outputs.size(),
                corpus.output_bytes / kMegabyte);
    std::printf("  capsift                    %9.4f s  %7.1f MB/s input\n", capsift,
                corpus.input_bytes / kMegabyte / capsift);
    std::printf("  floor (read, then write)   %9.4f s  %7.1f MB/s input\n", floor,
                corpus.input_bytes / kMegabyte / floor);
    // A call's floor is starting a process and the floor's reads and writes.
    if (!corpus.true_times.empty()) {
        const double nothing = median(corpus.true_times);
        std::printf("  /bin/true                  %9.4f s\n", nothing);
        std::printf("  capsift above /bin/true:   %.2f ms, against %.2f ms of reads and writes\n",
                    (capsift - nothing) * 1e3, floor * 1e3);
        std::printf("  ratio capsift / /bin/true: %.2f\n", capsift / nothing);
        return;
    }
    std::printf("  ratio capsift / floor:     %.2f\n", capsift / floor);
    if (!corpus.summary_times.empty()) {
        const double with_summary = median(corpus.summary_times);
        std::printf("  ... with -summary          %9.4f s, ratio with / without: %.3f\n",
                    with_summary, with_summary / capsift);
    }
}

// The generated corpus, the real one when its folder is there, and the single-file
// call on the first generated sample, each with its reference output.
bool make_corpora(const Settings& settings, std::vector<Corpus>& corpora) {
    const fs::path generated = settings.work / "generated" / "input";
    bool ok = generate_inputs(settings, generated);
    corpora.push_back(corpus_of("generated run folder, -batch -traceoff",
                                settings.work / "generated", capsift_batch(settings, generated),
                                files_in(generated)));
    corpora[0].summary_command = capsift_batch(settings, generated, true);
    if (!settings.real.empty() && fs::is_directory(settings.real)) {
        const fs::path real = settings.work / "real" / "input";
        ok = copy_real_inputs(settings.real, real) && ok;
        corpora.push_back(corpus_of("real sample files, four copies each, -batch -traceoff",
                                    settings.work / "real", capsift_batch(settings, real),
                                    files_in(real)));
    }
    if (!ok || corpora[0].inputs.empty()) {
        return false;
    }
    const fs::path sample = corpora[0].inputs[0];
    corpora.push_back(corpus_of("single-file call, -traceoff -iABI " + sample.filename().string(),
                                settings.work / "single",
                                {settings.capsift, "-traceoff", "-iABI", sample.filename().string(),
                                 "-idpath", generated.string() + "/", "-odpath", kOutput},
                                {sample}));
    for (Corpus& corpus : corpora) {
        ok = make_reference(corpus) && ok;
    }
    return ok;
}

int benchmark(const Settings& settings) {
    std::vector<Corpus> corpora;
    if (!make_corpora(settings, corpora)) {
        std::fputs("batch_bench: cannot make a corpus or its reference output\n", stderr);
        return 1;
    }
    // Room for the largest sample file the reader takes.
    std::vector<char> block(4 << 20);
    bool ok = true;
    for (int round = 0; round < settings.runs && ok; ++round) {
        for (Corpus& corpus : corpora) {
            const bool single = &corpus == &corpora.back();
            for (int call = 0; call < (single ? kSingleCallsPerRound : 1); ++call) {
                ok = time_corpus(corpus, block, single) && ok;
            }
        }
    }
    for (const Corpus& corpus : corpora) {
        std::error_code ignored;
        fs::remove_all(corpus.directory / "runs", ignored);
    }
    const long peak_kib = capsift_peak_kib(settings, corpora[0]);
    if (!ok || peak_kib < 0) {
        std::fputs("batch_bench: a timed run failed\n", stderr);
        return 1;
    }
    std::printf(
        "medians of %d rounds (the single-file call %d times a round), every command\n"
        "in a new working directory\n",
        settings.runs, kSingleCallsPerRound);
    for (const Corpus& corpus : corpora) {
        print_corpus(corpus);
    }
    std::printf("peak resident memory: %ld KiB (capsift, one run over the generated folder)\n",
                peak_kib);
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
