// SPDX-License-Identifier: MIT
// The names of a sample's standard read from the file's directory alone, against the whole
// read sequence: over a table of odd files from the test builder (keys found a second time
// after the directory or in the data, entries missing, data offsets into the header or past
// the file, a file cut short, a header that points into itself) and over the real sample
// files, the dye count, the STAT records and the StdF text are those that reading the whole
// file gives, and the files whose directory holds every key that is looked up are loaded
// only in part, the others whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "abif/input_buffer.h"
#include "abif/read_sequence.h"
#include "abif/reader_fixture.h"
#include "support/real_sample_files.h"
#include "support/sample_generator.h"

namespace {

namespace fs = std::filesystem;
using namespace capsift;

bool always(const Fsa&) {
    return true;
}

bool never(const Fsa&) {
    return false;
}

// What the survey reads of the sample at `file`, and whether the file was loaded whole:
// the input buffer is filled with other bytes before, which a load of parts leaves below
// the directory.
struct NamesRead {
    int16_t code = 0;
    bool whole = false;
};

NamesRead read_names(Fsa& f, const fs::path& file, bool (*file_name_wanted)(const Fsa&)) {
    std::string bytes = capsift_test::read_file(file);
    const std::vector<uint8_t> other(bytes.size() + 4096, 'Q');
    static_cast<void>(load_input_bytes(other.data(), static_cast<int64_t>(other.size())));
    std::snprintf(f.filenames.input_filename, sizeof f.filenames.input_filename, "%s",
                  file.c_str());
    NamesRead read;
    read.code = read_standard_names_LITTLE_ENDIAN(f, file_name_wanted);
    read.whole = std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const char*>(buf));
    return read;
}

// The survey's reading of `file` against the whole sequence's; returns whether the file
// was loaded whole.
bool expect_names_as_whole_read(const fs::path& file, bool (*file_name_wanted)(const Fsa&)) {
    auto whole = reader_test::make_record();
    std::snprintf(whole->filenames.input_filename, sizeof whole->filenames.input_filename, "%s",
                  file.c_str());
    reader_test::LogCapture log;
    const int16_t whole_code = read_information_from_ABI_file_LITTLE_ENDIAN(*whole);
    auto f = reader_test::make_record();
    const NamesRead read = read_names(*f, file, file_name_wanted);
    EXPECT_EQ(read.code, whole_code);
    EXPECT_EQ(f->colorn, whole->colorn);
    EXPECT_EQ(f->file_colorn, whole->file_colorn);
    EXPECT_EQ(f->stat.size, whole->stat.size);
    for (int32_t d = 0; d < std::min(f->stat.size, f->stat.maxsize); ++d) {
        const StatData& got = f->stat.data[d];
        const StatData& want = whole->stat.data[d];
        SCOPED_TRACE(d);
        EXPECT_STREQ(got.stdName, want.stdName);
        EXPECT_STREQ(got.paramName, want.paramName);
        EXPECT_EQ(got.dyeStdNum, want.dyeStdNum);
        EXPECT_EQ(got.hasAnalData, want.hasAnalData);
        EXPECT_EQ(got.analStopPt, want.analStopPt);
        EXPECT_EQ(got.smmothValue, want.smmothValue);
        EXPECT_EQ(got.numMatchedPks, want.numMatchedPks);
    }
    const bool read_at_all = read.code == 0 || read.code == LOADED_DAMAGED;
    EXPECT_STREQ(f->standard_file_name,
                 read_at_all && file_name_wanted(*f) ? whole->standard_file_name : "");
    return read.whole;
}

support::Image named_sample(int dyes) {
    support::SampleOptions options;
    options.dye_count = dyes;
    options.scan_count = 600;
    support::Image image = support::sample_image(options);
    image.entries.push_back(support::p_string("StdF", 1, "GS500LIZ-250.szs"));
    return image;
}

void erase(support::Image& image, const char* name, int32_t number) {
    support::Entry* entry = support::find_entry(image, name, number);
    ASSERT_NE(entry, nullptr);
    image.entries.erase(image.entries.begin() + (entry - image.entries.data()));
}

support::StatRecord stat_naming(const char* standard) {
    support::StatRecord stat;
    stat.stdName = standard;
    stat.paramName = "second";
    stat.dyeStdNum = 3;
    return stat;
}

