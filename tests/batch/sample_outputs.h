// SPDX-License-Identifier: MIT
// The output files of a sample as a run of that sample alone writes them, to check
// that a sample in a larger or harsher run is extracted exactly the same.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch_fixtures.h"

namespace batch_test {

// Output files by their names without the sample's base name ("_RawData.dat", ...).
using SampleOutputs = std::map<std::string, std::string>;

// The files that single-file mode writes for a sample file of these bytes.
inline SampleOutputs outputs_run_alone(const std::vector<uint8_t>& bytes) {
    capsift_test::TempDir temp;
    support::write_file(temp.path() / "alone.fsa", bytes);
    fs::create_directories(temp.path() / "out");
    run_capsift({"-iABI", "alone.fsa", "-odpath", "out"}, temp.path());
    SampleOutputs outputs;
    for (const auto& file : fs::directory_iterator(temp.path() / "out")) {
        outputs[file.path().filename().string().substr(std::string("alone").size())] =
            capsift_test::read_file(file.path());
    }
    return outputs;
}

// The files of the sample with base name `base` in `directory` equal `alone`, except
// those named in `missing`, which must not be files (a link is none).
inline void expect_outputs_as_alone(const fs::path& directory, const std::string& base,
                                    const SampleOutputs& alone,
                                    const std::vector<std::string>& missing = {}) {
    EXPECT_EQ(alone.size(), 7u) << base;
    for (const auto& [suffix, content] : alone) {
        fs::path file = directory / (base + suffix);
        if (std::find(missing.begin(), missing.end(), suffix) != missing.end()) {
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file))) << file;
        } else {
            EXPECT_TRUE(capsift_test::read_file(file) == content)
                << file << " differs from its run alone";
        }
    }
}

}  // namespace batch_test
