// SPDX-License-Identifier: MIT
// Malformed sample files end to end: built and real files, cut, bit-flipped, with the
// count, size and offset fields of their directory entries set to edge values, with
// duplicated keys and impossible dye counts, all processed in one batch run among
// well-formed samples. The run must finish normally, trace every sample to its
// "stopped.", report the problems in the run log, and extract the well-formed samples
// exactly as a run of their own does.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

#include "batch_fixtures.h"
#include "malformed_samples.h"
#include "sample_outputs.h"
#include "support/synthetic_traces.h"

namespace batch_test {
namespace {

using Bytes = std::vector<uint8_t>;
using capsift_test::read_file;
using capsift_test::TempDir;

const std::string kNoSignature = "Couldn't find the ABIF tag.\n";
const std::string kNoDyeCount = "Couldn't find the Dye# tag.\n";
const std::string kDyeCountOutOfRange =
    "The number of color (Dye#) is too large. The MAX_COLOR_NUMBER constant is 5.\n";

std::string invalid_pointer(const std::string& tag) {
    return "The pointer is probably invalid in " + tag + ".\n";
}

// One file of the batch and the run-log line that it must cause, if one is certain.
struct BatchFile {
    std::string name;
    Bytes bytes;
    std::string problem;
};

// A file whose output must equal that of `reference` run alone.
struct WellFormed {
    std::string name;
    Bytes reference;
};

struct Batch {
    std::vector<BatchFile> files;
    std::vector<WellFormed> well_formed;
};

void add_well_formed(Batch& batch, const std::string& name, const Bytes& bytes) {
    batch.files.push_back({name, bytes, ""});
    batch.well_formed.push_back({name, bytes});
}

uint64_t directory_start(const Bytes& bytes) {
    return be32_at(bytes, 26);
}

// Cuts at the signature, all over the header and data, and inside the directory. A
// file cut before its directory has no Dye# entry left.
void add_cuts(Batch& batch, const std::string& stem, const Bytes& bytes) {
    const uint64_t size = bytes.size();
    const uint64_t directory = directory_start(bytes);
    std::vector<uint64_t> points = {0, 1, 3, 4, 5, 33, 34, 127, 128, 129, size - 1};
    for (uint64_t i = 1; i < 12; ++i) {
        points.push_back(directory * i / 12);
        points.push_back(directory + (size - directory) * i / 12);
    }
    for (uint64_t extra : {0, 1, 12, 16, 20, 27}) {
        points.push_back(directory + extra);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (uint64_t point : points) {
        if (point > size) {
            continue;
        }
        std::string problem = point < 4 ? kNoSignature : point <= directory ? kNoDyeCount : "";
        batch.files.push_back({stem + "_cut" + std::to_string(point) + ".fsa",
                               Bytes(bytes.begin(), bytes.begin() + static_cast<long>(point)),
                               problem});
    }
}

void add_bit_flips(Batch& batch, const std::string& stem, const Bytes& bytes, int flips) {
    support::Rng rng{static_cast<uint64_t>(bytes.size())};
    for (int i = 0; i < flips; ++i) {
        Bytes flipped = bytes;
        uint64_t bit = support::next_random(rng) % (8 * flipped.size());
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        batch.files.push_back({stem + "_flip" + std::to_string(bit) + ".fsa", flipped, ""});
    }
}

// The message name of the entry readers that test all three fields whatever the
// data, or empty.
std::string checked_entry_tag(const DirectoryEntry& entry) {
    static const std::map<std::string, std::string> tags = {{"PEAK", "PEAK_PATTERN"},
                                                            {"OffS", "OffS_PATTERN"},
                                                            {"Rate", "Rate_PATTERN"},
                                                            {"SdIC", "SdIC_PATTERN"},
                                                            {"SdCs", "SdCs_PATTERN"}};
    if (entry.name == "DATA") {
        int n = entry.number;
        return n >= 5 && n <= 8                                      ? "MACHOPCOND_PATTERN"
               : n == 9 || n == 10 || n == 11 || n == 12 || n == 205 ? "ANAL_PATTERN"
                                                                     : "RAW_PATTERN";
    }
    auto found = tags.find(entry.name);
    return found == tags.end() ? "" : found->second;
}

// Every count, size and offset field of the chosen entries set to -1, 0, the file
// size, the file size + 1 and INT32_MAX, one edit per file. When `expect` is on, the
// values outside the file must be reported by the readers that test every field.
template <class Choose>
void add_field_edits(Batch& batch, const std::string& stem, const Bytes& bytes, Choose chosen,
                     bool expect) {
    const int64_t size = static_cast<int64_t>(bytes.size());
    const std::pair<const char*, uint64_t> fields[] = {
        {"count", kCountField}, {"size", kSizeField}, {"offset", kOffsetField}};
    const int64_t values[] = {-1, 0, size, size + 1, INT32_MAX};
    for (const DirectoryEntry& entry : directory_entries(bytes)) {
        if (!chosen(entry)) {
            continue;
        }
        std::string tag = expect ? checked_entry_tag(entry) : "";
        for (const auto& [field, at] : fields) {
            for (int64_t value : values) {
                Bytes edited = bytes;
                set_be32(edited, entry.position + at, static_cast<uint32_t>(value));
                bool outside = value < 0 || value > size;
                batch.files.push_back({stem + "_" + entry.name + std::to_string(entry.number) +
                                           "_" + field + std::to_string(value) + ".fsa",
                                       edited,
                                       outside && !tag.empty() ? invalid_pointer(tag) : ""});
            }
        }
    }
}

// Dye counts of 6 and -1 in the Dye# entry, whose value is held in the entry.
void add_dye_counts(Batch& batch, const std::string& stem, const Bytes& bytes) {
    for (const DirectoryEntry& entry : directory_entries(bytes)) {
        if (entry.name != "Dye#") {
            continue;
        }
        for (int16_t count : {int16_t{6}, int16_t{-1}}) {
            Bytes edited = bytes;
            edited[entry.position + kOffsetField] = static_cast<uint8_t>(count >> 8);
            edited[entry.position + kOffsetField + 1] = static_cast<uint8_t>(count);
            batch.files.push_back(
                {stem + "_dyes" + std::to_string(count) + ".fsa", edited, kDyeCountOutOfRange});
        }
    }
}

// The whole directory once more at the end of the file: every key occurs twice and
// the copy nearer the end is read, with the same fields, so nothing changes.
void add_duplicated_directory(Batch& batch, const std::string& stem, const Bytes& bytes) {
    std::vector<DirectoryEntry> entries = directory_entries(bytes);
    if (entries.empty()) {
        return;
    }
    Bytes doubled = bytes;
    auto first = bytes.begin() + static_cast<long>(entries.front().position);
    doubled.insert(doubled.end(), first, first + static_cast<long>(entries.size() * kEntryBytes));
    std::string name = stem + "_twice.fsa";
    batch.files.push_back({name, doubled, ""});
    batch.well_formed.push_back({name, bytes});
}

// A duplicated key whose copy nearer the end is broken: that copy is the one read.
void add_broken_duplicate(Batch& batch, const std::string& stem) {
    support::SampleOptions options;
    options.scan_count = 150;
    support::Image image = support::sample_image(options);
    support::Entry copy = *support::find_entry(image, "DATA", 1);
    copy.placement = support::Placement::after_directory;
    copy.offset_field = -1;
    image.entries.push_back(copy);
    batch.files.push_back(
        {stem + "_DATA1_twice.fsa", support::build(image), invalid_pointer("RAW_PATTERN")});
}

Bytes built_sample(int dye_count, uint64_t seed) {
    support::SampleOptions options;
    options.dye_count = dye_count;
    options.scan_count = 150;
    options.seed = seed;
    return support::generate_sample(options);
}

// A sound sample without the entries that optional decoders read: analysed traces,
// capillary channels, off-scale regions, SdIC and SdCs data and the scan rate.
Bytes sparse_sample() {
    support::SampleOptions options;
    options.scan_count = 150;
    support::Image image = support::sample_image(options);
    std::erase_if(image.entries, [](const support::Entry& entry) {
        bool optional_trace =
            entry.name == "DATA" && (entry.number < 1 || entry.number > 4) && entry.number != 105;
        return optional_trace || entry.name == "OffS" || entry.name == "SdIC" ||
               entry.name == "SdCs" || entry.name == "Rate";
    });
    return support::build(image);
}

// The ladder is processed first and the negative control last, so the sparse sample
// follows the fullest samples of the run.
Batch built_batch() {
    Batch batch;
    const Bytes five = built_sample(5, 1);
    add_well_formed(batch, "built5_PPLUSLADDER.fsa", five);
    add_well_formed(batch, "built4.fsa", built_sample(4, 2));
    add_well_formed(batch, "built5b.fsa", built_sample(5, 3));
    add_well_formed(batch, "sparse(-)CNTL.fsa", sparse_sample());
    add_cuts(batch, "built", five);
    add_bit_flips(batch, "built", five, 24);
    add_field_edits(
        batch, "built", five, [](const DirectoryEntry&) { return true; }, true);
    add_dye_counts(batch, "built", five);
    add_duplicated_directory(batch, "built", five);
    add_broken_duplicate(batch, "built");
    return batch;
}

Bytes read_bytes(const fs::path& file) {
    std::string text = read_file(file);
    return Bytes(text.begin(), text.end());
}

const char* const kRealSamples[] = {"cran__seqinr/1_0000206138_C01_005.fsa",
                                    "ncbi__osiris/G12_BLANK_Run_3100_1465_027_2002-08-27_99_14.fsa",
                                    "biopython__biopython/3730.ab1"};

// One entry of each kind that the decoders read, for the field edits of real files.
bool first_of_a_kind(const DirectoryEntry& entry) {
    static const std::vector<std::string> names = {"Dye#", "DATA", "PEAK", "STAT",
                                                   "DyeN", "Rate", "RUND", "MCHN"};
    return entry.number <= 1 && std::find(names.begin(), names.end(), entry.name) != names.end();
}

Batch real_batch() {
    Batch batch;
    for (const char* sample : kRealSamples) {
        Bytes bytes = read_bytes(fs::path(CAPSIFT_REAL_SAMPLES) / sample);
        std::string stem = fs::path(sample).stem().string();
        // As negative controls the originals come after all broken files.
        add_well_formed(batch, stem + "(-)CNTL.fsa", bytes);
        add_cuts(batch, stem, bytes);
        add_bit_flips(batch, stem, bytes, 8);
        add_field_edits(batch, stem, bytes, first_of_a_kind, false);
        add_dye_counts(batch, stem, bytes);
        add_duplicated_directory(batch, stem, bytes);
    }
    return batch;
}

std::vector<std::string> log_lines(const fs::path& log) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(log));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

void expect_problems_logged(const Batch& batch, const std::vector<std::string>& log) {
    std::map<std::string, int> wanted;
    for (const BatchFile& file : batch.files) {
        if (!file.problem.empty()) {
            ++wanted[file.problem];
        }
    }
    for (const auto& [problem, files] : wanted) {
        EXPECT_GE(std::count(log.begin(), log.end(), problem), files) << problem;
    }
}

// Every file once in the trace, numbered from 1, each line ended by "stopped.".
void expect_every_file_traced(const Batch& batch, const std::string& trace) {
    const std::string tail = " stopped.";
    std::vector<std::string> traced;
    std::istringstream lines(trace);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        std::string head = std::to_string(++number) + " started file: ";
        ASSERT_TRUE(line.starts_with(head) && line.ends_with(tail)) << line;
        traced.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
    }
    std::vector<std::string> expected;
    for (const BatchFile& file : batch.files) {
        expected.push_back(file.name);
    }
    std::sort(traced.begin(), traced.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(traced, expected);
}

void run_and_check(const Batch& batch) {
    TempDir temp;
    fs::create_directories(temp.path() / "in");
    for (const BatchFile& file : batch.files) {
        support::write_file(temp.path() / "in" / file.name, file.bytes);
    }

    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out"}, temp.path());

    ASSERT_EQ(result.status, 0) << result.err;
    expect_every_file_traced(batch, read_file(temp.path() / "trace.txt"));
    std::vector<std::string> log = log_lines(temp.path() / "log.txt");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(is_time_stamp(log.back().substr(0, log.back().size() - 1)));
    expect_problems_logged(batch, log);
    for (const WellFormed& sample : batch.well_formed) {
        expect_outputs_as_alone(temp.path() / "out", fs::path(sample.name).stem().string(),
                                outputs_run_alone(sample.reference));
    }
}

TEST(MalformedBatch, BuiltSamplesBrokenEveryWayAreReportedAndTheSoundOnesExtractedAsAlone) {
    run_and_check(built_batch());
}

TEST(MalformedBatch, RealSamplesBrokenEveryWayAreReportedAndTheSoundOnesExtractedAsAlone) {
    for (const char* sample : kRealSamples) {
        if (!fs::exists(fs::path(CAPSIFT_REAL_SAMPLES) / sample)) {
            GTEST_SKIP() << "no real sample file " << sample << " in " << CAPSIFT_REAL_SAMPLES
                         << " (set the CMake variable CAPSIFT_REAL_SAMPLES)";
        }
    }
    run_and_check(real_batch());
}

}  // namespace
}  // namespace batch_test
