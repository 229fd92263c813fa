// SPDX-License-Identifier: MIT
// Reading the summary table back in the tests: its header, its lines split into their
// fields, and the line of one input.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace batch_test {

namespace fs = std::filesystem;
using capsift_test::read_file;

using Row = std::vector<std::string>;

enum Column {
    NUMBER,
    INPUT,
    OUTPUT,
    STATUS,
    MODEL,
    INSTRUMENT,
    DYES,
    DYE_NAMES,
    RAW_SCANS,
    ANALYSED_SCANS,
    CAPILLARY_POINTS,
    PEAKS,
    RUN_DATE,
    FILES_WRITTEN,
    LOG_FIRST,
    LOG_LAST,
    LOG_LINES,
    SAMPLE_NAME,
    WELL,
    COLUMNS,
};

inline const std::string kHeader =
    "number\tinput\toutput\tstatus\tmodel\tinstrument\tdyes\tdye_names\traw_scans\t"
    "analysed_scans\tcapillary_points\tpeaks\trun_date\tfiles_written\tlog_first\tlog_last\t"
    "log_lines\tsample_name\twell\n";

// The columns of a run with "-size" from where they differ.
enum SizedColumn {
    SIZE_STANDARD = LOG_LINES + 1,
    STANDARD_FRAGMENTS,
    SIZING,
    SIZING_FIT_BP,
    SAMPLE_NAME_SIZED,
    WELL_SIZED,
    FOUND_PEAKS,
    STANDARD_FROM,
    SIZED_COLUMNS,
};

inline const std::string kSizedHeader =
    "number\tinput\toutput\tstatus\tmodel\tinstrument\tdyes\tdye_names\traw_scans\t"
    "analysed_scans\tcapillary_points\tpeaks\trun_date\tfiles_written\tlog_first\tlog_last\t"
    "log_lines\tsize_standard\tstandard_fragments\tsizing\tsizing_fit_bp\tsample_name\twell\t"
    "found_peaks\tstandard_from\n";

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

// The lines after the header, each split into its fields; every line must end in a
// line end and hold all the columns.
inline std::vector<Row> read_table(const fs::path& file, const std::string& header = kHeader,
                                   std::size_t columns = COLUMNS) {
    const std::string text = read_file(file);
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    std::vector<Row> rows;
    for (const std::string& line : split(text.substr(header.size()), '\n')) {
        if (line.empty()) {
            continue;
        }
        rows.push_back(split(line, '\t'));
        EXPECT_EQ(rows.back().size(), columns) << line;
    }
    return rows;
}

// The table of a run with "-size".
inline std::vector<Row> read_table_with_sizing(const fs::path& file) {
    return read_table(file, kSizedHeader, SIZED_COLUMNS);
}

inline Row find_row(const std::vector<Row>& rows, const std::string& input) {
    for (const Row& row : rows) {
        if (row[INPUT] == input) {
            return row;
        }
    }
    ADD_FAILURE() << "no line for " << input;
    return Row(COLUMNS);
}

}  // namespace batch_test
