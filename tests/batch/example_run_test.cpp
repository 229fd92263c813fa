// SPDX-License-Identifier: MIT
// The shipped example end to end: the run folder that make_example_run writes with its
// defaults, extracted in batch mode, gives every sample its seven files and a run log
// with nothing to report, so the example shows capsift at work rather than at odds
// with its own samples.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "batch_fixtures.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

TEST(ExampleRun, EverySampleGetsItsSevenFilesAndTheRunLogStaysQuiet) {
    TempDir temp;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(temp.path() / "input", {}, written), 0);
    ASSERT_FALSE(written.empty());

    auto result = run_capsift({"-batch", "-idpath", "input", "-odpath", "output"}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(without_time_stamps(read_file(temp.path() / "log.txt")), "");
    for (const support::WrittenFile& sample : written) {
        const std::string base = sample.file_name.substr(0, sample.file_name.size() - 4);
        for (const char* suffix : {"_RawData", "_ScanData", "_PeakData", "_StatData", "_CapData",
                                   "_MtoData", "_DyeData"}) {
            const fs::path file = temp.path() / "output" / (base + suffix + ".dat");
            EXPECT_NE(read_file(file), "") << file.filename();
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "output"), {}),
              static_cast<std::ptrdiff_t>(7 * written.size()));
}

}  // namespace
}  // namespace batch_test
