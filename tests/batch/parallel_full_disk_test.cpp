// SPDX-License-Identifier: MIT
// A parallel run whose output folder fills up in the middle: what it promises is what the
// one-thread run promises. It ends with the same exit status and standard output, every
// sample it calls extracted has all its files whole, and every sample that met the full
// disk is told (incomplete in the summary table, its files named in the run log). Which
// samples meet the full disk may differ from the one-thread run, since several samples
// are written at the same time.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_fixtures.h"
#include "sample_outputs.h"

namespace batch_test {
namespace {

constexpr int kSamples = 12;

std::string base_of(int sample) {
    return "s" + std::to_string(sample);
}

// The pages that the files of a sample take on the small file system.
int pages_of(const SampleOutputs& outputs) {
    int pages = 0;
    for (const auto& [suffix, bytes] : outputs) {
        pages += static_cast<int>((bytes.size() + 4095) / 4096);
    }
    return pages;
}

// The status of each sample in the summary table, by its base name.
std::map<std::string, std::string> statuses(const std::string& table) {
    std::map<std::string, std::string> found;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) {
            fields.push_back(field);
        }
        const std::string input = fields.size() > 3 ? fields[1] : "";
        const std::string name = input.substr(input.rfind('/') + 1);
        found[name.substr(0, name.find('.'))] = fields.size() > 3 ? fields[3] : "";
    }
    return found;
}

TEST(ParallelRun, OnAFullDiskEverySampleCalledExtractedIsWholeAndEveryOtherIsTold) {
    std::vector<SampleOutputs> alone;
    for (int i = 0; i < kSamples; ++i) {
        alone.push_back(outputs_run_alone(sample_bytes(i + 1)));
    }
    std::string one_thread_out;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + threads);
        capsift_test::TempDir temp;
        for (int i = 0; i < kSamples; ++i) {
            put_sample(temp.path() / "in" / (base_of(i) + ".fsa"), i + 1);
        }
        FullFileSystem full(temp.path() / "full");
        if (!full.mounted()) {
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
        }
        fs::create_directories(temp.path() / "full" / "out");
        // Room for about a third of the samples.
        full.fill(pages_of(alone[0]) * kSamples / 3);

        auto result = run_capsift(
            {"-j", threads, "-batch", "-idpath", "in", "-odpath", "full/out", "-summary", "s.tsv"},
            temp.path());

        EXPECT_EQ(result.status, 0);
        const std::string out = without_time_stamps(result.out);
        if (one_thread_out.empty()) {
            one_thread_out = out;
        }
        EXPECT_EQ(out, one_thread_out);
        const std::string log = log_without_time_stamps(temp.path());
        const auto status = statuses(capsift_test::read_file(temp.path() / "s.tsv"));
        ASSERT_EQ(status.size(), static_cast<std::size_t>(kSamples));
        int extracted = 0;
        for (int i = 0; i < kSamples; ++i) {
            const std::string base = base_of(i);
            SCOPED_TRACE(base);
            const std::string told = "Error writing full/out/" + base + "_";
            if (status.at(base) == "extracted") {
                ++extracted;
                expect_outputs_as_alone(temp.path() / "full" / "out", base, alone[i]);
                EXPECT_EQ(log.find(told), std::string::npos);
            } else {
                EXPECT_EQ(status.at(base), "incomplete");
                EXPECT_NE(log.find(told), std::string::npos);
            }
        }
        EXPECT_LT(extracted, kSamples);
        if (std::string(threads) == "1") {
            EXPECT_GT(extracted, 0) << "the small file system takes no sample whole";
        }
    }
}

}  // namespace
}  // namespace batch_test
