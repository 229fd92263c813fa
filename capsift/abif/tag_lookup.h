// SPDX-License-Identifier: MIT
// Finding a directory entry and reading its extent. An entry is found by searching
// the loaded bytes for its search key from the end of the file; the match that
// starts highest wins, and a match at byte 0 counts as absent. An entry whose element
// type says its data is encoded is refused as soon as it is found, once per entry. The
// entry readers then read the element count, data size and data offset in this order,
// storing each field at once and checking it against the file size and the decoder's
// limit; the first check that fails ends the reader, and its texts in the run log are
// the report. These checks are the only test that a match is a real entry.
#pragma once

#include <bit>
#include <cstdint>

#include "abif/input_buffer.h"
#include "abif/search_keys.h"
#include "record/limits.h"
#include "record/sample_types.h"

namespace capsift {

// Offsets of the fields within a directory entry.
inline constexpr int64_t ENTRY_ELEMENT_TYPE = 8;
inline constexpr int64_t ENTRY_ELEMENT_COUNT = 12;
inline constexpr int64_t ENTRY_DATA_SIZE = 16;
inline constexpr int64_t ENTRY_DATA_FIELD = 20;    // data offset, or the data itself
inline constexpr int32_t INLINE_DATA_SIZE = 4;     // data of this size or less is in the entry
inline constexpr int32_t TRACE_ELEMENT_BYTES = 2;  // raw, analysed and capillary traces

// The fields that an entry reader has read, in reading order; fields after a failed
// check keep the values the caller gave them.
struct EntryFields {
    int32_t element_count = 0;
    int32_t data_size = 0;
    int32_t data_offset = 0;
    int64_t data_end = 0;      // data offset + data size
    int32_t record_count = 0;  // peak records: data size / 96
};

// 0 and the position of the highest match of the first `key_length` key bytes among
// the first `count` loaded bytes; 1 when there is none, or only one at byte 0. The
// keys of the key tables and the dye count key are answered from the index of the
// loaded keys, any other key by the plain backward loop. Under a floor of the key index
// (a file loaded from its directory up, abif/directory_load.h) only the index answers:
// any other lookup gives 1 and marks the floor reached.
[[nodiscard]] int16_t get_position_reverse_order(int32_t count, const char* key, int key_length,
                                                 int64_t& position);

// The same answer from the plain backward byte loop over the whole loaded bytes, one
// pass per key: the reference that the indexed lookup must equal.
[[nodiscard]] int16_t reference_position_reverse_order(int32_t count, const char* key,
                                                       int key_length, int64_t& position);

// With `on`, every search takes the reference loop, to measure the indexed lookup
// against it; off at start.
void use_reference_lookup(bool on);

// The element types that the ABIF format leaves unassigned. Instruments store encoded
// data under them (traces, dye names and model of the 3500's HID files), in a form
// that no decoder reads; the user types from 1024 on are plain records.
inline constexpr uint16_t FIRST_UNASSIGNED_TYPE = 20;
inline constexpr uint16_t LAST_UNASSIGNED_TYPE = 1023;

// An entry of an unassigned element type is reported with the name `tags`[tag_index]
// and refused: 1; any other entry 0. The type is the same big-endian field on every
// host.
[[nodiscard]] int16_t check_type(int64_t entry, int32_t count, int16_t tag_index);

// Searches a key; when it is missing, reports it with the name `tags`[tag_index], and
// refuses the entry found when its data is of an unassigned type. 0 and the entry
// position when found and readable, else 1.
[[nodiscard]] int16_t search_entry(int32_t count, const SearchKey& key, int16_t tag_index,
                                   int64_t& position);

// A value at or above `limit` is too big; one below 0 or above `count` is not a
// pointer into the file. Each finding is reported; 1 when there was one.
[[nodiscard]] int16_t check_pos(int64_t value, int32_t count, int32_t limit, int16_t tag_index);
// A value below 0 or above `count` is reported; 1 then, else 0.
[[nodiscard]] int16_t check_size(int64_t value, int32_t count, int16_t tag_index);
// What check_pos accepts, without reporting.
bool pos_accepted(int64_t value, int32_t count, int32_t limit);

template <std::endian order>
int32_t entry_field(int64_t entry, int64_t field, int32_t count) {
    return host_i32<order>(entry + field, count);
}

// The element count checked against `limit`, then the data size against `size_limit`.
template <std::endian order>
[[nodiscard]] int16_t get_bounded_count_and_size(EntryFields& f, int64_t entry, int32_t count,
                                                 int32_t limit, int32_t size_limit,
                                                 int16_t tag_index) {
    f.element_count = entry_field<order>(entry, ENTRY_ELEMENT_COUNT, count);
    if (check_pos(f.element_count, count, limit, tag_index) != 0) {
        return 1;
    }
    f.data_size = entry_field<order>(entry, ENTRY_DATA_SIZE, count);
    return check_pos(f.data_size, count, size_limit, tag_index);
}

template <std::endian order>
[[nodiscard]] int16_t get_data_offset(EntryFields& f, int64_t entry, int32_t count,
                                      int16_t tag_index) {
    f.data_offset = entry_field<order>(entry, ENTRY_DATA_FIELD, count);
    return check_size(f.data_offset, count, tag_index);
}

[[nodiscard]] inline int16_t get_data_end(EntryFields& f, int32_t count, int16_t tag_index) {
    f.data_end = static_cast<int64_t>(f.data_offset) + f.data_size;
    return check_size(f.data_end, count, tag_index);
}

// Count and size bounded by their limits, offset and data end within the file.
template <std::endian order>
[[nodiscard]] int16_t get_extent(EntryFields& f, int64_t entry, int32_t count, int32_t limit,
                                 int32_t size_limit, int16_t tag_index) {
    if (get_bounded_count_and_size<order>(f, entry, count, limit, size_limit, tag_index) != 0 ||
        get_data_offset<order>(f, entry, count, tag_index) != 0) {
        return 1;
    }
    return get_data_end(f, count, tag_index);
}

// Count, size and offset bounded by one limit; the data end within the file.
template <std::endian order>
[[nodiscard]] int16_t get_positions(EntryFields& f, int64_t entry, int32_t count, int32_t limit,
                                    int16_t tag_index) {
    return get_extent<order>(f, entry, count, limit, limit, tag_index);
}

// For the traces of 16-bit values the limit counts values: it bounds the element
// count, and the data size as the bytes that a row of that many values takes.
template <std::endian order>
[[nodiscard]] int16_t get_trace_positions(EntryFields& f, int64_t entry, int32_t count,
                                          int32_t limit, int16_t tag_index) {
    return get_extent<order>(f, entry, count, limit, limit * TRACE_ELEMENT_BYTES, tag_index);
}

// Count, size and offset bounded; the data end is not looked at.
template <std::endian order>
[[nodiscard]] int16_t get_simple_positions(EntryFields& f, int64_t entry, int32_t count,
                                           int32_t limit, int16_t tag_index) {
    if (get_bounded_count_and_size<order>(f, entry, count, limit, limit, tag_index) != 0) {
        return 1;
    }
    return get_data_offset<order>(f, entry, count, tag_index);
}

// For peak tables the limit bounds the element count and the number of 96-byte
// records, not the size in bytes.
template <std::endian order>
[[nodiscard]] int16_t get_peak_positions(EntryFields& f, int64_t entry, int32_t count,
                                         int32_t limit, int16_t tag_index) {
    f.element_count = entry_field<order>(entry, ENTRY_ELEMENT_COUNT, count);
    if (check_pos(f.element_count, count, limit, tag_index) != 0) {
        return 1;
    }
    f.data_size = entry_field<order>(entry, ENTRY_DATA_SIZE, count);
    if (check_size(f.data_size, count, tag_index) != 0 ||
        get_data_offset<order>(f, entry, count, tag_index) != 0) {
        return 1;
    }
    f.record_count = f.data_size / peak_record::SIZE;
    return check_pos(f.record_count, count, limit, tag_index);
}

// For texts: data of 4 bytes or less lies in the entry, and then the offset and end
// are neither read nor tested.
template <std::endian order>
[[nodiscard]] int16_t get_dye_positions(EntryFields& f, int64_t entry, int32_t count, int32_t limit,
                                        int16_t tag_index) {
    if (get_bounded_count_and_size<order>(f, entry, count, limit, limit, tag_index) != 0) {
        return 1;
    }
    if (f.data_size <= INLINE_DATA_SIZE) {
        return 0;
    }
    if (get_data_offset<order>(f, entry, count, tag_index) != 0) {
        return 1;
    }
    return get_data_end(f, count, tag_index);
}

// The number of per-dye rows a decoder may fill: the dye count, never more than the
// container holds; a count of 0 or less fills none.
// The key tables have one key per dye of MAX_COLOR_NUMBER.
inline int32_t dyes_within(int32_t colorn, int32_t capacity) {
    int32_t rows = capacity < MAX_COLOR_NUMBER ? capacity : MAX_COLOR_NUMBER;
    return colorn < rows ? colorn : rows;
}

// The loop of the per-dye decoders: for each of the first `rows` keys, searches the
// entry and runs `read(row, entry)` when it is found; a missing entry is reported
// with the name `tags`[tag_index] and the loop goes on with the next.
template <class Read>
void for_each_found_entry(int32_t count, const SearchKey* keys, int32_t rows, int16_t tag_index,
                          Read read) {
    for (int32_t row = 0; row < rows; ++row) {
        int64_t entry = 0;
        if (search_entry(count, keys[row], tag_index, entry) == 0) {
            read(row, entry);
        }
    }
}

}  // namespace capsift
