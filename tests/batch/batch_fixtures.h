// SPDX-License-Identifier: MIT
// Helpers of the batch-driving tests: sample trees in a temporary directory, the
// listing order of a directory as this host returns it, the expected trace file, and
// runs of the real capsift binary.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/abif_builder.h"
#include "support/program_run.h"
#include "support/sample_generator.h"
#include "support/time_stamp_layout.h"

namespace batch_test {

namespace fs = std::filesystem;

// The entries of a directory in the order readdir returns them, without "." and "..".
inline std::vector<std::string> listing_order(const fs::path& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(listing);
    return names;
}

// The names of `wanted` in the order in which the directory lists them.
inline std::vector<std::string> in_listing_order(const fs::path& directory,
                                                 const std::vector<std::string>& wanted) {
    std::vector<std::string> ordered;
    for (const std::string& name : listing_order(directory)) {
        for (const std::string& w : wanted) {
            if (name == w) {
                ordered.push_back(name);
            }
        }
    }
    return ordered;
}

// A small but complete generated sample file; the seed makes samples differ.
inline void write_sample(const fs::path& file, uint64_t seed = 1) {
    fs::create_directories(file.parent_path());
    support::SampleOptions options;
    options.scan_count = 300;
    options.seed = seed;
    support::write_file(file, support::generate_sample(options));
}

// The trace file of a run that processed these samples, numbered from `first`.
inline std::string expected_trace(const std::vector<std::string>& samples, int first = 1) {
    std::string trace;
    int number = first;
    for (const std::string& name : samples) {
        trace += std::to_string(number++) + " started file: " + name + " stopped.\n";
    }
    return trace;
}

// The line that announces the creation of a missing output directory.
inline std::string announcement(const std::string& directory) {
    return "Cannot open directory but try to make: " + directory + "\n";
}

// The line that names a file or directory skipped because its path would not fit.
inline std::string too_long(const std::string& path) {
    return "The path is too long, skipped: " + path + "\n";
}

// The 24 characters of a time stamp, "Thu Dec 31 04:28:06 2026".
using capsift_test::is_time_stamp;

// Standard output without the start and end time stamps.
inline std::string without_time_stamps(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    std::string kept;
    while (std::getline(lines, line)) {
        if (!is_time_stamp(line)) {
            kept += line + "\n";
        }
    }
    return kept;
}

// Runs capsift with `args`. When CAPSIFT_TEST_THREADS is set (CTest runs the end-to-end
// tests a second time so, as Parallel.*), "-j" with its value comes first: a parallel
// run must give what the tests expect of the one-thread run. A run without arguments
// is left as it is.
inline capsift_test::ProgramResult run_capsift(std::vector<std::string> args,
                                               const fs::path& working_directory) {
    const char* threads = std::getenv("CAPSIFT_TEST_THREADS");
    if (threads != nullptr && !args.empty()) {
        args.insert(args.begin(), {"-j", threads});
    }
    return capsift_test::run_program(CAPSIFT_BINARY, args, working_directory);
}

}  // namespace batch_test
