// SPDX-License-Identifier: MIT
// Every real sample file extracted in one batch run comes out as in a run of its own:
// nothing of one sample, its dye count included, reaches the next. Each file is in the
// batch twice, among the ladders that go first and among the negative controls that
// go last, so that every file also follows samples of four and five dyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "sample_outputs.h"
#include "support/real_sample_files.h"

namespace batch_test {
namespace {

const char* const kGroupPrefixes[] = {"PPLUSLADDER_", "(-)CNTL_"};

// A base name unique over the folder: the subfolder and the file name, whose dots
// become underscores so that no input extension shows inside it.
std::string base_name(const fs::path& file) {
    std::string name = file.parent_path().filename().string() + "_" + file.filename().string();
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

TEST(RealSamplesBatch, EveryFileComesOutAsAlone) {
    const std::vector<fs::path> files = support::real_sample_files(CAPSIFT_REAL_SAMPLES);
    if (files.empty()) {
        GTEST_SKIP() << "no real sample files below " << CAPSIFT_REAL_SAMPLES
                     << " (set the CMake variable CAPSIFT_REAL_SAMPLES)";
    }
    capsift_test::TempDir temp;
    fs::create_directories(temp.path() / "in");
    for (const fs::path& file : files) {
        for (const char* prefix : kGroupPrefixes) {
            fs::copy_file(file, temp.path() / "in" / (prefix + base_name(file) + ".fsa"));
        }
    }

    ASSERT_EQ(
        run_capsift({"-batch", "-idpath", "in", "-odpath", "out", "-traceoff"}, temp.path()).status,
        0);

    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string content = capsift_test::read_file(file);
        const SampleOutputs alone = outputs_run_alone({content.begin(), content.end()});
        for (const char* prefix : kGroupPrefixes) {
            const std::string base = prefix + base_name(file);
            if (alone.empty()) {  // a file that does not load writes nothing, here too
                EXPECT_FALSE(fs::exists(temp.path() / "out" / (base + "_RawData.dat")));
            } else {
                expect_outputs_as_alone(temp.path() / "out", base, alone);
            }
        }
    }
}

}  // namespace
}  // namespace batch_test
