// SPDX-License-Identifier: MIT
// The four bulk-number files of a sample: the raw and the analysed trace (one line
// per scan: index, then one column per dye), the capillary run conditions (one line
// per point: index, then volts, mAmps, watts and degrees Celsius) and the
// instrument's peak table (one line per peak). The counts come from the sample
// record; a count of 0 or less writes no line, and a count beyond the record's
// capacity is held to that capacity so that no writer reads past a row.
#include "record/trace_writers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "record/limits.h"
#include "record/sixteen_bit_fields.h"
#include "record/text_output.h"

namespace capsift {

namespace {

// Room for one value and its blank: "%d" of a value of up to 64 bits.
constexpr std::size_t FIELD_ROOM = DECIMAL_DIGITS_ROOM + 1;

// The most columns the table's lines are made for: the dyes of a trace, the channels
// of the run conditions.
constexpr int32_t MAX_TABLE_COLUMNS = 5;
static_assert(MAX_TABLE_COLUMNS >= MAX_COLOR_NUMBER && MAX_TABLE_COLUMNS >= CAPILLARY_CHANNELS);

// The index of every line is a 16-bit value too, whose text the table holds.
static_assert(MAX_DATA_LENGTH <= INT16_MAX + 1 && CAPILLARY_DATA_LENGTH <= INT16_MAX + 1);

// Lines `first` to `end`, each field one copy from the table of 16-bit texts, with the
// rows held apart (not read again through the row-pointer array, which a store of
// text could alias).
template <class... Row>
char* put_sixteen_bit_lines(char* at, int32_t first, int32_t end, const Row*... rows) {
    for (int32_t i = first; i < end; ++i) {
        at = put_sixteen_bit_field(at, static_cast<int16_t>(i));
        ((at = put_sixteen_bit_field(at, rows[i])), ...);
        at[-1] = '\n';
    }
    return at;
}

// Lines `first` to `end` of up to MAX_TABLE_COLUMNS rows.
char* put_table_chunk(char* at, int16_t* const* r, int32_t first, int32_t end, int32_t columns) {
    switch (columns) {
        case 0:
            return put_sixteen_bit_lines(at, first, end);
        case 1:
            return put_sixteen_bit_lines(at, first, end, r[0]);
        case 2:
            return put_sixteen_bit_lines(at, first, end, r[0], r[1]);
        case 3:
            return put_sixteen_bit_lines(at, first, end, r[0], r[1], r[2]);
        case 4:
            return put_sixteen_bit_lines(at, first, end, r[0], r[1], r[2], r[3]);
        default:
            return put_sixteen_bit_lines(at, first, end, r[0], r[1], r[2], r[3], r[4]);
    }
}

// The file's lines, a chunk at a time: a chunk is as long as the room left in the block
// allows, so that the block is full when it goes out. `nline` is at most
// MAX_DATA_LENGTH and `ncolumn` at most MAX_TABLE_COLUMNS.
constexpr int32_t LINE_CHUNK = 1024;

void put_indexed_columns(TextOutput& out, int16_t* const* rows, int32_t nline, int32_t ncolumn) {
    const int32_t columns = std::max(ncolumn, 0);
    const std::size_t line_room = (static_cast<std::size_t>(columns) + 1) * SIXTEEN_BIT_FIELD_SIZE;
    for (int32_t first = 0; first < nline;) {
        make_room(out, line_room);
        const auto fit = static_cast<int32_t>(
            std::min<std::size_t>((out.capacity - out.used) / line_room, LINE_CHUNK));
        const int32_t end = first + std::min(nline - first, fit);
        char* at = put_table_chunk(out.block + out.used, rows, first, end, columns);
        out.used = static_cast<std::size_t>(at - out.block);
        first = end;
    }
}

// The dye 0 column is written even for a dye count below 1.
int write_trace(const char* path, int16_t* const* rows, int32_t nscan, int32_t ndye) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_indexed_columns(out, rows, std::min(nscan, MAX_DATA_LENGTH),
                        std::clamp(ndye, 1, MAX_COLOR_NUMBER));
    return close_text_output(out);
}

// Room of a peak line: eleven integers with their blanks, fragSize and its blank, the
// label and the line end.
constexpr std::size_t PEAK_LINE_ROOM =
    11 * FIELD_ROOM + TEXT_OUTPUT_VALUE_ROOM + 1 + sizeof(ABIPeakUnit::label) + 1;
static_assert(PEAK_LINE_ROOM <= TEXT_OUTPUT_FIRST_PART);

// The room of the whole line is made once; the numbers go straight into the block.
void put_peak_line(TextOutput& out, int32_t dye, int32_t index, const ABIPeakUnit& peak) {
    const int64_t leading[] = {dye,         index,        peak.position, peak.height, peak.beginPos,
                               peak.endPos, peak.beginHI, peak.endHI,    peak.area,   peak.volume};
    make_room(out, PEAK_LINE_ROOM);
    char* at = out.block + out.used;
    for (int64_t value : leading) {
        at = put_decimal(at, value);
        *at++ = ' ';
    }
    out.used = static_cast<std::size_t>(at - out.block);
    put_fixed(out, peak.fragSize);
    at = out.block + out.used;
    *at++ = ' ';
    at = put_decimal(at, peak.isEdited);
    *at++ = ' ';
    const std::string_view label = field_text(peak.label, sizeof peak.label);
    std::memcpy(at, label.data(), label.size());
    at += label.size();
    *at++ = '\n';
    out.used = static_cast<std::size_t>(at - out.block);
}

}  // namespace

int write_out_raw_data(const char* path, int16_t* const* rows, int32_t nscan, int32_t ndye) {
    return write_trace(path, rows, nscan, ndye);
}

int write_out_analyzed_data(const char* path, int16_t* const* rows, int32_t nscan, int32_t ndye) {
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
