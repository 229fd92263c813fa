// SPDX-License-Identifier: MIT
// What all seven writers do with their file, through the buffered text output they
// share: a file that cannot be created is reported in the run log with its path, the
// writer returns 1 and the other writers carry on; a file left from an earlier run is
// replaced, not appended to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "writer_fixture.h"

namespace capsift {
namespace {

struct NamedWriter {
    const char* name;
    RecordWriter writer;
};

// In the order the pipeline runs them.
constexpr NamedWriter WRITERS[] = {
    {"stat", write_stat}, {"peaks", write_peaks},         {"analysed", write_analysed},
    {"raw", write_raw},   {"capillary", write_capillary}, {"machine", write_machine},
    {"dye", write_dye},
};

void fill_some(Fsa& f) {
    f.colorn = 2;
    f.raw_data.rowsize = 2;
    f.raw_data.colsize = 3;
    f.analysed_data.rowsize = 2;
    f.analysed_data.colsize = 2;
    f.capillary_data.rowsize = 4;
    f.capillary_data.colsize = 1;
    f.stat.size = 2;
    f.abi_peaks.colorn = 2;
    f.abi_peaks.sizes[1] = 1;
    f.offscale.colsize = 1;
    f.scanrate.size = 1;
}

using WriterFilesTest = WriterTest;

TEST_F(WriterFilesTest, UnopenableFileIsReportedAndTheOthersAreWritten) {
    fill_some(f);
    std::string expected_log;
    for (const NamedWriter& blocked : WRITERS) {
        const std::filesystem::path path = out_path(std::string(blocked.name) + "_blocked");
        std::filesystem::create_directory(path);
        EXPECT_EQ(blocked.writer(f, path.c_str()), 1) << blocked.name;
        expected_log += "Cannot open " + path.string() + " output file.\n";
        EXPECT_TRUE(std::filesystem::is_directory(path)) << blocked.name;
        for (const NamedWriter& other : WRITERS) {
            const std::filesystem::path after =
                out_path(std::string(other.name) + "_after_" + blocked.name);
            std::string reference = written_by(other.writer, other.name);
            EXPECT_EQ(other.writer(f, after.c_str()), 0) << after;
            EXPECT_EQ(capsift_test::read_file(after), reference) << after;
        }
    }
    EXPECT_EQ(run_log(), expected_log);
}

TEST_F(WriterFilesTest, ExistingFileIsReplaced) {
    fill_some(f);
    for (const NamedWriter& w : WRITERS) {
        const std::string fresh = written_by(w.writer, std::string(w.name) + "_fresh");
        const std::filesystem::path path = out_path(std::string(w.name) + "_old");
        support::write_file(path, std::string(200000, '#') + "\n");
        EXPECT_EQ(written_by(w.writer, path.filename().string()), fresh) << w.name;
    }
    EXPECT_EQ(run_log(), "");
}

}  // namespace
}  // namespace capsift
