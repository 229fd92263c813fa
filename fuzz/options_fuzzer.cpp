// SPDX-License-Identifier: MIT
// Fuzz target of the option reader: every input is one argument vector, its arguments
// separated by zero bytes (an input without a zero byte is one argument), read after
// the program name into a freshly set file-name set and settings record, as main does.
// When the reading does not end the program, the names of one sample are built from
// the values read, as the pipeline would. Beyond what the sanitizers catch, the target
// aborts when a text buffer has lost its terminating zero, when a directory does not end
// in "/", when the extension length does not match the extension, when an output
// flag is neither 0 nor 1, or when the number of workers ("-j") lies outside 0 to 256.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "batch/sample_names.h"
#include "record/output_files.h"
#include "run/file_names.h"
#include "run/options.h"

namespace {

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

template <size_t N>
bool folder(const char (&path)[N]) {
    const char* end = static_cast<const char*>(std::memchr(path, 0, N));
    return end != nullptr && end != path && end[-1] == '/';
}

bool output_paths_intact(const capsift::FilenamesInfo& n) {
    return std::all_of(std::begin(capsift::output_files), std::end(capsift::output_files),
                       [&](const capsift::OutputFile& file) { return terminated(n.*file.path); });
}

bool names_intact(const capsift::FilenamesInfo& n) {
    return folder(n.input_dir_fullpath) && folder(n.output_dir_fullpath) &&
           terminated(n.trn_output_dir_fullpath) && terminated(n.trace_filename) &&
           terminated(n.log_filename) && terminated(n.ABI_filename) && terminated(n.basename) &&
           terminated(n.input_filename) && output_paths_intact(n) &&
           terminated(n.input_file_extension) && terminated(n.output_file_extension) &&
           terminated(n.summary_filename) && terminated(n.peaks_filename) &&
           terminated(n.allele_panel) && terminated(n.genotypes_filename) &&
           terminated(n.ladder_filename) &&
           n.input_file_extension_length ==
               static_cast<int32_t>(std::strlen(n.input_file_extension));
}

bool flag(int16_t value) {
    return value == 0 || value == 1;
}

bool settings_intact(const capsift::Parameters& s) {
    return std::all_of(std::begin(capsift::output_files), std::end(capsift::output_files),
                       [&](const capsift::OutputFile& file) { return flag(s.*file.flag); }) &&
           flag(s.traceoff) && std::memchr(s.filespar, 0, capsift::TEXT_BUFFER_SIZE) != nullptr;
}

void check(bool intact, const char* what) {
    if (!intact) {
        std::fprintf(stderr, "options fuzzer: %s broken\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments{"capsift"};
    arguments.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);

    static capsift::FilenamesInfo names;
    static capsift::Parameters settings;
    capsift::inic_FilenamesInfo(names);
    capsift::standardize_path_in_FilenamesInfo(names);
    capsift::inic_Parameters(settings);
    capsift::RunSwitches switches;
    int ended = capsift::read_arguments(static_cast<int>(arguments.size()), argv.data(), names,
                                        settings, switches);
    check(names_intact(names), "the file-name set");
    check(settings_intact(settings), "the settings");
    check(switches.threads >= 0 && switches.threads <= capsift::MAX_THREADS, "the worker count");
    check(settings.min_peak_height >= 0 && settings.min_peak_height <= capsift::MAX_PEAK_HEIGHT &&
              settings.first_scan >= 0 && settings.first_scan <= capsift::MAX_FIRST_SCAN,
          "the peak settings");
    if (ended == 0) {
        // A name that does not fit is refused; either way the set must stay intact.
        static_cast<void>(capsift::create_filenames(names, names.ABI_filename));
        check(names_intact(names), "the file-name set after building the names");
    }
    return 0;
}
