// SPDX-License-Identifier: MIT
// The columns of the summary table, one row each: the name in the header, the runs that
// have it, when its field is known, and its writer. The header and every line are written
// from these rows alone, so that they cannot part; a new column is one more row at the end
// of the table and its writer, which keeps the places of the columns before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "record/fsa.h"
#include "record/text_output.h"

namespace capsift {

// What the fields of a line are written from: a sample, an entry skipped before it could
// be looked at, or a directory.
struct LineFacts {
    const Fsa* fsa;           // the sample's record; null on a line of no sample
    const char* sample_name;  // the sample's name in its folder
    std::string_view parent;  // the path of a line of no sample: parent, name and tail
    std::string_view name;
    std::string_view tail;
    const char* status;
    int32_t number;  // the sample's number in the run
    bool numbered;   // a sample's line
    bool loaded;     // the sample was read: its content fills the line
    bool directory;  // a directory's line: no files and no run-log lines
    int32_t files_written;
    int64_t log_lines_before;  // run-log lines written before the line's own
};

// The writers of the columns. Each writes its field's text alone, without the tab before
// it; a field of a sample's content is empty on a line whose sample was not read. The
// writers of the fields known only at the commit (the number and the run-log fields) read
// nothing but `numbered`, `directory` and `log_lines_before`.
void put_number(TextOutput& out, const LineFacts& line);
void put_input(TextOutput& out, const LineFacts& line);
void put_output(TextOutput& out, const LineFacts& line);
void put_status(TextOutput& out, const LineFacts& line);
void put_model(TextOutput& out, const LineFacts& line);
void put_instrument(TextOutput& out, const LineFacts& line);
void put_dyes(TextOutput& out, const LineFacts& line);
void put_dye_names(TextOutput& out, const LineFacts& line);
void put_raw_scans(TextOutput& out, const LineFacts& line);
void put_analysed_scans(TextOutput& out, const LineFacts& line);
void put_capillary_points(TextOutput& out, const LineFacts& line);
void put_peaks(TextOutput& out, const LineFacts& line);
void put_run_date(TextOutput& out, const LineFacts& line);
void put_files_written(TextOutput& out, const LineFacts& line);
void put_log_first(TextOutput& out, const LineFacts& line);
void put_log_last(TextOutput& out, const LineFacts& line);
void put_log_lines(TextOutput& out, const LineFacts& line);
void put_size_standard(TextOutput& out, const LineFacts& line);
void put_standard_fragments(TextOutput& out, const LineFacts& line);
void put_sizing(TextOutput& out, const LineFacts& line);
void put_sizing_fit(TextOutput& out, const LineFacts& line);
void put_sample_name(TextOutput& out, const LineFacts& line);
void put_well(TextOutput& out, const LineFacts& line);
void put_found_peaks(TextOutput& out, const LineFacts& line);
void put_loci_called(TextOutput& out, const LineFacts& line);
void put_standard_from(TextOutput& out, const LineFacts& line);

// The lines a column is on: every line, or those of a run with an option.
enum class ColumnGroup : uint8_t { every_run, sizing, alleles };

// When a field is known: with the sample, or only when its line is committed in the run's
// order (a parallel run's workers collect the others).
enum class Known : uint8_t { with_sample, at_commit };

using ColumnWriter = void (*)(TextOutput& out, const LineFacts& line);

// A row names all four, so that no column is left without its writer.
struct SummaryColumn {
    constexpr SummaryColumn(const char* n, ColumnGroup g, Known k, ColumnWriter w)
        : name(n), group(g), known(k), write(w) {}
    const char* name;  // in the header
    ColumnGroup group;
    Known known;
    ColumnWriter write;
};

// The columns of the table, in their order: the header and every line are written from
// these rows alone. A new column goes at the end, so that the columns before it keep their
// places.
inline constexpr SummaryColumn summary_columns[] = {
    {"number", ColumnGroup::every_run, Known::at_commit, put_number},
    {"input", ColumnGroup::every_run, Known::with_sample, put_input},
    {"output", ColumnGroup::every_run, Known::with_sample, put_output},
    {"status", ColumnGroup::every_run, Known::with_sample, put_status},
    {"model", ColumnGroup::every_run, Known::with_sample, put_model},
    {"instrument", ColumnGroup::every_run, Known::with_sample, put_instrument},
    {"dyes", ColumnGroup::every_run, Known::with_sample, put_dyes},
    {"dye_names", ColumnGroup::every_run, Known::with_sample, put_dye_names},
    {"raw_scans", ColumnGroup::every_run, Known::with_sample, put_raw_scans},
    {"analysed_scans", ColumnGroup::every_run, Known::with_sample, put_analysed_scans},
    {"capillary_points", ColumnGroup::every_run, Known::with_sample, put_capillary_points},
    {"peaks", ColumnGroup::every_run, Known::with_sample, put_peaks},
    {"run_date", ColumnGroup::every_run, Known::with_sample, put_run_date},
    {"files_written", ColumnGroup::every_run, Known::with_sample, put_files_written},
    {"log_first", ColumnGroup::every_run, Known::at_commit, put_log_first},
    {"log_last", ColumnGroup::every_run, Known::at_commit, put_log_last},
    {"log_lines", ColumnGroup::every_run, Known::at_commit, put_log_lines},
    {"size_standard", ColumnGroup::sizing, Known::with_sample, put_size_standard},
    {"standard_fragments", ColumnGroup::sizing, Known::with_sample, put_standard_fragments},
    {"sizing", ColumnGroup::sizing, Known::with_sample, put_sizing},
    {"sizing_fit_bp", ColumnGroup::sizing, Known::with_sample, put_sizing_fit},
    {"sample_name", ColumnGroup::every_run, Known::with_sample, put_sample_name},
    {"well", ColumnGroup::every_run, Known::with_sample, put_well},
    {"found_peaks", ColumnGroup::sizing, Known::with_sample, put_found_peaks},
    {"loci_called", ColumnGroup::alleles, Known::with_sample, put_loci_called},
    {"standard_from", ColumnGroup::sizing, Known::with_sample, put_standard_from},
};

namespace column_checks {

constexpr bool same_name(const char* a, const char* b) {
    return std::string_view(a) == std::string_view(b);
}

// Every column has a name of its own; the line begins with the number.
constexpr bool columns_are_whole() {
    for (std::size_t i = 0; i < std::size(summary_columns); ++i) {
        if (summary_columns[i].name == nullptr || summary_columns[i].name[0] == 0) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (same_name(summary_columns[i].name, summary_columns[j].name)) {
                return false;
            }
        }
    }
    return same_name(summary_columns[0].name, "number") &&
           summary_columns[0].group == ColumnGroup::every_run;
}

}  // namespace column_checks

static_assert(column_checks::columns_are_whole());

}  // namespace capsift
