// SPDX-License-Identifier: MIT
// Tranche mode end to end: the numbered tranche directories below the output
// directory, the sample number in every output name, the counter carried across the
// input directories, the announcements on standard output, and samples of equal
// names, that fail to load or whose names do not fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "batch_fixtures.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

std::vector<std::string> tranche_run(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"-trn", "-idpath", "in", "-odpath", "out"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string tranche_directory(int number) {
    return "out/TRNdirData" + std::to_string(number) + "/";
}

// The raw data files of a tranche directory.
std::vector<std::string> raw_data_files(const fs::path& directory) {
    std::vector<std::string> files;
    for (const std::string& name : listing_order(directory)) {
        if (name.find("_RawData.dat") != std::string::npos) {
            files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct NumberingCase {
    const char* trnn;
    int per_directory;  // what the -trnn value amounts to
    int in_root;        // samples in the input directory
    int in_sub;         // samples in its subdirectory
    int directories;    // tranche directories made, the last one maybe empty
};

TEST(TrancheMode, NumbersTheSamplesOfTheWholeRunIntoTrancheDirectories) {
    const NumberingCase cases[] = {
        {"2", 2, 2, 2, 3},  // a multiple of the size ends with an empty directory
        {"2", 2, 3, 2, 3},
        {"1", 1, 1, 1, 3},
        {"0", 1, 1, 1, 3},  // no size below one
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(std::string("-trnn ") + c.trnn + ", samples " + std::to_string(c.in_root) +
                     " + " + std::to_string(c.in_sub));
        TempDir temp;
        fs::path in = temp.path() / "in";
        std::vector<std::string> root_names, sub_names;
        for (int i = 0; i < c.in_root + c.in_sub; ++i) {
            bool in_root = i < c.in_root;
            // Appended: GCC 12 reports a false -Wrestrict on a one-character literal put
            // before a temporary string.
            std::string name = in_root ? "r" : "s";
            name += std::to_string(i) + ".fsa";
            write_sample(in / (in_root ? "" : "sub") / name, static_cast<uint64_t>(i + 1));
            (in_root ? root_names : sub_names).push_back(name);
        }
        std::vector<std::string> order = in_listing_order(in, root_names);
        for (const std::string& name : in_listing_order(in / "sub", sub_names)) {
            order.push_back(name);
        }

        auto result = run_capsift(tranche_run({"-trnn", c.trnn}), temp.path());

        std::string expected_out = announcement("out/") + announcement(tranche_directory(1));
        std::vector<std::vector<std::string>> expected_files(c.directories);
        for (int k = 1; k <= static_cast<int>(order.size()); ++k) {
            int directory = (k - 1) / c.per_directory + 1;
            int number = (k - 1) % c.per_directory + 1;
            std::string base = order[k - 1].substr(0, order[k - 1].size() - 4);
            expected_files[directory - 1].push_back(base + "_" + std::to_string(number) +
                                                    "_RawData.dat");
            if (number == c.per_directory) {
                expected_out += announcement(tranche_directory(directory + 1));
            }
            if (k == c.in_root) {
                expected_out += "sub\n";
            }
        }
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(without_time_stamps(result.out), expected_out);
        EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace(order));
        for (int d = 1; d <= c.directories; ++d) {
            std::sort(expected_files[d - 1].begin(), expected_files[d - 1].end());
            EXPECT_EQ(raw_data_files(temp.path() / tranche_directory(d)), expected_files[d - 1])
                << tranche_directory(d);
        }
        EXPECT_FALSE(fs::exists(temp.path() / tranche_directory(c.directories + 1)));
        EXPECT_FALSE(fs::exists(temp.path() / "out/sub"));
    }
}

TEST(TrancheMode, WithTheDefaultsTheFirstSampleGoesToTheFirstTrancheDirectoryAsNumberOne) {
    TempDir temp;
    write_sample(temp.path() / "in/F12.fsa");

    auto result = run_capsift({"-trn", "-idpath", "in"}, temp.path());

    EXPECT_EQ(without_time_stamps(result.out), announcement("./TRNdirData1/"));
    std::vector<std::string> expected_files;
    for (const char* suffix :
         {"_CapData", "_DyeData", "_MtoData", "_PeakData", "_RawData", "_ScanData", "_StatData"}) {
        expected_files.push_back(std::string("F12_1") + suffix + ".dat");
    }
    std::vector<std::string> files = listing_order(temp.path() / "TRNdirData1");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected_files);
    EXPECT_FALSE(fs::exists(temp.path() / "TRNdirData2"));
}

TEST(TrancheMode, At255SamplesPerDirectoryThe256thOpensTheSecondTrancheDirectory) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    fs::create_directories(in);
    support::SampleOptions options;
    options.scan_count = 20;
    const std::vector<uint8_t> sample = support::generate_sample(options);
    for (int i = 0; i < 256; ++i) {
        // Appended: GCC 12 reports a false -Wrestrict on a one-character literal put before a
        // temporary string.
        support::write_file(in / std::string("s").append(std::to_string(i)).append(".fsa"), sample);
    }

    auto result = run_capsift(tranche_run({"-files", "1000000"}), temp.path());

    std::vector<std::string> order = listing_order(in);
    EXPECT_EQ(without_time_stamps(result.out), announcement("out/") +
                                                   announcement(tranche_directory(1)) +
                                                   announcement(tranche_directory(2)));
    EXPECT_EQ(raw_data_files(temp.path() / tranche_directory(1)).size(), 255u);
    std::string last = order.back().substr(0, order.back().size() - 4);
    EXPECT_EQ(raw_data_files(temp.path() / tranche_directory(2)),
              std::vector<std::string>{last + "_1_RawData.dat"});
}

TEST(TrancheMode, SamplesOfEqualNamesInTwoDirectoriesGetTheirOwnNumbers) {
    TempDir temp;
    write_sample(temp.path() / "in/a/x.fsa", 1);
    write_sample(temp.path() / "in/b/x.fsa", 2);

    run_capsift(tranche_run(), temp.path());

    fs::path tranche = temp.path() / tranche_directory(1);
    std::string first = read_file(tranche / "x_1_RawData.dat");
    std::string second = read_file(tranche / "x_2_RawData.dat");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_FALSE(fs::exists(temp.path() / "out/a"));
    EXPECT_FALSE(fs::exists(temp.path() / "out/b"));
}

// The samples of a directory come before those of its subdirectory, so the sample in
// sub/ is the last of the run whatever the listing order.
TEST(TrancheMode, ASampleThatFailsToLoadOrWhoseNamesDoNotFitStillUsesUpItsNumber) {
    TempDir temp;
    fs::path in = temp.path() / "in";
    const std::string long_name = std::string(240, 'l') + ".fsa";  // its output names do not fit
    write_sample(in / "a.fsa", 1);
    capsift_test::write_file(in / "bad.fsa", "not a sample");
    write_sample(in / long_name, 2);
    write_sample(in / "sub" / "z.fsa", 3);

    auto result = run_capsift(tranche_run(), temp.path());

    std::vector<std::string> order = in_listing_order(in, {"a.fsa", "bad.fsa", long_name});
    order.push_back("z.fsa");
    std::vector<std::string> expected_files;
    for (std::size_t k = 1; k <= order.size(); ++k) {
        if (order[k - 1] == "a.fsa" || order[k - 1] == "z.fsa") {
            expected_files.push_back(order[k - 1].substr(0, 1) + "_" + std::to_string(k) +
                                     "_RawData.dat");
        }
    }
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace(order));
    EXPECT_EQ(raw_data_files(temp.path() / tranche_directory(1)), expected_files);
    EXPECT_EQ(listing_order(temp.path() / tranche_directory(1)).size(), 2u * 7u);
}

TEST(TrancheMode, ATrancheDirectoryWhosePathWouldNotFitIsReportedAndItsSamplesSkipped) {
    TempDir temp;
    write_sample(temp.path() / "in/s.fsa");
    std::string out = std::string(243, 'o');  // out + "/TRNdirData1/" is 256 bytes

    auto result = run_capsift({"-trn", "-idpath", "in", "-odpath", out}, temp.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(without_time_stamps(result.out),
              announcement(out + "/") + too_long(out + "/TRNdirData1/"));
    EXPECT_EQ(read_file(temp.path() / "trace.txt"), expected_trace({"s.fsa"}));
    EXPECT_EQ(listing_order(temp.path() / out), std::vector<std::string>{});
}

}  // namespace
}  // namespace batch_test
