// SPDX-License-Identifier: MIT
// Copying of sampled traces out of the input buffer. A trace is an array of 16-bit
// signed big-endian values at the entry's data offset; each is stored in the row as a
// 16-bit value of the host. An odd data size takes the last value's low byte from the
// byte after the data, which reads as zero past the file.
#include "abif/trace_decoders.h"

#include <algorithm>
#include <cstring>

#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "record/limits.h"

namespace capsift {

namespace {

// One whole value at `two`, as the variant of `order` reads it.
template <std::endian order>
int16_t value_at(const uint8_t* two) {
    const auto big_endian = static_cast<uint16_t>(two[0] << 8 | two[1]);
    return static_cast<int16_t>(as_host_order<order>(big_endian));
}

// Values copied a block at a time: the block's bytes go through a local copy, so that
// the compiler knows the row does not overlap them and turns the block into a few
// vector byte swaps.
constexpr int64_t COPY_BLOCK = 16;

template <std::endian order>
void copy_block(const uint8_t* from, int16_t* row) {
    uint8_t bytes[2 * COPY_BLOCK];
    std::memcpy(bytes, from, sizeof bytes);
    for (int64_t k = 0; k < COPY_BLOCK; ++k) {
        row[k] = value_at<order>(bytes + 2 * k);
    }
}

// Copies the trace of a checked entry into `row`; returns the number of values
// stored, never more than `capacity`. The whole values are checked to lie within the
// loaded bytes once and then copied plainly; only an odd last value, and every value
// of data that is not all loaded, takes the bounded reads.
template <std::endian order>
int32_t copy_trace(const EntryFields& f, int32_t count, int16_t* row, int32_t capacity) {
    const int64_t size = std::max<int64_t>(f.data_end - f.data_offset, 0);
    const int64_t values = std::min<int64_t>((size + 1) / 2, capacity);
    int64_t whole = std::min(size / 2, values);
    const uint8_t* bytes = loaded_bytes(f.data_offset, 2 * whole, count);
    whole = bytes == nullptr ? 0 : whole;
    int64_t k = 0;
    for (; k + COPY_BLOCK <= whole; k += COPY_BLOCK) {
        copy_block<order>(bytes + 2 * k, row + k);
    }
    for (; k < whole; ++k) {
        row[k] = value_at<order>(bytes + 2 * k);
    }
    for (; k < values; ++k) {
        row[k] = host_i16<order>(f.data_offset + 2 * k, count);
    }
    return static_cast<int32_t>(values);
}

template <std::endian order>
int16_t get_trace_rows(int32_t count, int32_t colorn, const SearchKey* keys, int16_t tag_index,
                       ClosedMatrix<int16_t>& m) {
    m.rowsize = colorn;
    int32_t dyes = dyes_within(colorn, m.maxrowsize);
    EntryFields f;
    for (int32_t d = 0; d < dyes; ++d) {
        int64_t entry = 0;
        if (search_entry(count, keys[d], tag_index, entry) != 0 ||
            get_trace_positions<order>(f, entry, count, MAX_DATA_LENGTH, tag_index) != 0) {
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
int16_t get_raw_data(int32_t count, int32_t colorn, ClosedMatrix<int16_t>& raw) {
    return get_trace_rows<order>(count, colorn, datarawpattern, TAG_RAW, raw);
}

template <std::endian order>
int16_t get_analysed_data(int32_t count, int32_t colorn, ClosedMatrix<int16_t>& analysed) {
    return get_trace_rows<order>(count, colorn, dataanalpattern, TAG_ANAL, analysed);
}

template <std::endian order>
void get_ABI_MachOpCond(int32_t count, ClosedMatrix<int16_t>& capillary) {
    capillary.rowsize = CAPILLARY_CHANNELS;
    int32_t channels = dyes_within(CAPILLARY_CHANNELS, capillary.maxrowsize);
    for_each_found_entry(
        count, datamachopcondpattern, channels, TAG_MACHOPCOND, [&](int32_t c, int64_t entry) {
            EntryFields f;
            if (get_trace_positions<order>(f, entry, count, CAPILLARY_DATA_LENGTH,
                                           TAG_MACHOPCOND) != 0) {
                return;
            }
            note_written(capillary, c,
                         copy_trace<order>(f, count, capillary.data[c], capillary.maxcolsize));
            capillary.colsize = f.element_count;
        });
}

template int16_t get_raw_data<std::endian::big>(int32_t, int32_t, ClosedMatrix<int16_t>&);
template int16_t get_raw_data<std::endian::little>(int32_t, int32_t, ClosedMatrix<int16_t>&);
template int16_t get_analysed_data<std::endian::big>(int32_t, int32_t, ClosedMatrix<int16_t>&);
template int16_t get_analysed_data<std::endian::little>(int32_t, int32_t, ClosedMatrix<int16_t>&);
template void get_ABI_MachOpCond<std::endian::big>(int32_t, ClosedMatrix<int16_t>&);
template void get_ABI_MachOpCond<std::endian::little>(int32_t, ClosedMatrix<int16_t>&);

}  // namespace capsift
