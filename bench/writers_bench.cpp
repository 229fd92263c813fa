// SPDX-License-Identifier: MIT
// The raw trace file of a full 5-dye sample (14,999 scans, the longest trace of the
// generated benchmark corpus), written by capsift's trace writer and by a plain fprintf loop that
// makes the same bytes. The traces come from the synthetic sample generator, so the
// numbers have the widths of real data. Before measuring, the two files are
// compared, and the run stops if they differ.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/closed_containers.h"
#include "record/limits.h"
#include "record/trace_writers.h"
#include "support/synthetic_traces.h"

namespace {

constexpr int32_t SCANS = 14999;
constexpr int32_t DYES = 5;

struct Trace {
    int16_t** rows = nullptr;
    Trace() {
        rows = capsift::make_matrix<int16_t>(DYES, capsift::MAX_DATA_LENGTH);
        support::Rng rng{20040317};
        for (int32_t d = 0; d < DYES; ++d) {
            support::DyeSignal signal = support::synthesize_dye(d, DYES, SCANS, rng);
            for (int32_t s = 0; s < SCANS; ++s) {
                rows[d][s] = signal.raw[static_cast<std::size_t>(s)];
            }
        }
    }
    ~Trace() { capsift::free_matrix(rows, DYES); }
};

const Trace& trace() {
    static Trace t;
    return t;
}

std::string out_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

void write_with_fprintf(const char* path, int16_t* const* rows, int32_t nscan, int32_t ndye) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) {
        return;
    }
    for (int32_t s = 0; s < nscan; ++s) {
        std::fprintf(f, "%" PRId32 "\t%" PRId16, s, rows[0][s]);
        for (int32_t d = 1; d < ndye; ++d) {
            std::fprintf(f, "\t%" PRId16, rows[d][s]);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
}

std::string file_bytes(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return bytes;
    }
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) {
        bytes.append(block, n);
    }
    std::fclose(f);
    return bytes;
}

void BM_capsift_raw_writer(benchmark::State& state) {
    const std::string path = out_path("capsift_bench_raw_writer.dat");
    for (auto _ : state) {
        // The file was checked once, before the timing.
        static_cast<void>(capsift::write_out_raw_data(path.c_str(), trace().rows, SCANS, DYES));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes(path).size()));
}

void BM_fprintf_loop(benchmark::State& state) {
    const std::string path = out_path("capsift_bench_fprintf.dat");
    for (auto _ : state) {
        write_with_fprintf(path.c_str(), trace().rows, SCANS, DYES);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes(path).size()));
}

BENCHMARK(BM_capsift_raw_writer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fprintf_loop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string mine = out_path("capsift_bench_raw_writer.dat");
    const std::string plain = out_path("capsift_bench_fprintf.dat");
    if (capsift::write_out_raw_data(mine.c_str(), trace().rows, SCANS, DYES) != 0) {
        std::fprintf(stderr, "capsift's raw trace file could not be written\n");
        return 1;
    }
    write_with_fprintf(plain.c_str(), trace().rows, SCANS, DYES);
    if (file_bytes(mine) != file_bytes(plain) || file_bytes(mine).empty()) {
        std::fprintf(stderr, "the two raw trace files differ\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(mine.c_str());
    std::remove(plain.c_str());
    return 0;
}
