// SPDX-License-Identifier: MIT
// Nothing is allocated per sample: a batch run is driven in this process, with the
// heap counted around every sample, and from the second sample on capsift's code
// and the C++ library make no allocation at all, and nothing that the C library
// allocates for a sample (the stream objects of the output, trace and input files)
// outlives it; the summary table's line, the peak table's lines and the report's section
// of every sample are counted too. The run
// folder mixes 4- and 5-dye samples of different lengths, ladders and controls, a
// file without the ABIF signature and a truncated sample, so that the loading
// failures and the rule messages of the run log are counted too. Each run goes once
// without and once with the sizing of fragments ("-size auto"), and once calling alleles
// ("-alleles" with its genotype table), which also reads the folder's ladders first.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/calling_setup.h"
#include "batch/directory_scan.h"
#include "batch/parallel_run.h"
#include "batch/pipeline.h"
#include "batch/run_context.h"
#include "batch/run_summary.h"
#include "batch/sample_texts.h"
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

// What a counted run does beyond extracting.
enum class Work { extract, size, call };
constexpr Work WORKS[] = {Work::extract, Work::size, Work::call};
const char* work_name(Work work) {
    return work == Work::extract ? "without -size" : work == Work::size ? "-size auto" : "-alleles";
}

// A batch run over `input` driven in this process, from the options to the closing of
// its files, with its folder listed once; it sizes fragments, or also calls alleles with
// its genotype table, as `work` asks.
class CountedRun {
  public:
    CountedRun(const fs::path& input, const fs::path& work_dir, Work work)
        : input_dir_(input.string() + "/"),
          output_dir_((work_dir / "output").string() + "/"),
          trace_((work_dir / "trace.txt").string()),
          summary_((work_dir / "summary.tsv").string()),
          peaks_((work_dir / "peaks.tsv").string()),
          genotypes_((work_dir / "genotypes.tsv").string()),
          report_((work_dir / "report.html").string()) {
        EXPECT_EQ(capsift::make_CollectedS(context), 0);
        capsift::inic_CollectedS(context);
        std::vector<const char*> argv = {"capsift",          "-batch",       "-idpath",
                                         input_dir_.c_str(), "-odpath",      output_dir_.c_str(),
                                         "-otrace",          trace_.c_str(), "-summary",
                                         summary_.c_str(),   "-peaks",       peaks_.c_str(),
                                         "-report",          report_.c_str()};
        if (work == Work::size) {
            argv.insert(argv.end(), {"-size", "auto"});
        } else if (work == Work::call) {
            argv.insert(argv.end(), {"-alleles", "Cofiler", "-genotypes", genotypes_.c_str()});
        }
        capsift::RunSwitches switches;
        EXPECT_EQ(capsift::read_arguments(static_cast<int>(argv.size()), argv.data(),
                                          context.fsa.filenames, context.fsa.parameters, switches),
                  0);
        EXPECT_EQ(capsift::prepare_calling(context), capsift::CallingSetup::run);
        EXPECT_EQ(capsift::prepare_sizing(context), -1);
        const bool sized = work != Work::extract;
        EXPECT_EQ(capsift::open_run_summary(context.fsa.filenames.summary_filename, sized,
                                            work == Work::call),
                  0);
        EXPECT_EQ(capsift::open_sample_texts(context.fsa.filenames, sized, work == Work::call), 0);
        capsift::outlog = std::fopen((work_dir / "log.txt").c_str(), "w");
        capsift::write_time_stamp();
        capsift::make_ClosedFilenames(groups);
        capsift::list_sample_files(context.fsa.filenames, groups, nullptr, true, nullptr);
    }
    ~CountedRun() {
        capsift::free_ClosedFilenames(groups);
        std::fclose(capsift::outlog);
        capsift::outlog = nullptr;
        EXPECT_EQ(capsift::close_run_summary(), 0);
        EXPECT_EQ(capsift::close_sample_texts(), 0);
        capsift::free_CollectedS(context);
    }
    CountedRun(const CountedRun&) = delete;
    CountedRun& operator=(const CountedRun&) = delete;

    capsift::CollectedS context;
    capsift::ClosedFilenames groups;

