// SPDX-License-Identifier: MIT
// The read sequence of a full 5-dye sample (14,999 scans, from the sample generator
// of the test support) with the indexed tag lookup and with the plain backward loop
// that searches from the end of the file once per key, 118 times per sample. The
// sample comes twice: with every entry the reader reads (about 345 KB), where every
// search of the plain loop ends in the directory at the end of the file, and as it
// is before analysis, where the 20 missing keys each cost the plain loop the whole
// file. Each measured iteration loads the file, decodes every entry and clears the
// input buffer, as the pipeline does. Before measuring, every key is looked up both
// ways on each loaded sample, and the run stops if an answer differs. At the end the
// speed-up of the indexed lookup is printed per sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "abif/input_buffer.h"
#include "abif/read_sequence.h"
#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "record/fsa.h"
#include "run/message_print.h"
#include "support/program_run.h"
#include "support/sample_generator.h"

namespace {

using namespace capsift;

constexpr int32_t SCANS = 14999;

// Every entry the reader reads, as the generator writes it; or the same sample as it
// is before analysis, without analysed traces, peaks, statistics and off-scale
// regions: 20 keys of the read sequence are missing, each a whole pass of the plain
// loop.
std::vector<uint8_t> sample_bytes(bool analysed) {
    support::Image image =
        support::sample_image({.dye_count = 5, .scan_count = SCANS, .seed = 20040317});
    if (!analysed) {
        std::erase_if(image.entries, [](const support::Entry& entry) {
            bool analysed_trace =
                entry.name == "DATA" && (entry.number >= 9 && entry.number != 105);
            return analysed_trace || entry.name == "PEAK" || entry.name == "STAT" ||
                   entry.name == "OffS";
        });
    }
    return support::build(image);
}

struct Sample {
    capsift_test::TempDir dir;
    Fsa fsa{};
    int64_t size = 0;

    explicit Sample(bool analysed) {
        std::vector<uint8_t> bytes = sample_bytes(analysed);
        size = static_cast<int64_t>(bytes.size());
        std::string path = (dir.path() / "sample.fsa").string();
        support::write_file(path, bytes);
        if (make_Fsa(fsa) != 0) {
            std::fputs("the sample record could not be allocated\n", stderr);
            std::abort();
        }
        inic_Fsa(fsa);
        std::snprintf(fsa.filenames.input_filename, sizeof fsa.filenames.input_filename, "%s",
                      path.c_str());
    }
    ~Sample() { free_Fsa(fsa); }
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
};

int16_t read_sequence(Fsa& fsa) {
    return std::endian::native == std::endian::big
               ? read_information_from_ABI_file_BIG_ENDIAN(fsa)
               : read_information_from_ABI_file_LITTLE_ENDIAN(fsa);
}

// True when every key of the key tables and the dye count key get the same answer
// from the indexed lookup and the reference loop on the loaded sample.
bool lookups_agree(int32_t count) {
    bool agree = true;
    auto compare = [&agree, count](const char* key, int length) {
        int64_t fast = 0;
        int64_t plain = 0;
        int16_t fast_result = get_position_reverse_order(count, key, length, fast);
        int16_t plain_result = reference_position_reverse_order(count, key, length, plain);
        agree = agree && fast_result == plain_result && fast == plain;
    };
    for_each_search_key([&compare](const SearchKey& key) { compare(key.text, KEY_LENGTH); });
    compare(dyecntpattern, DYECNT_KEY_LENGTH);
    return agree;
}

bool sample_loads_and_lookups_agree(Sample& s) {
    int32_t count = 0;
    if (read_ABI_file(s.fsa.filenames.input_filename, s.fsa.filenames.abif, count) != 0) {
        return false;
    }
    bool agree = lookups_agree(count);
    inic_static_input_buf(count);
    return agree;
}

void run_read_sequence(benchmark::State& state, Sample* s, bool reference) {
    use_reference_lookup(reference);
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_sequence(s->fsa));
    }
    use_reference_lookup(false);
    state.SetBytesProcessed(state.iterations() * s->size);
}

const char* const INDEXED = "/indexed_lookup";
const char* const PLAIN = "/plain_loop";

// The console report, then per sample the ratio of the median times of the two
// lookups.
class SpeedUpReporter : public benchmark::ConsoleReporter {
  public:
    explicit SpeedUpReporter(std::vector<std::string> samples) : samples_(std::move(samples)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const std::string& sample : samples_) {
            double indexed = median(sample + INDEXED);
            double plain = median(sample + PLAIN);
            if (indexed > 0 && plain > 0) {
                std::printf("%s: indexed lookup %.0f us, plain loop %.0f us, speed-up %.1fx\n",
                            sample.c_str(), indexed, plain, plain / indexed);
            }
        }
    }

  private:
    double median(const std::string& name) {
        std::vector<double>& times = times_[name];
        if (times.empty()) {
            return 0;
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::vector<std::string> samples_;
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    outlog = std::fopen("/dev/null", "w");
    if (outlog == nullptr) {
        return 1;
    }
    Sample every_entry(true);
    Sample before_analysis(false);
    const std::pair<std::string, Sample*> samples[] = {
        {"read_sequence/every_entry", &every_entry},
        {"read_sequence/before_analysis", &before_analysis}};
    std::vector<std::string> names;
    for (const auto& [name, sample] : samples) {
        if (!sample_loads_and_lookups_agree(*sample)) {
            std::fprintf(stderr, "%s: the sample does not load, or the two lookups disagree\n",
                         name.c_str());
            return 1;
        }
        benchmark::RegisterBenchmark((name + INDEXED).c_str(), run_read_sequence, sample, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + PLAIN).c_str(), run_read_sequence, sample, true)
            ->Unit(benchmark::kMicrosecond);
        names.push_back(name);
    }
    benchmark::Initialize(&argc, argv);
    SpeedUpReporter reporter(names);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fclose(outlog);
    return 0;
}
