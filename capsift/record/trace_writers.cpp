// SPDX-License-Identifier: MIT
// The four bulk-number files of a sample: the raw and the analysed trace (one line
// per scan: index, then one column per dye), the capillary run conditions (one line
// per point: index, then volts, mAmps, watts and degrees Celsius) and the
// instrument's peak table (one line per peak). The counts come from the sample
// record; a count of 0 or less writes no line, and a count beyond the record's
// capacity is held to that capacity so that no writer reads past a row.
#include "record/trace_writers.h"

#include <algorithm>

#include "record/limits.h"
#include "record/text_output.h"

namespace capsift {

namespace {

// "%d" of a value and the tab or line end after it, with one look at the room left:
// these files are nearly all numbers.
inline void put_value_then(TextOutput& out, int64_t value, char separator) {
    make_room(out, DECIMAL_DIGITS_ROOM + 1);
    char* end = put_decimal(out.block + out.used, value);
    *end = separator;
    out.used = static_cast<std::size_t>(end + 1 - out.block);
}

// One line per index: the index, then the value of each row at that index, each
// after a tab.
template <class T>
void put_indexed_columns(TextOutput& out, T* const* rows, int32_t nline, int32_t ncolumn) {
    for (int32_t i = 0; i < nline; ++i) {
        put_value_then(out, i, ncolumn > 0 ? '\t' : '\n');
        for (int32_t r = 0; r < ncolumn; ++r) {
            put_value_then(out, rows[r][i], r + 1 < ncolumn ? '\t' : '\n');
        }
    }
}

// The dye 0 column is written even for a dye count below 1.
int write_trace(const char* path, int32_t* const* rows, int32_t nscan, int32_t ndye) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_indexed_columns(out, rows, std::min(nscan, MAX_DATA_LENGTH),
                        std::clamp(ndye, 1, MAX_COLOR_NUMBER));
    return close_text_output(out);
}

void put_peak_line(TextOutput& out, int32_t dye, int32_t index, const ABIPeakUnit& peak) {
    const int64_t leading[] = {dye,         index,        peak.position, peak.height, peak.beginPos,
                               peak.endPos, peak.beginHI, peak.endHI,    peak.area,   peak.volume};
    for (int64_t value : leading) {
        put_signed(out, value);
        put_char(out, ' ');
    }
    put_fixed(out, peak.fragSize);
    put_char(out, ' ');
    put_signed(out, peak.isEdited);
    put_char(out, ' ');
    put_field_text(out, peak.label, sizeof peak.label);
    put_char(out, '\n');
}

}  // namespace

int write_out_raw_data(const char* path, int32_t* const* rows, int32_t nscan, int32_t ndye) {
    return write_trace(path, rows, nscan, ndye);
}

int write_out_analyzed_data(const char* path, int32_t* const* rows, int32_t nscan, int32_t ndye) {
    return write_trace(path, rows, nscan, ndye);
}

int write_out_ABI_capillary_data(const char* path, int16_t* const* rows, int32_t npoint,
                                 int32_t nchannel) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_literal(out, "index\tvolts\tmAmps\twatts\tcelsius\n");
    put_indexed_columns(out, rows, std::min(npoint, CAPILLARY_DATA_LENGTH),
                        std::min(nchannel, CAPILLARY_CHANNELS));
    return close_text_output(out);
}

int write_out_ABI_peaks(const char* path, ABIPeakUnit* const* peaks, const int32_t* sizes,
                        int32_t ndye) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_literal(out,
                "dyeCnt index position height beginPos endPos beginHI endHI area volume fragSize "
                "isEdited label\n");
    const int32_t dyes = std::min(ndye, MAX_COLOR_NUMBER);
    for (int32_t d = 0; d < dyes; ++d) {
        const int32_t npeak = std::min(sizes[d], PEAK_DATA_LENGTH);
        for (int32_t k = 0; k < npeak; ++k) {
            put_peak_line(out, d, k, peaks[d][k]);
        }
    }
    return close_text_output(out);
}

}  // namespace capsift
