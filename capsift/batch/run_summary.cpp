// SPDX-License-Identifier: MIT
// Writing of the summary table. A line is formatted into one block of memory and handed
// to the file whole (batch/run_table.h). Texts go in as they are, except the bytes that would break
// the table's shape, its quoting in the usual readers or its encoding: a tab, a line end, a
// backslash and a double quote are written as escapes, and so is every other byte below 0x20 and
// every byte that is not part of valid UTF-8. Nothing here allocates; the block lives as long as
// the run.
#include "batch/run_summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "batch/run_table.h"
#include "record/limits.h"
#include "record/text_output.h"
#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

struct RunSummary {
    RunTable file;    // the open table, when one is written
    int32_t samples;  // samples numbered so far
    bool problems;    // a sample not extracted, a directory not opened or visited
    bool sizing;      // the four fields of the sizing end every line
    // The table's own text block: the table stays open while the writers use theirs.
    char block[TEXT_OUTPUT_BLOCK];
};

RunSummary summary;
// Where summarise_sample puts the calling thread's lines; null: in the table.
thread_local CollectedSampleLine* collecting = nullptr;

constexpr char header[] =
    "number\tinput\toutput\tstatus\tmodel\tinstrument\tdyes\tdye_names\traw_scans\t"
    "analysed_scans\tcapillary_points\tpeaks\trun_date\tfiles_written\tlog_first\tlog_last\t"
    "log_lines\n";

constexpr char sizing_header[] = "\tsize_standard\tstandard_fragments\tsizing\tsizing_fit_bp";
constexpr char no_sizing[] = "\t\t\t\t";

// The fields from `model` to `run_date`, empty for a sample that was not loaded.
constexpr char no_content[] = "\t\t\t\t\t\t\t\t\t";

void put_field(TextOutput& out, int64_t value) {
    put_char(out, '\t');
    put_signed(out, value);
}

// A number of `width` decimal digits, with leading zeros.
void put_digits(TextOutput& out, int value, int width) {
    char digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    put_text(out, digits, static_cast<std::size_t>(width));
}

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool is_valid_date_time(const AbiDate& date, const AbiTime& time) {
    constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) {
        return false;
    }
    int last_day = days_in_month[date.month - 1] + (date.month == 2 && is_leap_year(date.year));
    return date.day <= last_day && time.hour < 24 && time.minute < 60 && time.second < 60;
}

// The start of the run, "YYYY-MM-DDThh:mm:ss", or nothing when the date is absent
// (all zero) or not a date at all.
void put_run_date(TextOutput& out, const TrackingEvent& start) {
    put_char(out, '\t');
    if (!is_valid_date_time(start.date, start.time)) {
        return;
    }
    put_digits(out, start.date.year, 4);
    put_char(out, '-');
    put_digits(out, start.date.month, 2);
    put_char(out, '-');
    put_digits(out, start.date.day, 2);
    put_char(out, 'T');
    put_digits(out, start.time.hour, 2);
    put_char(out, ':');
    put_digits(out, start.time.minute, 2);
    put_char(out, ':');
    put_digits(out, start.time.second, 2);
}

void put_content(TextOutput& out, const Fsa& fsa) {
    const int32_t dyes = std::clamp(fsa.colorn, 0, MAX_COLOR_NUMBER);
    put_char(out, '\t');
    put_escaped(out, field_text(fsa.machspec.MODL, sizeof fsa.machspec.MODL));
    put_char(out, '\t');
    put_escaped(out, field_text(fsa.machspec.MCHN, sizeof fsa.machspec.MCHN));
    put_field(out, dyes);
    put_char(out, '\t');
    for (int32_t d = 0; d < dyes; ++d) {
        if (d > 0) {
            put_char(out, ',');
        }
        put_escaped(out, field_text(fsa.dye_dyen.data[d], DYE_TEXT_SIZE));
    }
    put_field(out, fsa.raw_data.colsize);
    put_field(out, fsa.analysed_data.colsize);
    put_field(out, fsa.capillary_data.colsize);
    int64_t peaks = 0;
    for (int32_t d = 0; d < std::clamp(fsa.abi_peaks.colorn, 0, MAX_COLOR_NUMBER); ++d) {
        peaks += std::clamp(fsa.abi_peaks.sizes[d], 0, PEAK_DATA_LENGTH);
    }
    put_field(out, peaks);
    put_run_date(out, fsa.tracking.events[0]);
}

