// SPDX-License-Identifier: MIT
// The look at the samples before a run (batch/sample_clash.h) over a folder of 10,000
// sample files, in the case that costs most: a run log from an earlier run exists, so that
// every sample is compared by identity, and a table lies in the output folder, so that the
// names written for every sample are compared with it. Beside it, the floor of that look:
// the plain listing of the same folder with the status of every entry. The figure is the
// time a sample, against the time a run takes for one (a fraction of a millisecond).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "batch/sample_clash.h"
#include "run/file_names.h"
#include "run/options.h"
#include "run/parameters.h"
#include "support/program_run.h"
#include "system/file_services.h"

namespace {

constexpr int SAMPLES = 10000;

struct Folder {
    capsift_test::TempDir dir;
    capsift::FilenamesInfo names{};
    capsift::Parameters parameters{};

    Folder() {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() / "in");
        fs::create_directories(dir.path() / "out");
        for (int i = 0; i < SAMPLES; ++i) {
            support::write_file(dir.path() / "in" / ("s" + std::to_string(i) + ".fsa"), "x");
        }
        support::write_file(dir.path() / "log.txt", "an earlier run\n");
        capsift::inic_FilenamesInfo(names);
        capsift::inic_Parameters(parameters);
        set(names.input_dir_fullpath, dir.path() / "in/");
        set(names.output_dir_fullpath, dir.path() / "out/");
        set(names.log_filename, dir.path() / "log.txt");
        set(names.summary_filename, dir.path() / "out" / "summary.tsv");
        parameters.traceoff = 0;
    }

    static void set(char (&buffer)[capsift::TEXT_BUFFER_SIZE], const std::filesystem::path& path) {
        std::snprintf(buffer, sizeof buffer, "%s", path.string().c_str());
    }
};

Folder& folder() {
    static Folder made;
    return made;
}

void BM_LookBeforeTheRun(benchmark::State& state) {
    Folder& f = folder();
    capsift::RunSwitches switches;
    switches.batchflag = true;
    for (auto _ : state) {
        if (capsift::refuse_run_files_on_samples(f.names, f.parameters, switches) != 0) {
            state.SkipWithError("a sample was taken for a run-wide file");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

void BM_ListingWithStatus(benchmark::State& state) {
    Folder& f = folder();
    char path[2 * capsift::TEXT_BUFFER_SIZE];
    for (auto _ : state) {
        capsift::DirectoryListing listing;
        if (!capsift::open_directory_listing(listing, f.names.input_dir_fullpath)) {
            state.SkipWithError("the folder cannot be listed");
            return;
        }
        while (const char* name = capsift::next_directory_entry(listing)) {
            std::snprintf(path, sizeof path, "%s%s", f.names.input_dir_fullpath, name);
            capsift::EntryKind kind;
            benchmark::DoNotOptimize(capsift::query_entry_kind(path, kind));
        }
        capsift::close_directory_listing(listing);
    }
    state.SetItemsProcessed(state.iterations() * SAMPLES);
}

BENCHMARK(BM_LookBeforeTheRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingWithStatus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
