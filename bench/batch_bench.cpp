// SPDX-License-Identifier: MIT
// The batch benchmark: capsift in batch mode over a realistic run folder, side by side
// with the floor that no extractor can beat, that is reading every sample file and
// writing the same output bytes (a copy of capsift's own output folder into a fresh
// folder). The run folder is generated here: 3100-style samples, half of them 5-dye,
// of 5,000 to 14,999 scans with peak tables, statistics and every entry the reader
// decodes. Each round times one capsift run, one capsift run that also writes the
// summary table, and one floor pass, each into a fresh folder; the medians of the
// rounds are compared.
//
//   batch_bench <capsift> <peak_rss> <work-directory> [--samples N] [--runs R]
//
// Everything is written below the work directory, which is emptied first.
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
    "usage: batch_bench <capsift> <peak_rss> <work-directory> [--samples N] [--runs R]\n";
constexpr const char* kInput = "input/";
constexpr const char* kReference = "reference/";
constexpr const char* kCapsiftOut = "capsift-out/";
constexpr const char* kFloorOut = "floor-out/";
constexpr int kOutputFilesPerSample = 7;
constexpr double kMegabyte = 1e6;

struct Settings {
    std::string capsift;
    std::string peak_rss;
    fs::path work;
    int samples = 200;
    int runs = 7;
};

struct Folder {
    std::vector<fs::path> files;
    uint64_t bytes = 0;
};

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
    settings.work = argv[3];
    for (int i = 4; i < argc; i += 2) {
        const std::string_view name = argv[i];
        int* target = name == "--samples" ? &settings.samples
                      : name == "--runs"  ? &settings.runs
                                          : nullptr;
        if (target == nullptr || !parse_count(argv[i + 1], *target)) {
            return false;
        }
    }
    return true;
}

// The regular files below `directory`, in name order, and their total size.
Folder list_folder(const fs::path& directory) {
    Folder folder;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file(error)) {
            folder.files.push_back(entry.path());
            folder.bytes += entry.file_size(error);
        }
    }
    std::sort(folder.files.begin(), folder.files.end());
    return folder;
}

// Runs a program in the current directory, its output streams sent to `output`;
// returns its exit status, or -1.
int run(const std::vector<std::string>& args, const char* output = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&streams, 1, 2);
    pid_t child = 0;
    int failed = posix_spawn(&child, argv[0], &streams, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&streams);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::vector<std::string> capsift_batch(const Settings& settings, const char* output,
                                       bool summary = false) {
    std::vector<std::string> args{settings.capsift, "-batch",  "-traceoff", "-idpath",
                                  kInput,           "-odpath", output};
    if (summary) {
        args.insert(args.end(), {"-summary", "summary.tsv"});
    }
    return args;
}

// The whole file into `block`; the number of bytes read, or -1.
int64_t read_file(const fs::path& path, std::vector<char>& block) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    int64_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data() + total, block.size() - total)) > 0;) {
        total += got;
    }
    ::close(fd);
    return total;
}

bool write_file(const fs::path& path, const char* bytes, int64_t n) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        return false;
    }
    bool written = ::write(fd, bytes, static_cast<size_t>(n)) == n;
    return ::close(fd) == 0 && written;
}

