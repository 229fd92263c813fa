// SPDX-License-Identifier: MIT
// Entries of a directory listing that cannot be stored for want of memory are not lost
// without a word: each has its message and its summary line, and the run counts them
// as problems. The listing runs in this process, whose allocator refuses the growth of
// the name list past its first 64 names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "batch/directory_scan.h"
#include "batch/run_context.h"
#include "batch/run_summary.h"
#include "batch/sample_groups.h"
#include "counting_allocator.h"
#include "run/message_print.h"
#include "support/program_run.h"

namespace memory_test {
namespace {

namespace fs = std::filesystem;

TEST(LostEntries, EntriesDroppedForWantOfMemoryHaveTheirSummaryLines) {
    if (!kCountingAllocator) {
        GTEST_SKIP() << "the sanitizer runtime owns the allocator";
    }
    capsift_test::TempDir work;
    const fs::path input = work.path() / "input";
    fs::create_directories(input);
    constexpr int kEntries = 100;
    for (int i = 0; i < kEntries; ++i) {
        capsift_test::write_file(input / ("s" + std::to_string(i) + ".fsa"), "");
    }
    static capsift::CollectedS context;
    ASSERT_EQ(capsift::make_CollectedS(context), 0);
    capsift::inic_CollectedS(context);
    capsift::FilenamesInfo& names = context.fsa.filenames;
    const std::string input_dir = input.string() + "/";
    const std::string output_dir = (work.path() / "out").string() + "/";
    const std::string summary = (work.path() / "summary.tsv").string();
    std::snprintf(names.input_dir_fullpath, sizeof names.input_dir_fullpath, "%s",
                  input_dir.c_str());
    std::snprintf(names.output_dir_fullpath, sizeof names.output_dir_fullpath, "%s",
                  output_dir.c_str());
    ASSERT_EQ(capsift::open_run_summary(summary.c_str()), 0);
    capsift::ClosedFilenames groups;
    capsift::make_ClosedFilenames(groups);

    // The first 64 names fit the list's first slots; its growth is refused.
    refuse_program_allocations_from(64 * sizeof(capsift::NameSlot) + 1);
    capsift::list_sample_files(names, groups, nullptr, true, nullptr);
    refuse_program_allocations_from(0);

    EXPECT_EQ(groups.profilenames.count, 64);
    EXPECT_TRUE(capsift::run_summary_saw_problems());
    EXPECT_EQ(capsift::close_run_summary(), 0);
    capsift::free_ClosedFilenames(groups);
    capsift::free_CollectedS(context);
    const std::string table = capsift_test::read_file(summary);
    int skipped = 0;
    for (std::size_t at = table.find("\tskipped\t"); at != std::string::npos;
         at = table.find("\tskipped\t", at + 1)) {
        ++skipped;
    }
    EXPECT_EQ(skipped, kEntries - 64);
}

}  // namespace
}  // namespace memory_test
