// SPDX-License-Identifier: MIT
// Writing of the summary table. A line is formatted into one block of memory and handed
// to the table file in one write (batch/table_file.h, which takes back a line that did
// not reach the file whole).
// Texts go in as they are, except the bytes that would break the table's shape, its
// quoting in the usual readers or its encoding: a tab, a line end, a backslash and a
// double quote are written as escapes, and so is every other byte below 0x20 and every
// byte that is not part of valid UTF-8. Nothing here allocates; the block lives as long
// as the run.
#include "batch/run_summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "batch/summary_columns.h"
#include "batch/table_file.h"
#include "record/limits.h"
#include "record/text_output.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

struct RunSummary {
    TableFile table;  // the open table, if any
    int32_t samples;  // samples numbered so far
    bool problems;    // a sample not extracted, a directory not opened or visited
    bool sizing;      // the columns of the sizing are written
    bool alleles;     // the column of the calling of alleles is written
    // The table's own text block: the table stays open while the writers use theirs.
    char block[TEXT_OUTPUT_BLOCK];
};

RunSummary summary;
// Where summarise_sample puts the calling thread's lines; null: in the table.
thread_local CollectedSampleLine* collecting = nullptr;

static_assert(std::size(summary_columns) <= SUMMARY_COLUMN_LIMIT);

bool column_written(const SummaryColumn& column) {
    switch (column.group) {
        case ColumnGroup::every_run:
            return true;
        case ColumnGroup::sizing:
            return summary.sizing;
        case ColumnGroup::alleles:
            return summary.alleles;
    }
    return false;
}

// The table's header: the names of the columns it writes.
void put_header(TextOutput& out) {
    for (std::size_t i = 0; i < std::size(summary_columns); ++i) {
        if (!column_written(summary_columns[i])) {
            continue;
        }
        if (i > 0) {
            put_char(out, '\t');
        }
        put_text(out, summary_columns[i].name, std::strlen(summary_columns[i].name));
    }
    put_char(out, '\n');
}

// A column's field after its tab (the first has none).
void put_column(TextOutput& out, std::size_t i, const LineFacts& line) {
    if (i > 0) {
        put_char(out, '\t');
    }
    summary_columns[i].write(out, line);
}

// A whole line of every column written, from the facts alone.
void write_line(const LineFacts& line) {
    TextOutput& out = summary.table.out;
    for (std::size_t i = 0; i < std::size(summary_columns); ++i) {
        if (column_written(summary_columns[i])) {
            put_column(out, i, line);
        }
    }
    put_char(out, '\n');
    end_table_lines(summary.table);
}

constexpr const char* status_name(SampleStatus status) {
    switch (status) {
        case SampleStatus::extracted:
            return "extracted";
        case SampleStatus::incomplete:
            return "incomplete";
        case SampleStatus::damaged:
            return "damaged";
        case SampleStatus::not_loaded:
            return "not_loaded";
        case SampleStatus::skipped:
            break;
    }
    return "skipped";
}

// The line of something the run could not take in: no number, its path (parent, name
// and tail) in `input`, no output, the status and no content.
void write_unnumbered_line(std::string_view parent, std::string_view name, std::string_view tail,
                           const char* status, bool directory) {
    summary.problems = true;
    if (!table_written(summary.table)) {
        return;
    }
    LineFacts line{};
    line.parent = parent;
    line.name = name;
    line.tail = tail;
    line.status = status;
    line.directory = directory;
    line.log_lines_before = run_log_lines();
    write_line(line);
}

// Numbers the next sample of the run; a sample not extracted, or not sized, is a problem
// of the run. False when no table is written.
bool number_sample(SampleStatus status, bool not_sized) {
    raise_counter(summary.samples);
    summary.problems = summary.problems || status != SampleStatus::extracted || not_sized;
    return table_written(summary.table);
}

// The fields known with the sample into the collected line, each after its tab; those
// known at the commit take no room.
void collect_line(CollectedSampleLine& collected, const LineFacts& line) {
    TextOutput out{nullptr, "", 0, collected.text, TEXT_OUTPUT_BLOCK, nullptr};
    for (std::size_t i = 0; i < std::size(summary_columns); ++i) {
        if (column_written(summary_columns[i]) && summary_columns[i].known == Known::with_sample) {
            put_column(out, i, line);
        }
        collected.ends[i] = out.used;
    }
}

}  // namespace

bool was_not_sized(const Fsa& fsa, const SampleOutcome& outcome) {
    return fsa.parameters.abicpeakout == 1 && was_read(outcome.status) &&
           fsa.computed_peaks.outcome != SizingOutcome::sized;
}

int open_run_summary(const char* path, bool sizing, bool alleles) {
    summary.samples = 0;
    summary.problems = false;
    summary.sizing = sizing;
    summary.alleles = alleles;
    if (open_table_file(summary.table, path, summary.block) != 0) {
        return 1;
    }
    put_header(summary.table.out);
    end_table_lines(summary.table);
    return 0;
}

void summarise_sample(const Fsa& fsa, const char* sample_name, const SampleOutcome& outcome) {
    LineFacts line{};
    line.fsa = &fsa;
    line.sample_name = sample_name;
    line.status = status_name(outcome.status);
    line.numbered = true;
    line.loaded = was_read(outcome.status);
    line.files_written = outcome.files_written;
    line.log_lines_before = outcome.log_lines_before;
    if (collecting != nullptr) {
        collect_line(*collecting, line);
        collecting->status = outcome.status;
        collecting->not_sized = was_not_sized(fsa, outcome);
        return;
    }
    if (number_sample(outcome.status, was_not_sized(fsa, outcome))) {
        line.number = summary.samples;
        write_line(line);
    }
}

void collect_sample_lines(CollectedSampleLine* line) {
    collecting = line;
}

void commit_sample_line(const CollectedSampleLine& collected, int64_t log_lines_before) {
    if (!number_sample(collected.status, collected.not_sized)) {
        return;
    }
    LineFacts line{};
    line.number = summary.samples;
    line.numbered = true;
    line.log_lines_before = log_lines_before;
    TextOutput& out = summary.table.out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < std::size(summary_columns); ++i) {
        if (!column_written(summary_columns[i])) {
            continue;
        }
        if (summary_columns[i].known == Known::at_commit) {
            put_column(out, i, line);
        } else {
            put_text(out, collected.text + begin, collected.ends[i] - begin);
        }
        begin = collected.ends[i];
    }
    put_char(out, '\n');
    end_table_lines(summary.table);
}

void summarise_skipped_entry(std::string_view directory, std::string_view name) {
    if (before_run_wide_output()) {
        write_unnumbered_line(directory, name, "", status_name(SampleStatus::skipped), false);
    }
}

void summarise_directory(DirectoryStatus status, std::string_view parent, std::string_view name) {
    if (!before_run_wide_output()) {
        return;
    }
    const char* status_text = status == DirectoryStatus::not_opened ? "not_opened" : "not_visited";
    write_unnumbered_line(parent, name, name.empty() ? "" : "/", status_text, true);
}

bool was_read(SampleStatus status) {
    return status == SampleStatus::extracted || status == SampleStatus::incomplete ||
           status == SampleStatus::damaged;
}

bool run_summary_saw_problems() {
    return summary.problems;
}

int close_run_summary() {
    return close_table_file(summary.table);
}

}  // namespace capsift
