// SPDX-License-Identifier: MIT
// Replay of a fuzz target without libFuzzer: runs the target once for every file below
// the folders named on the command line, in name order, so that a seed corpus and the
// past findings in it run as an ordinary test. Each input is named on standard error
// before it runs, so that a crash names its input. The replay fails when a folder is
// missing or holds no input at all.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> inputs_below(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> files = inputs_below(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "replay: no input below %s\n", argv[i]);
            return 1;
        }
        for (const fs::path& file : files) {
            std::fprintf(stderr, "replay: %s\n", file.filename().c_str());
            std::vector<uint8_t> bytes = read_bytes(file);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
        replayed += files.size();
    }
    std::fprintf(stderr, "replay: %zu inputs run\n", replayed);
    return replayed > 0 ? 0 : 1;
}
