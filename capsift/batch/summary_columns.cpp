// SPDX-License-Identifier: MIT
// The writers of the summary table's columns: each writes its field of a line from the
// facts of the line, escaped as the table's texts are.
#include "batch/summary_columns.h"

#include <algorithm>
#include <cstring>

#include "alleles/sample_calls.h"
#include "run/message_print.h"

namespace capsift {

namespace {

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

int32_t dye_count(const Fsa& fsa) {
    return std::clamp(fsa.colorn, 0, MAX_COLOR_NUMBER);
}

// The run-log lines written since the line's own began.
int64_t own_log_lines(const LineFacts& line) {
    return run_log_lines() - line.log_lines_before;
}

// The peaks of a table of `dyes` rows of peaks, counted per row in `counts`.
int64_t peaks_of_dyes(const int32_t* counts, int32_t dyes) {
    int64_t peaks = 0;
    for (int32_t d = 0; d < std::clamp(dyes, 0, MAX_COLOR_NUMBER); ++d) {
        peaks += std::clamp(counts[d], 0, PEAK_DATA_LENGTH);
    }
    return peaks;
}

}  // namespace

void put_number(TextOutput& out, const LineFacts& line) {
    if (line.numbered) {
        put_signed(out, line.number);
    }
}

void put_input(TextOutput& out, const LineFacts& line) {
    if (line.numbered) {
        put_escaped(out, line.fsa->filenames.input_dir_fullpath);
        put_escaped(out, line.sample_name);
        return;
    }
    put_escaped(out, line.parent);
    put_escaped(out, line.name);
    put_escaped(out, line.tail);
}

void put_output(TextOutput& out, const LineFacts& line) {
    if (line.numbered && std::strcmp(line.status, "skipped") != 0) {
        put_escaped(out, line.fsa->filenames.Raw_data_filename);
    }
}

void put_status(TextOutput& out, const LineFacts& line) {
    put_text(out, line.status, std::strlen(line.status));
}

void put_model(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_escaped(out, field_text(line.fsa->machspec.MODL, sizeof line.fsa->machspec.MODL));
    }
}

void put_instrument(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_escaped(out, field_text(line.fsa->machspec.MCHN, sizeof line.fsa->machspec.MCHN));
    }
}

void put_dyes(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_signed(out, dye_count(*line.fsa));
    }
}

void put_dye_names(TextOutput& out, const LineFacts& line) {
    if (!line.loaded) {
        return;
    }
    for (int32_t d = 0; d < dye_count(*line.fsa); ++d) {
        if (d > 0) {
            put_char(out, ',');
        }
        put_escaped(out, field_text(line.fsa->dye_dyen.data[d], DYE_TEXT_SIZE));
    }
}

void put_raw_scans(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_signed(out, line.fsa->raw_data.colsize);
    }
}

void put_analysed_scans(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_signed(out, line.fsa->analysed_data.colsize);
    }
}

void put_capillary_points(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_signed(out, line.fsa->capillary_data.colsize);
    }
}

// The peaks of the instrument's own table.
void put_peaks(TextOutput& out, const LineFacts& line) {
    if (!line.loaded) {
        return;
    }
    const ABI_peaks_2D_global_structure& p = line.fsa->abi_peaks;
    put_signed(out, peaks_of_dyes(p.sizes, p.colorn));
}

// The start of the run, "YYYY-MM-DDThh:mm:ss", or nothing when the date is absent
// (all zero) or not a date at all.
void put_run_date(TextOutput& out, const LineFacts& line) {
    if (!line.loaded) {
        return;
    }
    const TrackingEvent& start = line.fsa->tracking.events[0];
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

void put_files_written(TextOutput& out, const LineFacts& line) {
    if (!line.directory) {
        put_signed(out, line.files_written);
    }
}

void put_log_first(TextOutput& out, const LineFacts& line) {
    if (!line.directory && own_log_lines(line) > 0) {
        put_signed(out, line.log_lines_before + 1);
    }
}

void put_log_last(TextOutput& out, const LineFacts& line) {
    if (!line.directory && own_log_lines(line) > 0) {
        put_signed(out, run_log_lines());
    }
}

void put_log_lines(TextOutput& out, const LineFacts& line) {
    if (!line.directory) {
        put_signed(out, own_log_lines(line));
    }
}

// The standard used for sizing.
void put_size_standard(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_escaped(out, field_text(line.fsa->computed_peaks.standard_name, STANDARD_NAME_SIZE));
    }
}

// Matched/expected fragments.
void put_standard_fragments(TextOutput& out, const LineFacts& line) {
    if (!line.loaded || line.fsa->computed_peaks.expected <= 0) {
        return;
    }
    put_signed(out, line.fsa->computed_peaks.matched);
    put_char(out, '/');
    put_signed(out, line.fsa->computed_peaks.expected);
}

// "sized" or the reason why not.
void put_sizing(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        std::string_view word =
            SIZING_WORDS[static_cast<int16_t>(line.fsa->computed_peaks.outcome)];
        put_text(out, word.data(), word.size());
    }
}

// The largest leave-one-out residual of a fitted curve.
void put_sizing_fit(TextOutput& out, const LineFacts& line) {
    if (!line.loaded) {
        return;
    }
    const ComputedPeaks& c = line.fsa->computed_peaks;
    if (c.outcome == SizingOutcome::sized || c.outcome == SizingOutcome::poor_fit ||
        c.outcome == SizingOutcome::implausible) {
        put_three_decimals(out, c.fit_bp);
    }
}

// The sample's name as the instrument recorded it.
void put_sample_name(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_escaped(out, field_text(line.fsa->recorded_name, RECORDED_NAME_SIZE));
    }
}

// The well or tube the sample was taken from.
void put_well(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        put_escaped(out, field_text(line.fsa->machspec.TUBE, sizeof line.fsa->machspec.TUBE));
    }
}

// The peaks that capsift found in every dye.
// The loci called, or assigned on a ladder, of the panel's loci: "5/7".
void put_loci_called(TextOutput& out, const LineFacts& line) {
    if (!line.loaded || line.fsa->calls == nullptr) {
        return;
    }
    const SampleCalls& calls = *line.fsa->calls;
    int32_t called = 0;
    for (int32_t l = 0; l < calls.locus_count; ++l) {
        const LocusStatus status = calls.loci[l].status;
        called += status == LocusStatus::called || status == LocusStatus::ladder ? 1 : 0;
    }
    put_signed(out, called);
    put_char(out, '/');
    put_signed(out, calls.locus_count);
}

void put_found_peaks(TextOutput& out, const LineFacts& line) {
    if (!line.loaded) {
        return;
    }
    const ComputedPeaks& c = line.fsa->computed_peaks;
    put_signed(out, peaks_of_dyes(c.counts, c.dyes));
}

// Where the standard in size_standard came from: the file, detection, or "-size".
void put_standard_from(TextOutput& out, const LineFacts& line) {
    if (line.loaded) {
        std::string_view word =
            STANDARD_SOURCE_WORDS[static_cast<int16_t>(line.fsa->computed_peaks.standard_from)];
        put_text(out, word.data(), word.size());
    }
}

}  // namespace capsift
