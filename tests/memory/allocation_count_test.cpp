// SPDX-License-Identifier: MIT
// Nothing is allocated per sample: a batch run is driven in this process, with the
// heap counted around every sample, and from the second sample on capsift's code
// and the C++ library make no allocation at all, and nothing that the C library
// allocates for a sample (the stream objects of the output, trace and input files)
// outlives it; the summary table's line of every sample is counted too. The run
// folder mixes 4- and 5-dye samples of different lengths, ladders and controls, a
// file without the ABIF signature and a truncated sample, so that the loading
// failures and the rule messages of the run log are counted too. The run goes once
// without and once with the sizing of fragments ("-size auto").
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/directory_scan.h"
#include "batch/pipeline.h"
#include "batch/run_context.h"
#include "batch/run_summary.h"
#include "batch/sizing_setup.h"
#include "counting_allocator.h"
#include "run/message_print.h"
#include "run/options.h"
#include "support/program_run.h"
#include "support/sample_generator.h"

namespace memory_test {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxSamples = 32;

// Readings of the heap at the start of every sample and once after the last; kept
// in place so that taking them allocates nothing.
std::array<HeapCounts, kMaxSamples + 1> readings;
int samples_started = 0;

void counted_step(capsift::CollectedS& context, const char* sample_name) {
    if (samples_started < kMaxSamples) {
        readings[static_cast<std::size_t>(samples_started++)] = heap_counts();
    }
    capsift::process_a_sample_file(context, sample_name);
}

void write_run_folder(const fs::path& input) {
    support::RunFolderOptions options;
    options.sample_count = 10;
    options.min_scans = 500;
    options.max_scans = 3000;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(input, options, written), 0);
    capsift_test::write_file(input / "B01_NOTABIF.fsa", "not a sample file\n");
    std::vector<uint8_t> sample = support::generate_sample({});
    sample.resize(sample.size() / 2);
    ASSERT_EQ(support::write_file(input / "B02_TRUNCATED.fsa", sample), 0);
}

// The heap between the start of each sample and the start of the next (the trace
// lines of both included), for every sample of a batch run over `input`.
std::vector<HeapCounts> per_sample_counts(const fs::path& input, const fs::path& work, bool size) {
    capsift::CollectedS context;
    EXPECT_EQ(capsift::make_CollectedS(context), 0);
    capsift::inic_CollectedS(context);
    const std::string input_dir = input.string() + "/";
    const std::string output_dir = (work / "output").string() + "/";
    const std::string trace = (work / "trace.txt").string();
    const std::string summary = (work / "summary.tsv").string();
    const char* argv[] = {"capsift",  "-batch",           "-idpath", input_dir.c_str(),
                          "-odpath",  output_dir.c_str(), "-otrace", trace.c_str(),
                          "-summary", summary.c_str(),    "-size",   "auto"};
    capsift::RunSwitches switches;
    EXPECT_EQ(capsift::read_arguments(std::size(argv) - (size ? 0 : 2), argv, context.fsa.filenames,
                                      context.fsa.parameters, switches),
              0);
    EXPECT_EQ(capsift::prepare_sizing(context), 0);
    EXPECT_EQ(capsift::open_run_summary(context.fsa.filenames.summary_filename, size), 0);
    capsift::outlog = std::fopen((work / "log.txt").c_str(), "w");
    capsift::write_time_stamp();
    capsift::ClosedFilenames groups;
    capsift::make_ClosedFilenames(groups);
    capsift::list_sample_files(context.fsa.filenames, groups, nullptr, true, nullptr);
    samples_started = 0;
    EXPECT_EQ(capsift::process_every_file_in_a_directory(context, groups, counted_step), 0);
    readings[static_cast<std::size_t>(samples_started)] = heap_counts();
    capsift::free_ClosedFilenames(groups);
    std::fclose(capsift::outlog);
    capsift::outlog = nullptr;
    EXPECT_EQ(capsift::close_run_summary(), 0);
    capsift::free_CollectedS(context);
    std::vector<HeapCounts> counts;
    for (int i = 0; i < samples_started; ++i) {
        counts.push_back(readings[static_cast<std::size_t>(i + 1)] -
                         readings[static_cast<std::size_t>(i)]);
    }
    return counts;
}

TEST(AllocationCount, NothingIsAllocatedPerSampleAfterTheFirst) {
    if (!kCountingAllocator) {
        GTEST_SKIP() << "the sanitizer runtime owns the allocator";
    }
    for (bool size : {false, true}) {
        SCOPED_TRACE(size ? "-size auto" : "without -size");
        capsift_test::TempDir work;
        write_run_folder(work.path() / "input");
        const std::vector<HeapCounts> counts =
            per_sample_counts(work.path() / "input", work.path(), size);
        ASSERT_EQ(counts.size(), 12u);
        EXPECT_GT(counts[1].library_calls, 0) << "the counting sees the stream objects";
        for (std::size_t i = 1; i < counts.size(); ++i) {
            EXPECT_EQ(counts[i].program_calls, 0) << "sample " << i;
            EXPECT_EQ(counts[i].live_blocks, 0) << "sample " << i;
            EXPECT_EQ(counts[i].live_bytes, 0) << "sample " << i;
        }
    }
}

}  // namespace
}  // namespace memory_test
