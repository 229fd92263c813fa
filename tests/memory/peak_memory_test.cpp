// SPDX-License-Identifier: MIT
// The peak resident memory of a batch run stays below 16 MB and does not grow with
// the number of samples: capsift runs over a folder of 2 and one of 40 samples of
// the largest kind (5 dyes, 14,999 scans), measured by peak_rss, which is small
// enough that the figure it prints is capsift's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sample_generator.h"

namespace memory_test {
namespace {

constexpr long kLimitKib = 16 * 1024;
// The record's storage is mapped as samples first write into it, and the pages of
// the 16-bit value texts as values first need them, so a longer run may hold some
// more pages than a short one; and the kernel's resident count is itself only
// exact to a few hundred KiB. Both stay far below what keeping one trace row per
// sample (120 KB each, 4.5 MB over the 38 more samples) would add.
constexpr long kGrowthToleranceKib = 1024;

// With `threads`, a parallel run of that many workers.
long batch_peak_kib(int sample_count, const char* threads = nullptr) {
    capsift_test::TempDir work;
    support::RunFolderOptions options;
    options.sample_count = sample_count;
    options.min_scans = 14999;
    options.max_scans = 14999;
    options.five_dye_percent = 100;
    std::vector<support::WrittenFile> written;
    EXPECT_EQ(support::generate_run_folder(work.path() / "input", options, written), 0);
    std::vector<std::string> args = {CAPSIFT_BINARY, "-batch",  "-idpath",
                                     "input/",       "-odpath", "output/"};
    if (threads != nullptr) {
        args.insert(args.end(), {"-j", threads});
    }
    capsift_test::ProgramResult run = capsift_test::run_program(PEAK_RSS_BINARY, args, work.path());
    long kib = -1;
    int status = -1;
    EXPECT_EQ(std::sscanf(run.out.c_str(), "%ld %d", &kib, &status), 2) << run.out << run.err;
    EXPECT_EQ(status, 0);
    return kib;
}

TEST(PeakMemory, BatchRunStaysBelowTheLimitWhateverTheNumberOfSamples) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime's shadow memory is not capsift's";
#endif
    const long few = batch_peak_kib(2);
    const long many = batch_peak_kib(40);
    EXPECT_GT(few, 0);
    EXPECT_LT(few, kLimitKib);
    EXPECT_LT(many, kLimitKib);
    EXPECT_LE(many, few + kGrowthToleranceKib) << "2 samples: " << few << " KiB";
}

// A parallel run holds one sample per worker: four workers take at most four times what
// one thread takes, and no more over 72 samples than over 24 (each worker has met
// several samples in either).
TEST(PeakMemory, AParallelRunOfFourStaysWithinFourTimesTheOneThreadRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime's shadow memory is not capsift's";
#endif
    const long one = batch_peak_kib(4);
    const long few = batch_peak_kib(24, "4");
    const long many = batch_peak_kib(72, "4");
    std::printf("peak resident memory: %ld KiB with one thread, %ld and %ld KiB with four\n", one,
                few, many);
    EXPECT_GT(one, 0);
    EXPECT_LE(few, 4 * one);
    EXPECT_LE(many, 4 * one);
    EXPECT_LE(many, few + kGrowthToleranceKib) << "24 samples: " << few << " KiB";
}

}  // namespace
}  // namespace memory_test