// The floor: every sample file read, every output file of the reference copied into
// a fresh folder. False when a file cannot be read or written.
bool floor_pass(const Folder& input, const Folder& reference, std::vector<char>& block) {
    bool ok = true;
    for (const fs::path& file : input.files) {
        ok = read_file(file, block) >= 0 && ok;
    }
    ok = ::mkdir(kFloorOut, 0777) == 0 && ok;
    for (const fs::path& file : reference.files) {
        int64_t n = read_file(file, block);
        ok = n >= 0 && write_file(fs::path(kFloorOut) / file.filename(), block.data(), n) && ok;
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

bool make_run_folder(const Settings& settings) {
    support::RunFolderOptions options;
    options.sample_count = settings.samples;
    options.min_scans = 5000;
    options.max_scans = 14999;
    options.five_dye_percent = 50;
    options.seed = 20030514;
    int five_dye = 0;
    for (const support::FolderSample& sample : support::plan_run_folder(options)) {
        five_dye += sample.options.dye_count == 5 ? 1 : 0;
    }
    std::vector<support::WrittenFile> written;
    if (support::generate_run_folder(kInput, options, written) != 0) {
        return false;
    }
    auto [smallest, largest] =
        std::minmax_element(written.begin(), written.end(),
                            [](const support::WrittenFile& a, const support::WrittenFile& b) {
                                return a.size < b.size;
                            });
    std::printf("run folder:  %d samples (%d 5-dye, %d 4-dye), %llu to %llu bytes each\n",
                settings.samples, five_dye, settings.samples - five_dye,
                static_cast<unsigned long long>(smallest->size),
                static_cast<unsigned long long>(largest->size));
    return true;
}

// Peak resident memory of one capsift batch run over the folder, in KiB, or -1.
long capsift_peak_kib(const Settings& settings) {
    std::vector<std::string> args = capsift_batch(settings, "rss-out/");
    args.insert(args.begin(), settings.peak_rss);
    long kib = -1;
    int status = -1;
    if (run(args, "peak-rss.txt") == 0) {
        std::FILE* figures = std::fopen("peak-rss.txt", "r");
        if (figures != nullptr && std::fscanf(figures, "%ld %d", &kib, &status) != 2) {
            kib = -1;
        }
        if (figures != nullptr) {
            std::fclose(figures);
        }
    }
    return status == 0 ? kib : -1;
}

void remove_folder(const char* folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

int benchmark(const Settings& settings) {
    if (!make_run_folder(settings) || run(capsift_batch(settings, kReference)) != 0) {
        std::fputs("batch_bench: cannot make the run folder or its reference output\n", stderr);
        return 1;
    }
    const Folder input = list_folder(kInput);
    const Folder reference = list_folder(kReference);
    if (reference.files.size() != input.files.size() * kOutputFilesPerSample) {
        std::fputs("batch_bench: the reference run did not write every output file\n", stderr);
        return 1;
    }
    std::vector<char> block(4 << 20);
    std::vector<double> capsift_times;
    std::vector<double> summary_times;
    std::vector<double> floor_times;
    bool ok = true;
    for (int round = 0; round < settings.runs; ++round) {
        remove_folder(kCapsiftOut);
        remove_folder(kFloorOut);
        capsift_times.push_back(
            seconds([&] { return run(capsift_batch(settings, kCapsiftOut)) == 0; }, ok));
        remove_folder(kCapsiftOut);
        summary_times.push_back(
            seconds([&] { return run(capsift_batch(settings, kCapsiftOut, true)) == 0; }, ok));
        floor_times.push_back(seconds([&] { return floor_pass(input, reference, block); }, ok));
    }
    const long peak_kib = capsift_peak_kib(settings);
    if (!ok || peak_kib < 0) {
        std::fputs("batch_bench: a timed run failed\n", stderr);
        return 1;
    }
    const double capsift = median(capsift_times);
    const double with_summary = median(summary_times);
    const double floor = median(floor_times);
    const double files = static_cast<double>(input.files.size());
    std::printf("input:       %.1f MB;  output: %zu files, %.1f MB\n", input.bytes / kMegabyte,
                reference.files.size(), reference.bytes / kMegabyte);
    std::printf("medians of %d runs:\n", settings.runs);
    std::printf("  capsift -batch -traceoff  %8.3f s  %7.0f files/s  %7.1f MB/s input\n", capsift,
                files / capsift, input.bytes / kMegabyte / capsift);
    std::printf("  ... with -summary         %8.3f s  %7.0f files/s  %7.1f MB/s input\n",
                with_summary, files / with_summary, input.bytes / kMegabyte / with_summary);
    std::printf("  floor (read + copy)       %8.3f s  %7.0f files/s  %7.1f MB/s input\n", floor,
                files / floor, input.bytes / kMegabyte / floor);
    std::printf("ratio capsift / floor:      %.2f  (target at most 2.0)\n", capsift / floor);
    std::printf("ratio with / without -summary: %.3f\n", with_summary / capsift);
    std::printf("peak resident memory:       %ld KiB (capsift, one batch run)\n", peak_kib);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse_settings(argc, argv, settings)) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::error_code error;
    fs::remove_all(settings.work, error);
    fs::create_directories(settings.work, error);
    if (error || ::chdir(settings.work.c_str()) != 0) {
        std::fprintf(stderr, "batch_bench: cannot use the work directory %s\n", argv[3]);
        return 1;
    }
    return benchmark(settings);
}