// The four fields of the sizing: the standard used, matched/expected fragments, "sized"
// or the reason why not, and the largest leave-one-out residual of a fitted curve.
void put_sizing(TextOutput& out, const ComputedPeaks& c) {
    put_char(out, '\t');
    put_escaped(out, field_text(c.standard_name, STANDARD_NAME_SIZE));
    put_char(out, '\t');
    if (c.expected > 0) {
        put_signed(out, c.matched);
        put_char(out, '/');
        put_signed(out, c.expected);
    }
    put_char(out, '\t');
    std::string_view word = SIZING_WORDS[static_cast<int16_t>(c.outcome)];
    put_text(out, word.data(), word.size());
    put_char(out, '\t');
    if (c.outcome == SizingOutcome::sized || c.outcome == SizingOutcome::poor_fit) {
        put_three_decimals(out, c.fit_bp);
    }
}

// `files_written`, `log_first`, `log_last` and `log_lines`.
void put_closing_fields(TextOutput& out, int32_t files_written, int64_t log_lines_before) {
    put_field(out, files_written);
    const int64_t lines = run_log_lines() - log_lines_before;
    if (lines > 0) {
        put_field(out, log_lines_before + 1);
        put_field(out, log_lines_before + lines);
    } else {
        put_literal(out, "\t\t");
    }
    put_field(out, lines);
}

// The end of a line without a sample's sizing: empty sizing fields in a run that sizes,
// then the line end.
void end_fields(TextOutput& out) {
    if (summary.sizing) {
        put_literal(out, no_sizing);
    }
    put_char(out, '\n');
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

void put_status(TextOutput& out, const char* status) {
    put_char(out, '\t');
    put_text(out, status, std::strlen(status));
}

// The start of the line of something the run could not take in: no number, its path
// (parent, name and tail) in `input`, no output, the status and no content. False
// when no table is written.
bool start_unnumbered_line(std::string_view parent, std::string_view name, std::string_view tail,
                           const char* status) {
    summary.problems = true;
    TextOutput& out = summary.file.out;
    if (!run_table_writing(summary.file)) {
        return false;
    }
    put_char(out, '\t');
    put_escaped(out, parent);
    put_escaped(out, name);
    put_escaped(out, tail);
    put_char(out, '\t');
    put_status(out, status);
    put_literal(out, no_content);
    return true;
}

// The fields of a sample's line from `input` to `run_date`, each after its tab.
bool was_loaded(const SampleOutcome& outcome) {
    return outcome.status == SampleStatus::extracted ||
           outcome.status == SampleStatus::incomplete || outcome.status == SampleStatus::damaged;
}

// A sample of a run that sizes fragments that was loaded but not sized.
bool was_not_sized(const Fsa& fsa, const SampleOutcome& outcome) {
    return fsa.parameters.abicpeakout == 1 && was_loaded(outcome) &&
           fsa.computed_peaks.outcome != SizingOutcome::sized;
}

void put_sample_fields(TextOutput& out, const Fsa& fsa, const char* sample_name,
                       const SampleOutcome& outcome) {
    const bool loaded = was_loaded(outcome);
    put_char(out, '\t');
    put_escaped(out, fsa.filenames.input_dir_fullpath);
    put_escaped(out, sample_name);
    put_char(out, '\t');
    if (outcome.status != SampleStatus::skipped) {
        put_escaped(out, fsa.filenames.Raw_data_filename);
    }
    put_status(out, status_name(outcome.status));
    if (loaded) {
        put_content(out, fsa);
    } else {
        put_literal(out, no_content);
    }
}

// The fields that end the line of a sample in a run that sizes: its own sizing when it
// was loaded, else empty ones.
void put_sample_sizing(TextOutput& out, const Fsa& fsa, const SampleOutcome& outcome) {
    if (!summary.sizing) {
        return;
    }
    if (was_loaded(outcome)) {
        put_sizing(out, fsa.computed_peaks);
    } else {
        put_literal(out, no_sizing);
    }
}

// Numbers the next sample of the run and, when the table is written, writes its line:
// the number, what `put_fields` puts, the run-log fields and what `put_sizing` puts. A
// sample not extracted, or not sized, is a problem of the run.
template <class PutFields, class PutSizing>
void write_sample_line(SampleStatus status, bool not_sized, int32_t files_written,
                       int64_t log_lines_before, PutFields put_fields, PutSizing put_sizing) {
    raise_counter(summary.samples);
    summary.problems = summary.problems || status != SampleStatus::extracted || not_sized;
    TextOutput& out = summary.file.out;
    if (!run_table_writing(summary.file)) {
        return;
    }
    put_signed(out, summary.samples);
    put_fields(out);
    put_closing_fields(out, files_written, log_lines_before);
    put_sizing(out);
    put_char(out, '\n');
    end_run_table_line(summary.file);
}

}  // namespace