// The 28 bytes of a STAT 1 entry of one 230-byte record at `data_offset`.
std::vector<uint8_t> stat_entry_bytes(uint32_t data_offset) {
    std::vector<uint8_t> bytes = {'S', 'T',  'A', 'T', 0, 0, 0, 1, 0x04, 0,
                                  0,   0xE6, 0,   0,   0, 1, 0, 0, 0,    0xE6};
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(data_offset >> shift));
    }
    bytes.insert(bytes.end(), 4, 0);
    return bytes;
}

struct OddFile {
    const char* what;
    std::function<void(support::Image&)> change;
    bool (*file_name_wanted)(const Fsa&);
    bool whole;  // whether the file has to be loaded whole
};

const OddFile kOddFiles[] = {
    {"a plain sample", [](support::Image&) {}, always, false},
    {"a plain sample of four dyes", [](support::Image& i) { i = named_sample(4); }, always, false},
    {"no StdF, which is not looked up", [](support::Image& i) { erase(i, "StdF", 1); }, never,
     false},
    {"a STAT record again after the directory",
     [](support::Image& i) {
         support::Entry again = support::stat_entry("STAT", 1, stat_naming("GS600LIZ"));
         again.placement = support::Placement::after_directory;
         i.entries.push_back(again);
     },
     always, false},
    {"a STAT key in the data, below the directory's",
     [](support::Image& i) {
         i.patches.push_back({4000, stat_entry_bytes(200)});
     },
     always, false},
    {"STAT data in the header",
     [](support::Image& i) { support::find_entry(i, "STAT", 2)->offset_field = 6; }, always, false},
    {"STAT data past the file and before it",
     [](support::Image& i) {
         support::find_entry(i, "STAT", 1)->offset_field = 1 << 24;
         support::find_entry(i, "STAT", 3)->offset_field = -100;
     },
     always, false},
    {"a StdF text within its entry",
     [](support::Image& i) {
         *support::find_entry(i, "StdF", 1) = support::c_string("StdF", 1, "GS");
     },
     always, false},
    {"a STAT record missing", [](support::Image& i) { erase(i, "STAT", 2); }, always, true},
    {"a STAT record only in the data",
     [](support::Image& i) {
         erase(i, "STAT", 4);
         std::vector<uint8_t> key = stat_entry_bytes(300);
         key[7] = 4;
         i.patches.push_back({5000, key});
     },
     always, true},
    {"no StdF where it is looked up", [](support::Image& i) { erase(i, "StdF", 1); }, always, true},
    {"no Dye#", [](support::Image& i) { erase(i, "Dye#", 1); }, always, true},
    {"cut short in the directory",
     [](support::Image& i) { i.cut_at = support::build(i).size() - 40; }, always, true},
    {"a directory that begins in the header",
     [](support::Image& i) {
         i.patches.push_back({26, {0, 0, 0, 10}});
     },
     always, true},
    {"no signature at byte 0",
     [](support::Image& i) {
         i.patches.push_back({0, {'x'}});
     },
     always, true},
};

TEST(DirectoryLoad, ReadsTheStandardsNamesAsTheWholeFileGivesThem) {
    capsift_test::TempDir dir;
    for (const OddFile& odd : kOddFiles) {
        SCOPED_TRACE(odd.what);
        support::Image image = named_sample(5);
        odd.change(image);
        const fs::path file = dir.path() / "sample.fsa";
        ASSERT_EQ(support::write_file(file, support::build(image)), 0);
        EXPECT_EQ(expect_names_as_whole_read(file, odd.file_name_wanted), odd.whole);
    }
}

TEST(DirectoryLoad, ReadsTheRealSamplesAsTheWholeFileGivesThem) {
    std::vector<fs::path> files = support::real_sample_files(CAPSIFT_REAL_SAMPLES);
    std::vector<fs::path> runs = support::real_sample_files(CAPSIFT_REAL_RUNS);
    files.insert(files.end(), runs.begin(), runs.end());
    if (files.empty()) {
        GTEST_SKIP() << "no real sample files at " << CAPSIFT_REAL_SAMPLES << " or "
                     << CAPSIFT_REAL_RUNS
                     << " (set the CMake variables CAPSIFT_REAL_SAMPLES, CAPSIFT_REAL_RUNS)";
    }
    int in_part = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        for (bool (*wanted)(const Fsa&) : {always, never}) {
            in_part += expect_names_as_whole_read(file, wanted) ? 0 : 1;
        }
    }
    EXPECT_GT(in_part, 0);
}

}  // namespace