  private:
    std::string input_dir_;
    std::string output_dir_;
    std::string trace_;
    std::string summary_;
    std::string peaks_;
    std::string genotypes_;
    std::string report_;
};

// The heap between the start of each sample and the start of the next (the trace
// lines of both included), for every sample of a batch run over `input`.
std::vector<HeapCounts> per_sample_counts(const fs::path& input, const fs::path& work_dir,
                                          Work work) {
    CountedRun run(input, work_dir, work);
    samples_started = 0;
    EXPECT_EQ(capsift::process_every_file_in_a_directory(run.context, run.groups, counted_step), 0);
    readings[static_cast<std::size_t>(samples_started)] = heap_counts();
    std::vector<HeapCounts> counts;
    for (int i = 0; i < samples_started; ++i) {
        counts.push_back(readings[static_cast<std::size_t>(i + 1)] -
                         readings[static_cast<std::size_t>(i)]);
    }
    return counts;
}

// The heap over each of `passes` passes of a parallel run with `threads` workers over
// the folder `input`, every sample of a pass committed before the next pass begins.
std::vector<HeapCounts> per_pass_counts(const fs::path& input, const fs::path& work_dir,
                                        int threads, int passes, Work work) {
    CountedRun run(input, work_dir, work);
    EXPECT_EQ(capsift::start_parallel_run(run.context, threads, false), 0);
    std::vector<HeapCounts> counts;
    for (int pass = 0; pass < passes; ++pass) {
        const HeapCounts before = heap_counts();
        EXPECT_EQ(capsift::process_every_file_in_a_directory(run.context, run.groups, counted_step),
                  0);
        EXPECT_EQ(capsift::commit_handed_over_samples(), 0);
        counts.push_back(heap_counts() - before);
    }
    EXPECT_EQ(capsift::finish_parallel_run(), 0);
    return counts;
}

// After the first sample (or pass), nothing of the program's is allocated, and nothing that
// the C library allocates outlives it.
void expect_nothing_allocated_after_the_first(const std::vector<HeapCounts>& counts,
                                              const char* step) {
    for (std::size_t i = 1; i < counts.size(); ++i) {
        EXPECT_EQ(counts[i].program_calls, 0) << step << " " << i;
        EXPECT_EQ(counts[i].live_blocks, 0) << step << " " << i;
        EXPECT_EQ(counts[i].live_bytes, 0) << step << " " << i;
    }
}

TEST(AllocationCount, NothingIsAllocatedPerSampleAfterTheFirst) {
    if (!kCountingAllocator) {
        GTEST_SKIP() << "the sanitizer runtime owns the allocator";
    }
    for (Work work : WORKS) {
        SCOPED_TRACE(work_name(work));
        capsift_test::TempDir dir;
        write_run_folder(dir.path() / "input");
        const std::vector<HeapCounts> counts =
            per_sample_counts(dir.path() / "input", dir.path(), work);
        ASSERT_EQ(counts.size(), 12u);
        EXPECT_GT(counts[1].library_calls, 0) << "the counting sees the stream objects";
        expect_nothing_allocated_after_the_first(counts, "sample");
    }
}

// Each worker of a parallel run meets its first samples in the first pass; the passes
// after it allocate nothing, and what the C library allocates for them does not outlive
// them.
TEST(AllocationCount, AParallelRunOfFourAllocatesNothingPerSampleAfterTheFirstPass) {
    if (!kCountingAllocator) {
        GTEST_SKIP() << "the sanitizer runtime owns the allocator";
    }
    for (Work work : WORKS) {
        SCOPED_TRACE(work_name(work));
        capsift_test::TempDir dir;
        write_run_folder(dir.path() / "input");
        const std::vector<HeapCounts> counts =
            per_pass_counts(dir.path() / "input", dir.path(), 4, 3, work);
        for (std::size_t pass = 1; pass < counts.size(); ++pass) {
            EXPECT_GT(counts[pass].library_calls, 0) << "the counting sees the stream objects";
        }
        expect_nothing_allocated_after_the_first(counts, "pass");
    }
}

}  // namespace
}  // namespace memory_test