int open_run_summary(const char* path, bool sizing) {
    summary.samples = 0;
    summary.problems = false;
    summary.sizing = sizing;
    if (open_run_table(summary.file, path, summary.block) != 0) {
        return 1;
    }
    // The header without its line end, so that the sizing's names can follow.
    put_text(summary.file.out, header, sizeof header - 2);
    if (sizing) {
        put_literal(summary.file.out, sizing_header);
    }
    put_char(summary.file.out, '\n');
    end_run_table_line(summary.file);
    return 0;
}

void summarise_sample(const Fsa& fsa, const char* sample_name, const SampleOutcome& outcome) {
    if (collecting != nullptr) {
        TextOutput line{nullptr, "", 0, collecting->text, TEXT_OUTPUT_BLOCK};
        put_sample_fields(line, fsa, sample_name, outcome);
        collecting->sizing_at = line.used;
        put_sample_sizing(line, fsa, outcome);
        collecting->used = line.used;
        collecting->status = outcome.status;
        collecting->not_sized = was_not_sized(fsa, outcome);
        collecting->files_written = outcome.files_written;
        return;
    }
    write_sample_line(
        outcome.status, was_not_sized(fsa, outcome), outcome.files_written,
        outcome.log_lines_before,
        [&](TextOutput& out) { put_sample_fields(out, fsa, sample_name, outcome); },
        [&](TextOutput& out) { put_sample_sizing(out, fsa, outcome); });
}

void collect_sample_lines(CollectedSampleLine* line) {
    collecting = line;
}

void commit_sample_line(const CollectedSampleLine& line, int64_t log_lines_before) {
    write_sample_line(
        line.status, line.not_sized, line.files_written, log_lines_before,
        [&](TextOutput& out) { put_text(out, line.text, line.sizing_at); },
        [&](TextOutput& out) {
            put_text(out, line.text + line.sizing_at, line.used - line.sizing_at);
        });
}

void summarise_skipped_entry(std::string_view directory, std::string_view name) {
    if (!before_run_wide_output()) {
        return;
    }
    if (start_unnumbered_line(directory, name, "", status_name(SampleStatus::skipped))) {
        put_closing_fields(summary.file.out, 0, run_log_lines());
        end_fields(summary.file.out);
        end_run_table_line(summary.file);
    }
}

void summarise_directory(DirectoryStatus status, std::string_view parent, std::string_view name) {
    if (!before_run_wide_output()) {
        return;
    }
    const char* status_text = status == DirectoryStatus::not_opened ? "not_opened" : "not_visited";
    if (start_unnumbered_line(parent, name, name.empty() ? "" : "/", status_text)) {
        put_literal(summary.file.out, "\t\t\t\t");
        end_fields(summary.file.out);
        end_run_table_line(summary.file);
    }
}

bool run_summary_saw_problems() {
    return summary.problems;
}

int close_run_summary() {
    return close_run_table(summary.file);
}

}  // namespace capsift
