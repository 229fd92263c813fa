// SPDX-License-Identifier: MIT
// Copying of sampled traces out of the input buffer. A trace is an array of 16-bit
// signed big-endian values at the entry's data offset; each is widened to the row's
// element type, negative values staying negative. An odd data size takes the last
// value's low byte from the byte after the data, which reads as zero past the file.
#include "abif/trace_decoders.h"

#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "record/limits.h"

namespace capsift {

namespace {

// Copies the trace of a checked entry into `row`; returns the number of values
// stored, never more than `capacity`.
template <std::endian order, class T>
int32_t copy_trace(const EntryFields& f, int32_t count, T* row, int32_t capacity) {
    int32_t stored = 0;
    for (int64_t p = f.data_offset; p < f.data_end && stored < capacity; p += 2) {
        row[stored++] = static_cast<T>(host_i16<order>(p, count));
    }
    return stored;
}

template <std::endian order>
int16_t get_trace_rows(int32_t count, int32_t colorn, const SearchKey* keys, int16_t tag_index,
                       ClosedMatrix<int32_t>& m) {
    m.rowsize = colorn;
    int32_t dyes = dyes_within(colorn, m.maxrowsize);
    EntryFields f;
    for (int32_t d = 0; d < dyes; ++d) {
        int64_t entry = 0;
        if (search_entry(count, keys[d], tag_index, entry) != 0 ||
            get_positions<order>(f, entry, count, MAX_DATA_LENGTH, tag_index) != 0) {
            return 1;
        }
        note_written(m, d, copy_trace<order>(f, count, m.data[d], m.maxcolsize));
    }
    if (dyes > 0) {
        m.colsize = f.element_count;
    }
    return 0;
}

}  // namespace

template <std::endian order>
int16_t get_raw_data(int32_t count, int32_t colorn, ClosedMatrix<int32_t>& raw) {
    return get_trace_rows<order>(count, colorn, datarawpattern, TAG_RAW, raw);
}

template <std::endian order>
int16_t get_analysed_data(int32_t count, int32_t colorn, ClosedMatrix<int32_t>& analysed) {
    return get_trace_rows<order>(count, colorn, dataanalpattern, TAG_ANAL, analysed);
}

template <std::endian order>
void get_ABI_MachOpCond(int32_t count, ClosedMatrix<int16_t>& capillary) {
    capillary.rowsize = CAPILLARY_CHANNELS;
    int32_t channels = dyes_within(CAPILLARY_CHANNELS, capillary.maxrowsize);
    for_each_found_entry(
        count, datamachopcondpattern, channels, TAG_MACHOPCOND, [&](int32_t c, int64_t entry) {
            EntryFields f;
            if (get_positions<order>(f, entry, count, CAPILLARY_DATA_LENGTH, TAG_MACHOPCOND) != 0) {
                return;
            }
            note_written(capillary, c,
                         copy_trace<order>(f, count, capillary.data[c], capillary.maxcolsize));
            capillary.colsize = f.element_count;
        });
}

template int16_t get_raw_data<std::endian::big>(int32_t, int32_t, ClosedMatrix<int32_t>&);
template int16_t get_raw_data<std::endian::little>(int32_t, int32_t, ClosedMatrix<int32_t>&);
template int16_t get_analysed_data<std::endian::big>(int32_t, int32_t, ClosedMatrix<int32_t>&);
template int16_t get_analysed_data<std::endian::little>(int32_t, int32_t, ClosedMatrix<int32_t>&);
template void get_ABI_MachOpCond<std::endian::big>(int32_t, ClosedMatrix<int16_t>&);
template void get_ABI_MachOpCond<std::endian::little>(int32_t, ClosedMatrix<int16_t>&);

}  // namespace capsift
