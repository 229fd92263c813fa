// SPDX-License-Identifier: MIT
// Names of a sample's files: base name, input path, the seven output names, the
// tranche form, the extension test, refusal of names that do not fit, and the
// directory paths of the options.
#include "batch/sample_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "run/file_names.h"

namespace capsift {
namespace {

// Builds the names of a sample's files in a FilenamesInfo record and checks each name, return code
// and printed message. Each test of those names starts from a fresh record made here: zeroed,
// initialised, then its directory paths standardized, which is why the default names begin with
// "./". Tests that need another directory overwrite the field afterwards, so such a value must
// already end in a slash.
FilenamesInfo defaults() {
    FilenamesInfo names{};
    inic_FilenamesInfo(names);
    standardize_path_in_FilenamesInfo(names);
    return names;
}

struct NameCase {
    const char* sample;
    const char* basename;
    const char* raw;
};

TEST(FileNamesTest, SampleNamesWithTheDefaults) {
    // The base name ends at the first ".fsa", even inside a longer extension: "a.fsab.fsa" gives
    // "a". Without ".fsa" the whole name stays, a subdirectory is kept, and an empty base name is
    // still accepted.
    const NameCase cases[] = {
        {"x.fsa", "x", "./x_RawData.dat"},     {"x.ab1", "x.ab1", "./x.ab1_RawData.dat"},
        {"a.fsa.fsa", "a", "./a_RawData.dat"}, {"a.fsab.fsa", "a", "./a_RawData.dat"},
        {".fsa", "", "./_RawData.dat"},        {"sub/x.fsa", "sub/x", "./sub/x_RawData.dat"},
    };
    for (const NameCase& c : cases) {
        FilenamesInfo names = defaults();
        ASSERT_EQ(create_filenames(names, c.sample), 0);
        EXPECT_STREQ(names.basename, c.basename);
        EXPECT_STREQ(names.Raw_data_filename, c.raw);
        EXPECT_EQ(std::string(names.input_filename), std::string("./") + c.sample);
    }
}

TEST(FileNamesTest, AllSevenOutputNames) {
    FilenamesInfo names = defaults();
    std::strcpy(names.output_dir_fullpath, "out/");
    ASSERT_EQ(create_filenames(names, "x.fsa"), 0);
    EXPECT_STREQ(names.Analyzed_data_filename, "out/x_ScanData.dat");
    EXPECT_STREQ(names.Raw_data_filename, "out/x_RawData.dat");
    EXPECT_STREQ(names.Peak_data_filename, "out/x_PeakData.dat");
    EXPECT_STREQ(names.Stat_data_filename, "out/x_StatData.dat");
    EXPECT_STREQ(names.Capillary_data_filename, "out/x_CapData.dat");
    EXPECT_STREQ(names.MachTracOffSscan_data_filename, "out/x_MtoData.dat");
    EXPECT_STREQ(names.Dye_data_filename, "out/x_DyeData.dat");
}

TEST(FileNamesTest, NumberedNamesOfTrancheMode) {
    FilenamesInfo names = defaults();
    std::strcpy(names.trn_output_dir_fullpath, "./TRNdirData1/");
    ASSERT_EQ(create_filenames_tranche(names, "F12.fsa"), 0);
    EXPECT_STREQ(names.Raw_data_filename, "./TRNdirData1/F12_1_RawData.dat");
    // The number is taken from the counter as it stands, sign included: the initial value gave 1,
    // and -3 gives "_-3_".
    names.trnfileaccounter = -3;
    ASSERT_EQ(create_filenames_tranche(names, "F12.fsa"), 0);
    EXPECT_STREQ(names.Dye_data_filename, "./TRNdirData1/F12_-3_DyeData.dat");
    names.trn_output_dir_fullpath[0] = '\0';  // no usable tranche directory
    EXPECT_EQ(create_filenames_tranche(names, "F12.fsa"), 1);
}

// The message names the path that does not fit: the input path, or the first output
// name that does not.
TEST(FileNamesTest, NamesThatDoNotFitAreRefusedAndNamedInFull) {
    // "./" and ".fsa" make an input path of 246 characters, which fits; "./" and "_ScanData.dat"
    // make 255, which does not.
    const std::string s(240, 's');  // fits as an input path, not with a suffix
    const std::string z(255, 'z');  // does not fit as an input path
    struct Case {
        bool tranche;
        std::string sample;
        std::string named;
    };
    const Case cases[] = {
        {false, s + ".fsa", "./" + s + "_ScanData.dat"},
        {false, z, "./" + z},
        {true, s + ".fsa", "./TRNdirData1/" + s + "_1_ScanData.dat"},
    };
    for (const Case& c : cases) {
        FilenamesInfo names = defaults();
        // Set for every case, though only the tranche call puts it in its names.
        std::strcpy(names.trn_output_dir_fullpath, "./TRNdirData1/");
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.tranche ? create_filenames_tranche(names, c.sample.c_str())
                            : create_filenames(names, c.sample.c_str()),
                  1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "The path is too long, skipped: " + c.named + "\n");
        // A refusal must leave the record usable, since a run goes on to its next sample with it.
        EXPECT_EQ(create_filenames(names, "x.fsa"), 0);
    }
}

TEST(FileNamesTest, ExtensionTest) {
    // Zero means that the extension matches. Ending in ".fsa" is not enough: "a.fsa.fsa" is
    // refused here, although create_filenames would reduce it to "a".
    const std::pair<const char*, int> cases[] = {
        {"x.fsa", 0}, {".fsa", 0}, {"readme.txt", 1}, {"a.fsa.bak", 1}, {"a.fsa.fsa", 1},
    };
    for (auto [name, expected] : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(check_extention(name, ".fsa", 4), expected) << name;
        std::string out = testing::internal::GetCapturedStdout();
        // A match prints nothing; only a refusal is reported.
        EXPECT_EQ(out, expected ? std::string("The file extension is different: ") + name + "\n"
                                : std::string());
    }
}

TEST(FileNamesTest, DirectoryPaths) {
    char path[TEXT_BUFFER_SIZE] = "data";
    EXPECT_EQ(standardize_dir_path(path), 0);
    EXPECT_STREQ(path, "data/");
    // A second call must not add another slash.
    EXPECT_EQ(standardize_dir_path(path), 0);
    EXPECT_STREQ(path, "data/");
    EXPECT_EQ(join_path_and_dir(path, "sub"), 0);
    EXPECT_STREQ(path, "data/sub/");

    // With its slash this path would have 255 characters, one too many, so it is refused and must
    // stay unchanged, not cut short.
    std::string full(254, 'p');
    std::strcpy(path, full.c_str());
    EXPECT_EQ(standardize_dir_path(path), 1);
    EXPECT_EQ(std::string(path), full);
}

}  // namespace
}  // namespace capsift
