// SPDX-License-Identifier: MIT
// The look at the samples before a run (batch/sample_clash.h) over a folder of 10,000
// sample files: a run log from an earlier run exists, so that every sample is compared by
// identity, and a table and a file of sizes lie in the output folder, so that the names
// written for every sample are compared with them. Then the two cases in which the look
// walks the folder twice: every sample is named as a written file is (the output folder
// the input folder, with the samples' own extension), or every sample has a hard link, so
// that every name written for every sample is looked up among them; and every sample a
// symbolic link, followed to where it leads. Beside them, the
// floor of that look: the plain listing of the same folder with the status of every
// entry. The figure is the time a sample, against the time a run takes for one (a
// fraction of a millisecond).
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

// How the samples of the folder are laid out.
enum class Layout {
    plain,             // s0.fsa ...
    named_as_written,  // s0_RawData.fsa ..., written into their own folder as .fsa
    with_hard_links,   // s0.fsa ..., each with another name in a folder beside
    links,             // s0.fsa ..., each a symbolic link to a file in a folder beside
};

struct Folder {
    capsift_test::TempDir dir;
    capsift::FilenamesInfo names{};
    capsift::Parameters parameters{};

    explicit Folder(Layout layout) {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() / "in");
        fs::create_directories(dir.path() / "out");
        fs::create_directories(dir.path() / "links");
        const std::string tail = layout == Layout::named_as_written ? "_RawData.fsa" : ".fsa";
        for (int i = 0; i < SAMPLES; ++i) {
            const fs::path sample = dir.path() / "in" / ("s" + std::to_string(i) + tail);
            if (layout == Layout::links) {
                support::write_file(dir.path() / "links" / sample.filename(), "x");
                fs::create_symlink(fs::path("..") / "links" / sample.filename(), sample);
                continue;
            }
            support::write_file(sample, "x");
            if (layout == Layout::with_hard_links) {
                fs::create_hard_link(sample, dir.path() / "links" / sample.filename());
            }
        }
        support::write_file(dir.path() / "log.txt", "an earlier run\n");
        support::write_file(dir.path() / "out" / "sizes.txt", "100\n200\n300\n400\n");
        capsift::inic_FilenamesInfo(names);
        capsift::inic_Parameters(parameters);
        set(names.input_dir_fullpath, dir.path() / "in/");
        set(names.output_dir_fullpath, dir.path() / "out/");
        set(names.log_filename, dir.path() / "log.txt");
        set(names.summary_filename, dir.path() / "out" / "summary.tsv");
        set(names.size_standard, dir.path() / "out" / "sizes.txt");
        if (layout == Layout::named_as_written) {
            set(names.output_dir_fullpath, dir.path() / "in/");
            std::snprintf(names.output_file_extension, sizeof names.output_file_extension, ".fsa");
        }
        parameters.traceoff = 0;
    }

    static void set(char (&buffer)[capsift::TEXT_BUFFER_SIZE], const std::filesystem::path& path) {
        std::snprintf(buffer, sizeof buffer, "%s", path.string().c_str());
    }
};

Folder& folder(Layout layout) {
    static Folder plain(Layout::plain);
    if (layout == Layout::plain) {
        return plain;
    }
    static Folder named(Layout::named_as_written);
    if (layout == Layout::named_as_written) {
        return named;
    }
    static Folder linked(Layout::with_hard_links);
    if (layout == Layout::with_hard_links) {
        return linked;
    }
    static Folder links(Layout::links);
    return links;
}

void look_before_the_run(benchmark::State& state, Layout layout) {
    Folder& f = folder(layout);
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

void BM_LookBeforeTheRun(benchmark::State& state) {
    look_before_the_run(state, Layout::plain);
}

void BM_LookWithSamplesNamedAsWrittenFiles(benchmark::State& state) {
    look_before_the_run(state, Layout::named_as_written);
}

void BM_LookWithHardLinkedSamples(benchmark::State& state) {
    look_before_the_run(state, Layout::with_hard_links);
}

void BM_LookWithLinkedSamples(benchmark::State& state) {
    look_before_the_run(state, Layout::links);
}

void BM_ListingWithStatus(benchmark::State& state) {
    Folder& f = folder(Layout::plain);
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
BENCHMARK(BM_LookWithSamplesNamedAsWrittenFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookWithHardLinkedSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookWithLinkedSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingWithStatus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
