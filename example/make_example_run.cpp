// SPDX-License-Identifier: MIT
// make_example_run: writes a synthetic run folder of 3100-style sample files (ladders, profiles,
// positive and negative controls) to try capsift on without real data. The samples are realistic
// in shape and size and the same seed always gives the same bytes.
//
//   make_example_run <directory> [--samples N] [--min-scans A] [--max-scans B] [--seed S]
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/sample_generator.h"

namespace {

constexpr const char* kUsage =
    "usage: make_example_run <directory> [--samples N] [--min-scans A] [--max-scans B] "
    "[--seed S]\n";

template <typename Number>
bool parse_number(const char* text, Number& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && stop != text;
}

// Reads the options after the directory into `options`; false on anything unknown or malformed.
bool parse_options(int argc, char** argv, support::RunFolderOptions& options) {
    for (int i = 2; i < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) {
            return false;
        }
        bool parsed = false;
        if (name == "--samples") {
            parsed = parse_number(value, options.sample_count);
        } else if (name == "--min-scans") {
            parsed = parse_number(value, options.min_scans);
        } else if (name == "--max-scans") {
            parsed = parse_number(value, options.max_scans);
        } else if (name == "--seed") {
            parsed = parse_number(value, options.seed);
        }
        if (!parsed) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    support::RunFolderOptions options;
    if (argc < 2 || !parse_options(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (support::check_run_folder_options(options) != 0) {
        std::fputs(
            "make_example_run: the samples must be 0 or more and the scans must satisfy "
            "1 <= min <= max <= 14999\n",
            stderr);
        return 1;
    }
    std::vector<support::WrittenFile> written;
    const int result = support::generate_run_folder(argv[1], options, written);
    uint64_t total = 0;
    for (const support::WrittenFile& file : written) {
        std::printf("%s %llu\n", file.file_name.c_str(),
                    static_cast<unsigned long long>(file.size));
        total += file.size;
    }
    if (result != 0) {
        std::fprintf(stderr, "make_example_run: cannot write the run folder %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu files, %llu bytes, in %s\n", written.size(),
                static_cast<unsigned long long>(total), argv[1]);
    return 0;
}
