// SPDX-License-Identifier: MIT
// Realistic synthetic sample files and run folders, for the end-to-end tests, the shipped example
// and the benchmarks. A generated sample carries every entry that the reader decodes, with
// plausible values: 4- or 5-dye traces (raw and analysed) with matching peak tables, analysis
// statistics, run conditions, tracking events in chronological order and the machine data of a
// 3100. Everything is deterministic from the seed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/abif_builder.h"
#include "support/synthetic_traces.h"

namespace support {

// A point in time as the instrument stores it.
struct Moment {
    AbifDate date;
    AbifTime time;
};

// The moment `seconds` later (or earlier when negative), across days, months and years.
Moment add_seconds(Moment moment, int64_t seconds);
// Seconds of electrophoresis of a run of `scan_count` scans.
int64_t run_seconds(int scan_count);

struct SampleOptions {
    int dye_count = 5;      // 4 or 5 (clamped to 1..5; below 5 the 4-dye set is named)
    int scan_count = 4000;  // the reader takes up to 29,999; larger counts are written as asked
    uint64_t seed = 1;
    std::string sample_name = "K0001-01";                // SMPL text, cut at 63 characters
    std::string well = "A01";                            // TUBE text, cut at 3 characters
    int capillary = 1;                                   // LANE, 1 to 16
    Moment run_start = {{2003, 5, 14}, {9, 12, 30, 0}};  // electrophoresis start
    int16_t peak_threshold = 150;  // RFU, the instrument's of every dye but the standard's
    // When not empty, the dyes before the size standard's carry exactly these fragments
    // (the peaks of an STR kit's loci, say) instead of random peaks.
    std::vector<Fragment> fragments = {};
};

// The entries of one sample, sorted by tag name and number like an instrument's directory; tests
// may edit them before building.
Image sample_image(const SampleOptions& options);
// The bytes of one sample file.
std::vector<uint8_t> generate_sample(const SampleOptions& options);

struct RunFolderOptions {
    int sample_count = 8;
    int min_scans = 2000;  // scan counts are drawn from [min_scans, max_scans], 1 to 14,999
    int max_scans = 4000;
    int five_dye_percent = 50;  // share of 5-dye samples, 0 to 100
    uint64_t seed = 1;
};

// One sample of a run folder: its file name and how it is generated.
struct FolderSample {
    std::string file_name;  // e.g. "A01_PPLUSLADDER_Run_3100_1465_027_2003-05-14_212_01.fsa"
    SampleOptions options;
};

// One file written by generate_run_folder.
struct WrittenFile {
    std::string file_name;
    uint64_t size = 0;
};

// 0 when the options are usable, else 2.
int check_run_folder_options(const RunFolderOptions& options);
// The samples of a run folder: ladders, profiles, positive and negative controls, in well order.
std::vector<FolderSample> plan_run_folder(const RunFolderOptions& options);
// Creates the directory (and parents) and writes the planned samples into it, appending each to
// `written`; 0 on success, 1 when a directory or file cannot be written, 2 for unusable options.
int generate_run_folder(const std::filesystem::path& directory, const RunFolderOptions& options,
                        std::vector<WrittenFile>& written);

}  // namespace support
