// SPDX-License-Identifier: MIT
// The real sample files that the tests run capsift on: every file below a folder of
// real samples written by genetic analysers, README files aside, in a fixed order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace support {

// The files below `folder`, sorted; none when the folder is absent.
inline std::vector<std::filesystem::path> real_sample_files(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) {
        return files;
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file() && e.path().filename().string().rfind("README", 0) != 0) {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace support
