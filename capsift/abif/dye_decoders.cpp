// SPDX-License-Identifier: MIT
// Decoding of the per-dye entries. The number decoders take the entry's data field as
// it stands, without any extent test; the byte arrays skip their first data byte; the
// texts follow the shared text rules without byte normalisation.
#include "abif/dye_decoders.h"

#include "abif/tag_lookup.h"
#include "abif/text_entries.h"
#include "record/limits.h"

namespace capsift {

namespace {

// Runs `read(d, entry)` for every dye whose entry of `row` is found.
template <class Read>
void for_each_dye_entry(int32_t count, int32_t colorn, int32_t capacity, DyeKeyRow row, Read read) {
    // The callbacks below index their containers by `d` without a test of their own, so the dye
    // count worked out here from `colorn` and the container's capacity is what has to keep `d`
    // inside.
    for_each_found_entry(count, &dyedatapattern.keys[first_dye_key(row)],
                         dyes_within(colorn, capacity), dye_tag_index(row), read);
}

// Shared body of the two byte array decoders, which differ only in their key row and in the
// `limit` handed to `get_positions`. How much is copied depends on the entry's extent and the
// matrix's width, not directly on `limit`.
template <std::endian order>
void get_byte_array(int32_t count, int32_t colorn, DyeKeyRow row, int32_t limit,
                    ClosedMatrix<uint8_t>& m) {
    // Set before any lookup, so the row count is `colorn` even when some or all of the dyes have
    // no entry.
    m.rowsize = colorn;
    for_each_dye_entry(count, colorn, m.maxrowsize, row, [&](int32_t d, int64_t entry) {
        EntryFields f;
        // The return leaves only this dye's callback: its row and `colsize` stay as they were, and
        // the following dyes are still read.
        if (get_positions<order>(f, entry, count, limit, dye_tag_index(row)) != 0) {
            return;
        }
        // This is the size the entry declares, not the number of bytes kept, and each accepted dye
        // overwrites it for the whole matrix.
        m.colsize = f.data_size;
        int32_t stored = 0;
        // With data from offset 100 to an end of 110, bytes 101 to 109 are stored, nine in all; a
        // `maxcolsize` of 6 stops the copy after five, so the last column is never written. An
        // extent of one byte or none stores nothing.
        for (int64_t p = f.data_offset + 1; p < f.data_end && stored < m.maxcolsize - 1; ++p) {
            // A position past the loaded bytes gives zero and still counts as stored, so a file
            // cut short yields zeros at the end of the row, not a shorter row.
            m.data[d][stored++] = input_byte(p, count);
        }
        // Takes the bytes really stored, which can be fewer than `colsize`.
        note_written(m, d, stored);
    });
}

}  // namespace

template <std::endian order>
void get_ABI_Dye_sdic_data_byte_array(int32_t count, int32_t colorn, ClosedMatrix<uint8_t>& sdic) {
    get_byte_array<order>(count, colorn, DYE_SDIC, SDIC_DATA_LENGTH, sdic);
}

template <std::endian order>
void get_ABI_Dye_sdcs_data_byte_array(int32_t count, int32_t colorn, ClosedMatrix<uint8_t>& sdcs) {
    get_byte_array<order>(count, colorn, DYE_SDCS, SDCS_DATA_LENGTH, sdcs);
}

template <std::endian order>
void get_ABI_Dye_data_string(int32_t count, int32_t colorn, DyeKeyRow row,
                             ClosedMatrix<char>& texts) {
    int32_t width = texts.maxcolsize;
    texts.rowsize = colorn;
    for_each_dye_entry(count, colorn, texts.maxrowsize, row, [&](int32_t d, int64_t entry) {
        read_text_by_pointer_or_value<order>(count, entry, dye_tag_index(row), width,
                                             TextBytes::as_stored, texts.data[d]);
        // The full width is noted, however short the text is.
        note_written(texts, d, width);
    });
}

template <std::endian order>
void get_ABI_Dye_data_numbers_double_short(int32_t count, int32_t colorn, DyeKeyRow row,
                                           ClosedMatrix<int16_t>& pairs) {
    pairs.rowsize = colorn;
    // Stays `CCDF_VALUES` even when the matrix is narrower and fewer values are stored below.
    pairs.colsize = CCDF_VALUES;
    for_each_dye_entry(count, colorn, pairs.maxrowsize, row, [&](int32_t d, int64_t entry) {
        // Held in 64 bits so that adding to an offset near the 32-bit maximum below cannot
        // overflow.
        int64_t at = entry_field<order>(entry, ENTRY_DATA_FIELD, count);
        // Only the start of the pair is handed to the check; a value that runs past the loaded
        // bytes is read with zeros in place of the absent ones.
        if (check_size(at, count, dye_tag_index(row)) != 0) {
            return;
        }
        int32_t values = pairs.maxcolsize < CCDF_VALUES ? pairs.maxcolsize : CCDF_VALUES;
        for (int32_t c = 0; c < values; ++c) {
            pairs.data[d][c] = host_i16<order>(at + 2 * c, count);
        }
        note_written(pairs, d, values);
    });
}

template <std::endian order>
void get_ABI_Dye_data_numbers_long(int32_t count, int32_t colorn, DyeKeyRow row,
                                   ClosedVector<int32_t>& values) {
    values.size = colorn;
    for_each_dye_entry(count, colorn, values.maxsize, row, [&](int32_t d, int64_t entry) {
        // The field is the value itself, so no offset is followed. A dye without an entry never
        // gets here and keeps its earlier value.
        values.data[d] = entry_field<order>(entry, ENTRY_DATA_FIELD, count);
    });
}

template <std::endian order>
void get_ABI_Dye_data_numbers_short(int32_t count, int32_t colorn, DyeKeyRow row,
                                    ClosedVector<int16_t>& values) {
    values.size = colorn;
    for_each_dye_entry(count, colorn, values.maxsize, row, [&](int32_t d, int64_t entry) {
        // The value sits in the field's first two bytes: for 00 24 00 00, the variant of this
        // host's own order gives 36, where a 32-bit read would give 2359296.
        values.data[d] = host_i16<order>(entry + ENTRY_DATA_FIELD, count);
    });
}

// The header only declares these templates, so other sources link against the instantiations
// listed here; a new decoder needs a line for each byte order, or its callers fail to link.
template void get_ABI_Dye_sdic_data_byte_array<std::endian::big>(int32_t, int32_t,
                                                                 ClosedMatrix<uint8_t>&);
template void get_ABI_Dye_sdic_data_byte_array<std::endian::little>(int32_t, int32_t,
                                                                    ClosedMatrix<uint8_t>&);
template void get_ABI_Dye_sdcs_data_byte_array<std::endian::big>(int32_t, int32_t,
                                                                 ClosedMatrix<uint8_t>&);
template void get_ABI_Dye_sdcs_data_byte_array<std::endian::little>(int32_t, int32_t,
                                                                    ClosedMatrix<uint8_t>&);
template void get_ABI_Dye_data_string<std::endian::big>(int32_t, int32_t, DyeKeyRow,
                                                        ClosedMatrix<char>&);
template void get_ABI_Dye_data_string<std::endian::little>(int32_t, int32_t, DyeKeyRow,
                                                           ClosedMatrix<char>&);
template void get_ABI_Dye_data_numbers_double_short<std::endian::big>(int32_t, int32_t, DyeKeyRow,
                                                                      ClosedMatrix<int16_t>&);
template void get_ABI_Dye_data_numbers_double_short<std::endian::little>(int32_t, int32_t,
                                                                         DyeKeyRow,
                                                                         ClosedMatrix<int16_t>&);
template void get_ABI_Dye_data_numbers_long<std::endian::big>(int32_t, int32_t, DyeKeyRow,
                                                              ClosedVector<int32_t>&);
template void get_ABI_Dye_data_numbers_long<std::endian::little>(int32_t, int32_t, DyeKeyRow,
                                                                 ClosedVector<int32_t>&);
template void get_ABI_Dye_data_numbers_short<std::endian::big>(int32_t, int32_t, DyeKeyRow,
                                                               ClosedVector<int16_t>&);
template void get_ABI_Dye_data_numbers_short<std::endian::little>(int32_t, int32_t, DyeKeyRow,
                                                                  ClosedVector<int16_t>&);

}  // namespace capsift
