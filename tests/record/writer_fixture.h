// SPDX-License-Identifier: MIT
// What the writer tests share: one sample record, made and emptied as at the start
// of a run and filled by the test with known values; a temporary output directory;
// the golden files beside the tests; and the seven writers of the output-file table, as
// the per-sample pipeline calls them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "batch/run_context.h"
#include "record/fsa.h"
#include "record/labelled_writers.h"
#include "record/output_files.h"
#include "record/trace_writers.h"
#include "run/message_print.h"
#include "support/program_run.h"

namespace capsift {

inline std::string golden(const std::string& name) {
    return capsift_test::read_file(std::filesystem::path(CAPSIFT_TEST_DATA) / "record" / "golden" /
                                   name);
}

// The writers of the output-file table, each returning 0 when its file was written in
// full, else 1.
using RecordWriter = int (*)(const Fsa& f, const char* path);

template <OutputFileNumber file>
int write_output_file(const Fsa& f, const char* path) {
    return output_files[file].write(path, f);
}

inline constexpr RecordWriter write_stat = write_output_file<STAT_FILE>;
inline constexpr RecordWriter write_peaks = write_output_file<PEAK_FILE>;
inline constexpr RecordWriter write_analysed = write_output_file<ANALYSED_DATA_FILE>;
inline constexpr RecordWriter write_raw = write_output_file<RAW_DATA_FILE>;
inline constexpr RecordWriter write_capillary = write_output_file<CAPILLARY_DATA_FILE>;
inline constexpr RecordWriter write_machine = write_output_file<MACHINE_DATA_FILE>;
inline constexpr RecordWriter write_dye = write_output_file<DYE_DATA_FILE>;

// A golden-file case: the record filled by `fill` and written by `writer` gives the
// golden file named `golden` followed by ".expected"; the name names the case too.
struct GoldenCase {
    const char* golden;
    void (*fill)(Fsa& f);
    RecordWriter writer;
};

inline void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.golden;
}

inline std::string golden_case_name(const testing::TestParamInfo<GoldenCase>& info) {
    return info.param.golden;
}

class WriterTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(make_CollectedS(context), 0);
        inic_CollectedS(context);
        log = std::tmpfile();
        ASSERT_NE(log, nullptr);
        outlog = log;
    }
    void TearDown() override {
        outlog = nullptr;
        std::fclose(log);
        free_CollectedS(context);
    }

    std::filesystem::path out_path(const std::string& name) const { return dir.path() / name; }

    // Runs a writer on the record and returns the bytes of the file it wrote.
    std::string written_by(RecordWriter writer, const std::string& name = "out.txt") {
        std::filesystem::path path = out_path(name);
        // The bytes are what is compared; a test about the result checks it itself.
        static_cast<void>(writer(f, path.c_str()));
        return capsift_test::read_file(path);
    }

    // Fills the record as the case says, writes its file and compares it with the
    // golden file.
    void expect_golden(const GoldenCase& c) {
        c.fill(f);
        EXPECT_EQ(written_by(c.writer), golden(std::string(c.golden) + ".expected"));
    }

    std::string run_log() {
        std::fflush(log);
        std::string text;
        std::rewind(log);
        for (int c = std::fgetc(log); c != EOF; c = std::fgetc(log)) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

    CollectedS context{};
    Fsa& f = context.fsa;
    std::FILE* log = nullptr;
    capsift_test::TempDir dir;
};

}  // namespace capsift
