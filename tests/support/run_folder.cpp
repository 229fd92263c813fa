// SPDX-License-Identifier: MIT
// Plans and writes a synthetic run folder the way a 3100 fills one: injections of 16 capillaries,
// wells in plate order, one ladder, one positive and one negative control and a second ladder in
// every injection, profiles in the other capillaries, and file names made of well, sample name,
// run, machine, date, run number and capillary.
#include <cstdio>
#include <system_error>

#include "support/sample_generator.h"
#include "support/synthetic_traces.h"

namespace support {
namespace {

// Turns folder options into a full plan of samples and then writes each one to disk. The plan
// draws on one generator seeded from the options, so the same options give the same names, dates
// and sample seeds. A sample's position in the plan fixes its injection, capillary, well and name,
// while the draws decide its dye count, length and content. Planning does not check the options
// itself; generate_run_folder does so before it plans.
constexpr int kCapillaries = 16;
constexpr int kWellsPerPlate = 96;
constexpr int kRowsPerPlate = 8;
constexpr int kMaxScans = 14999;
constexpr int kSecondsBetweenInjections = 900;

// The sample name for capillary position `slot` of an injection.
std::string sample_name(int slot, int index) {
    switch (slot) {
        case 0:
            return "PPLUSLADDER";
        case 1:
            return "(+)CNTL";
        case 2:
            return "(-)CNTL";
        case 7:
            return "COFILERLADDER";
        default: {
            char name[32];
            // Numbers follow the index over the whole folder, so the fixed slots use some up:
            // index 3 is the first profile and gets K0001-04, index 4 gets K0002-01.
            std::snprintf(name, sizeof name, "K%04d-%02d", 1 + index / 4, 1 + index % 4);
            return name;
        }
    }
}

std::string well_name(int index) {
    // Wells start again at A01 after 96 samples; the run number, which rises with each injection,
    // then keeps the file names apart.
    const int position = index % kWellsPerPlate;
    char well[8];
    // Wells run down the rows before the next column: index 10 is row C of column 2, "C02".
    std::snprintf(well, sizeof well, "%c%02d", 'A' + position % kRowsPerPlate,
                  1 + position / kRowsPerPlate);
    return well;
}

std::string file_name(const FolderSample& sample, int run_number) {
    const SampleOptions& options = sample.options;
    char tail[96];
    std::snprintf(tail, sizeof tail, "_Run_3100_1465_027_%04d-%02d-%02d_%d_%02d.fsa",
                  options.run_start.date.year, options.run_start.date.month,
                  options.run_start.date.day, run_number, options.capillary);
    return options.well + "_" + options.sample_name + tail;
}

Moment first_injection(Rng& rng) {
    Moment start;
    // Days stop at 28 so that the date exists in every month.
    start.date = {static_cast<int16_t>(random_between(rng, 2002, 2023)),
                  static_cast<uint8_t>(random_between(rng, 1, 12)),
                  static_cast<uint8_t>(random_between(rng, 1, 28))};
    start.time = {static_cast<uint8_t>(random_between(rng, 7, 10)),
                  static_cast<uint8_t>(random_between(rng, 0, 59)),
                  static_cast<uint8_t>(random_between(rng, 0, 59)), 0};
    return start;
}

}  // namespace

int check_run_folder_options(const RunFolderOptions& options) {
    const bool usable = options.sample_count >= 0 && options.min_scans >= 1 &&
                        options.min_scans <= options.max_scans && options.max_scans <= kMaxScans &&
                        options.five_dye_percent >= 0 && options.five_dye_percent <= 100;
    return usable ? 0 : 2;
}

std::vector<FolderSample> plan_run_folder(const RunFolderOptions& options) {
    Rng rng{options.seed};
    const Moment start = first_injection(rng);
    const int first_run_number = random_between(rng, 100, 400);
    // Spacing by the longest possible run keeps injections from overlapping: with 4000 scans it is
    // 1200 + 900 = 2100 seconds.
    const int64_t injection_seconds = run_seconds(options.max_scans) + kSecondsBetweenInjections;
    std::vector<FolderSample> samples;
    for (int index = 0; index < options.sample_count; ++index) {
        const int injection = index / kCapillaries;
        FolderSample sample;
        SampleOptions& sample_options = sample.options;
        sample_options.dye_count = random_between(rng, 0, 99) < options.five_dye_percent ? 5 : 4;
        sample_options.scan_count = random_between(rng, options.min_scans, options.max_scans);
        // With a seed of its own, a sample can be generated again from its options alone.
        sample_options.seed = next_random(rng);
        sample_options.sample_name = sample_name(index % kCapillaries, index);
        sample_options.well = well_name(index);
        sample_options.capillary = 1 + index % kCapillaries;
        sample_options.run_start = add_seconds(start, injection * injection_seconds);
        // The name is built from the well, sample name, start and capillary, so these must be set
        // first.
        sample.file_name = file_name(sample, first_run_number + injection);
        samples.push_back(sample);
    }
    return samples;
}

int generate_run_folder(const std::filesystem::path& directory, const RunFolderOptions& options,
                        std::vector<WrittenFile>& written) {
    // Checked before the disk is touched.
    if (check_run_folder_options(options) != 0) {
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        return 1;
    }
    for (const FolderSample& sample : plan_run_folder(options)) {
        const std::vector<uint8_t> bytes = generate_sample(sample.options);
        // The first failure ends the run; files already written stay, and stay listed in
        // `written`.
        if (write_file(directory / sample.file_name, bytes) != 0) {
            return 1;
        }
        written.push_back({sample.file_name, bytes.size()});
    }
    return 0;
}

}  // namespace support
